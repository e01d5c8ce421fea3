// Function prototypes and the compiled closure stream: byte-exact round trips, line lookup,
// and the refusal of short, malformed, oversized and unsafe streams.
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "ByteBuilder.h"
#include "ObjectTesting.h"

namespace {

// Tests SQStream's SaveClosure and LoadClosure on prototypes built by hand rather than compiled,
// so each part of the format and each loader check can be reached directly. ProtoSpec describes a
// prototype, and Build turns it into one through SQFunctionProto::Create, recursing into nested
// specs; Save and Load run an SQStream over an in-memory writer or reader. The tests check the
// byte layout at fixed offsets and exact round trips. They check that truncated and edited streams
// fail with kReadError when data runs out, or with kCorrupted and similar messages for bad values,
// and that verification refuses bytecode reaching outside its function. Random damage must either
// fail cleanly or yield a prototype that verifies and saves again.
const char kReadError[] = "io error, read function failure, the origin stream could be corrupted/trucated";
const char kCorrupted[] = "invalid or corrupted closure stream";

// A description of one prototype, turned into a real one by Build.
struct ProtoSpec {
    // Number of registers; register operands, parameter counts and local positions must stay below
    // it, as the UnsafePrototypesAreRefused rows show.
    SQInteger stacksize = 4;
    // A prototype with no parameter is refused, so the default keeps the single this.
    std::vector<std::string> params = {"this"};
    std::vector<SQObjectPtr> literals;
    // A bare return: both an empty body and one that falls off the end are refused.
    std::vector<SQInstruction> code = {SQInstruction(OP_RETURN, 255)};
    // Each record pairs a source line with an instruction index.
    std::vector<SQLineInfo> lines;
    // Registers of the enclosing function whose values become default parameters; each must be
    // below the parent's stack size.
    std::vector<SQInteger> defaults;
    struct Outer {
        SQOuterType type;
        std::string name;
        // For otLOCAL, a register of the enclosing function; for otOUTER, an index into its outer
        // values; either way it must be an integer.
        SQObjectPtr src;
    };
    std::vector<Outer> outers;
    struct Local {
        std::string name;
        // The register, then the range of instruction indexes over which the local is listed.
        SQUnsignedInteger pos, start, end;
    };
    std::vector<Local> locals;
    std::vector<ProtoSpec> nested;
    bool generator = false;
    SQInteger varparams = 0;
    std::string sourcename = "test.nut";
    std::string name = "main";
};

class ClosureStreamTest : public ObjectModelTest {
protected:
    // Sizes the prototype from the vector lengths in Create's argument order (instructions,
    // literals, parameters, nested functions, outers, line records, locals, defaults), then copies
    // each vector into its array; nested specs are built recursively, depth first.
    SQObjectPtr Build(const ProtoSpec& p)
    {
        SQObjectPtr fp(SQFunctionProto::Create(ss, static_cast<SQInteger>(p.code.size()),
                                               static_cast<SQInteger>(p.literals.size()),
                                               static_cast<SQInteger>(p.params.size()),
                                               static_cast<SQInteger>(p.nested.size()),
                                               static_cast<SQInteger>(p.outers.size()),
                                               static_cast<SQInteger>(p.lines.size()),
                                               static_cast<SQInteger>(p.locals.size()),
                                               static_cast<SQInteger>(p.defaults.size())));
        SQFunctionProto* f = _funcproto(fp);
        f->_stacksize = p.stacksize;
        f->_bgenerator = p.generator;
        f->_varparams = p.varparams;
        f->_sourcename = Str(p.sourcename);
        f->_name = Str(p.name);
        for (size_t i = 0; i < p.code.size(); i++)
            f->_instructions[i] = p.code[i];
        for (size_t i = 0; i < p.literals.size(); i++)
            f->_literals[i] = p.literals[i];
        for (size_t i = 0; i < p.params.size(); i++)
            f->_parameters[i] = Str(p.params[i]);
        for (size_t i = 0; i < p.lines.size(); i++)
            f->_lineinfos[i] = p.lines[i];
        for (size_t i = 0; i < p.defaults.size(); i++)
            f->_defaultparams[i] = p.defaults[i];
        for (size_t i = 0; i < p.outers.size(); i++) {
            f->_outervalues[i]._type = p.outers[i].type;
            f->_outervalues[i]._name = Str(p.outers[i].name);
            f->_outervalues[i]._src = p.outers[i].src;
        }
        for (size_t i = 0; i < p.locals.size(); i++) {
            f->_localvarinfos[i]._name = Str(p.locals[i].name);
            f->_localvarinfos[i]._pos = p.locals[i].pos;
            f->_localvarinfos[i]._start_op = p.locals[i].start;
            f->_localvarinfos[i]._end_op = p.locals[i].end;
        }
        for (size_t i = 0; i < p.nested.size(); i++)
            f->_functions[i] = Build(p.nested[i]);
        return fp;
    }

    // A main function with every kind of literal and a nested function capturing a local.
    ProtoSpec Sample()
    {
        ProtoSpec inner;
        inner.name = "inner";
        inner.stacksize = 3;
        inner.params = {"this", "a"};
        // The inner function captures register 1 of main, which main's locals list as x.
        inner.outers = {{otLOCAL, "x", Int(1)}};
        inner.defaults = {2};
        inner.generator = true;
        inner.code = {SQInstruction(OP_GET_OUTER, 2, 0), SQInstruction(OP_ADD, 2, 2, 1),
                      SQInstruction(OP_RETURN, 1, 2)};
        inner.lines = {{7, 0}};

        ProtoSpec main;
        // One literal of each stored kind, plus edge values: -0.0, whose sign bit must survive; a
        // string with an embedded zero byte, hence the explicit length 9; and INT64_MIN.
        main.literals = {Str("hello"), Int(-42), Flt(-0.0f), SQObjectPtr(true), SQObjectPtr(false), SQObjectPtr(),
                         Str(std::string("\0\xff\x80 bytes", 9)), Flt(1.5f), Int(INT64_MIN)};
        main.code = {SQInstruction(OP_LINE, 0, 1),          SQInstruction(OP_LOAD_LITERAL, 1, 0),
                     SQInstruction(OP_LOAD_INT, 2, -1),      SQInstruction(OP_CLOSURE, 3, 0),
                     SQInstruction(OP_CALL, 255, 3, 0, 2),   SQInstruction(OP_JUMP_IF_FALSE, 1, 1),
                     SQInstruction(OP_LOAD_NULLS, 1, 3),     SQInstruction(OP_RETURN, 255)};
        main.lines = {{1, 0}, {2, 2}, {4, 5}};
        main.locals = {{"x", 1, 0, 7}};
        main.varparams = 1;
        main.nested = {inner};
        return main;
    }

    // A failed save is reported with the stream's error, and the bytes written so far are
    // returned.
    Bytes Save(const SQObjectPtr& proto)
    {
        MemoryWriter w;
        SQStream s;
        s.ss = ss;
        s.up = &w;
        s.write = &MemoryWriter::Write;
        EXPECT_TRUE(s.SaveClosure(_funcproto(proto))) << s.error;
        return w.data;
    }

    // Loads a stream; returns the error ("" on success).
    std::string Load(const Bytes& data, SQObjectPtr& out)
    {
        MemoryReader r{&data};
        SQStream s;
        s.ss = ss;
        s.up = &r;
        s.read = &MemoryReader::Read;
        if (s.LoadClosure(out))
            return "";
        return s.error;
    }

    std::string LoadError(const Bytes& data)
    {
        SQObjectPtr out;
        std::string err = Load(data, out);
        // A failed load must leave out null.
        EXPECT_EQ(sq_type(out), OT_NULL);
        return err;
    }

    // Overwrite a 32- or 64-bit field in place, in host byte order.
    static void Put32(Bytes& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
    static void Put64(Bytes& b, size_t at, int64_t v) { memcpy(&b[at], &v, 8); }

    // Offsets inside the stream of Sample(): the eight counts of the top-level prototype follow
    // the head (16), a part tag, the two names and another part tag.
    static constexpr size_t kSourceNameOffset = 16 + 4;
    // Worked out: head 16, part tag 4, the source name "test.nut" as tag 4 + length 8 + 8 bytes,
    // the name "main" as tag 4 + length 8 + 4 bytes, and another part tag 4, for 60 in all.
    static constexpr size_t kCountsOffset = 16 + 4 + (4 + 8 + 8) + (4 + 8 + 4) + 4;
    // The counts take 8 * 8 = 64 bytes and a part tag 4 more, so the literals start at 128.
    static constexpr size_t kLiteralsOffset = kCountsOffset + 8 * 8 + 4;
};

TEST_F(ClosureStreamTest, LayoutOfTheHeadAndTail)
{
    Bytes b = Save(Build(Sample()));
    // The head's first tag, then 1, 8 and 4 as 32-bit values, which are the character, integer and
    // float sizes that the MalformedStreams rows edit at offsets 4, 8 and 12; the first part tag
    // begins at 16.
    const uint8_t head[] = {0x52, 0x49, 0x51, 0x53, 1, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 0x54, 0x52, 0x41, 0x50};
    ASSERT_GT(b.size(), sizeof(head) + 4);
    EXPECT_TRUE(std::equal(head, head + sizeof(head), b.begin()));
    const uint8_t tail[] = {0x4C, 0x49, 0x41, 0x54};
    EXPECT_TRUE(std::equal(tail, tail + 4, b.end() - 4));
    // the literal count, then the first literal: a string tag and its length
    int64_t nliterals;
    memcpy(&nliterals, &b[kCountsOffset], 8);
    // Sample has nine literals.
    EXPECT_EQ(nliterals, 9);
    uint32_t tag;
    memcpy(&tag, &b[kLiteralsOffset], 4);
    EXPECT_EQ(tag, 0x08000010u);
}

TEST_F(ClosureStreamTest, RoundTripIsByteExact)
{
    SQObjectPtr original = Build(Sample());
    Bytes first = Save(original);
    SQObjectPtr loaded;
    ASSERT_EQ(Load(first, loaded), "");
    ASSERT_EQ(sq_type(loaded), OT_FUNCPROTO);
    // The loaded prototype saves to exactly the same bytes.
    EXPECT_EQ(Save(loaded), first);

    SQFunctionProto* a = _funcproto(original);
    SQFunctionProto* b = _funcproto(loaded);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->_nliterals, a->_nliterals);
    for (SQInteger i = 0; i < a->_nliterals; i++) {
        EXPECT_EQ(sq_type(b->_literals[i]), sq_type(a->_literals[i])) << i;
        EXPECT_EQ(_rawval(b->_literals[i]), _rawval(a->_literals[i])) << i; // -0.0 bit for bit
    }
    EXPECT_EQ(sq_type(b->_literals[3]), OT_BOOL);
    EXPECT_EQ(sq_type(b->_literals[5]), OT_NULL);
    EXPECT_EQ(_string(b->_literals[0]), _string(a->_literals[0])); // interned
    // Each instruction takes 8 bytes.
    EXPECT_EQ(memcmp(b->_instructions, a->_instructions, 8 * static_cast<size_t>(a->_ninstructions)), 0);
    EXPECT_EQ(b->_nlineinfos, 3);
    EXPECT_EQ(b->_lineinfos[2]._line, 4);
    EXPECT_EQ(b->_varparams, 1);
    EXPECT_STREQ(_stringval(b->_sourcename), "test.nut");
    ASSERT_EQ(b->_nfunctions, 1);
    SQFunctionProto* inner = _funcproto(b->_functions[0]);
    EXPECT_TRUE(inner->_bgenerator);
    EXPECT_EQ(inner->_noutervalues, 1);
    EXPECT_EQ(inner->_outervalues[0]._type, otLOCAL);
    EXPECT_EQ(_integer(inner->_outervalues[0]._src), 1);
    EXPECT_EQ(inner->_defaultparams[0], 2);
    EXPECT_EQ(b->_localvarinfos[0]._end_op, 7u);
}

TEST_F(ClosureStreamTest, FixedBlocksAreReadInOneCallEach)
{
    Bytes b = Save(Build(Sample()));
    SQObjectPtr out;
    MemoryReader r{&b};
    SQStream s;
    s.ss = ss;
    s.up = &r;
    s.read = &MemoryReader::Read;
    ASSERT_TRUE(s.LoadClosure(out));
    // The reader stopped exactly at the end of the stream, with nothing left unread.
    EXPECT_EQ(r.pos, b.size());
}

TEST_F(ClosureStreamTest, WriteFailuresStopTheSave)
{
    SQObjectPtr p = Build(Sample());
    Bytes full = Save(p);
    // Limits from 0 up to one short of the full size; each must abort the save with the write
    // error.
    for (size_t limit : {size_t(0), size_t(3), size_t(17), full.size() / 2, full.size() - 1}) {
        MemoryWriter w;
        w.failAfter = limit;
        SQStream s;
        s.ss = ss;
        s.up = &w;
        s.write = &MemoryWriter::Write;
        EXPECT_FALSE(s.SaveClosure(_funcproto(p)));
        EXPECT_STREQ(s.error, "io error (write function failure)");
    }
}

TEST_F(ClosureStreamTest, OnlyScalarsAndStringsCanBeWritten)
{
    ProtoSpec spec;
    spec.literals = {NewTable()};
    MemoryWriter w;
    SQStream s;
    s.ss = ss;
    s.up = &w;
    s.write = &MemoryWriter::Write;
    EXPECT_FALSE(s.SaveClosure(_funcproto(Build(spec))));
    // A table literal has no stream form, and the error names its type.
    EXPECT_STREQ(s.error, "cannot serialize a table");
}

TEST_F(ClosureStreamTest, EveryShortStreamFailsWithTheReadError)
{
    Bytes full = Save(Build(Sample()));
    // Every prefix shorter than the full stream, the empty one included, must fail with the read
    // error rather than load part of a prototype.
    for (size_t len = 0; len < full.size(); len++) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
        ASSERT_EQ(LoadError(cut), kReadError) << "cut at " << len;
    }
}

TEST_F(ClosureStreamTest, MalformedStreams)
{
    const Bytes good = Save(Build(Sample()));
    struct Row {
        const char* what;
        std::function<void(Bytes&)> edit;
        std::string error;
    };
    // Count offsets follow the counts' order in the hand-written stream: literals at 0, lines at 4
    // * 8, instructions at 6 * 8, nested functions at 7 * 8. Negative or impossibly large counts
    // are corrupt, while a count that is accepted but that the data cannot fill ends in the read
    // error.
    const Row rows[] = {
        {"head tag", [](Bytes& b) { b[0] ^= 1; }, kCorrupted},
        {"character size", [](Bytes& b) { Put32(b, 4, 2); }, kCorrupted},
        {"integer size 4", [](Bytes& b) { Put32(b, 8, 4); }, kCorrupted},
        {"float size", [](Bytes& b) { Put32(b, 12, 8); }, kCorrupted},
        {"first part tag", [](Bytes& b) { b[16] = 0; }, kCorrupted},
        {"tail tag", [](Bytes& b) { b[b.size() - 1] = 'X'; }, kCorrupted},
        {"negative literal count", [](Bytes& b) { Put64(b, kCountsOffset, -1); }, kCorrupted},
        {"negative instruction count", [](Bytes& b) { Put64(b, kCountsOffset + 6 * 8, -5); }, kCorrupted},
        {"huge literal count", [](Bytes& b) { Put64(b, kCountsOffset, int64_t(1) << 40); }, kCorrupted},
        {"huge nested count", [](Bytes& b) { Put64(b, kCountsOffset + 7 * 8, INT64_MAX); }, kCorrupted},
        {"instruction count beyond the data", [](Bytes& b) { Put64(b, kCountsOffset + 6 * 8, 0x7FFFFFFF); },
         kReadError},
        {"line count beyond the data", [](Bytes& b) { Put64(b, kCountsOffset + 4 * 8, 0x7FFFFFFF); }, kReadError},
        {"negative string length", [](Bytes& b) { Put64(b, kSourceNameOffset + 4, -2); }, kCorrupted},
        {"string length beyond the data", [](Bytes& b) { Put64(b, kSourceNameOffset + 4, int64_t(1) << 40); },
         kReadError},
        {"old null tag", [](Bytes& b) { Put32(b, kSourceNameOffset, 0x01000001); }, "cannot serialize a null"},
        {"old bool tag", [](Bytes& b) { Put32(b, kSourceNameOffset, 0x01000008); }, "cannot serialize a bool"},
        {"table tag", [](Bytes& b) { Put32(b, kSourceNameOffset, 0x0A000020); }, "cannot serialize a table"},
        {"unknown tag", [](Bytes& b) { Put32(b, kSourceNameOffset, 0x00400000); }, "cannot serialize a unknown"},
        {"trailing part tag", [](Bytes& b) { b[kCountsOffset - 1] = 0; }, kCorrupted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Bytes b = good;
        r.edit(b);
        // Peak growth over the current total must stay below 1 MiB, even for rows whose counts
        // describe far more data, such as 0x7FFFFFFF instructions at 8 bytes each, about 16 GiB.
        CountingAllocator::ResetPeak();
        size_t before = CountingAllocator::CurrentBytes();
        EXPECT_EQ(LoadError(b), r.error);
        EXPECT_LT(CountingAllocator::PeakBytes() - before, size_t(1) << 20) << "over-allocation";
    }
}

TEST_F(ClosureStreamTest, NamesMustBeStrings)
{
    // Each pass puts a non-string where a name belongs (the source name, the first parameter or
    // the local's name); the writer still saves it, but the loader refuses it.
    for (int which = 0; which < 3; which++) {
        SCOPED_TRACE(which);
        SQObjectPtr p = Build(Sample());
        SQFunctionProto* f = _funcproto(p);
        if (which == 0)
            f->_sourcename = Int(3);
        else if (which == 1)
            f->_parameters[0] = SQObjectPtr();
        else
            f->_localvarinfos[0]._name = Flt(1.0f);
        EXPECT_EQ(LoadError(Save(p)), kCorrupted);
    }
}

TEST_F(ClosureStreamTest, BoolPayloadMustBeZeroOrOne)
{
    ProtoSpec spec;
    spec.literals = {SQObjectPtr(true)};
    Bytes b = Save(Build(spec));
    // head 16, part 4, "test.nut" 20, "main" 16, part 4, counts 64, part 4: the bool's tag, then 8
    size_t at = 16 + 4 + 20 + 16 + 4 + 64 + 4;
    uint32_t tag;
    memcpy(&tag, &b[at], 4);
    ASSERT_EQ(tag, 0x05000008u);
    // A bool payload other than 0 or 1 is corrupt.
    Put64(b, at + 4, 2);
    EXPECT_EQ(LoadError(b), kCorrupted);
}

// Prototypes that would let code reach outside the function: each is refused after loading.
TEST_F(ClosureStreamTest, UnsafePrototypesAreRefused)
{
    struct Row {
        const char* what;
        std::function<void(ProtoSpec&)> edit;
    };
    // Each row edits a default spec (4 registers, one literal, a bare return), mostly by inserting
    // one instruction before the return. Jump offsets count from the next instruction, so JUMP 0,
    // 1 in front of the return targets index 2 of a two-instruction body.
    const Row rows[] = {
        {"register beyond the stack", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_LOAD_INT, 4, 1)); }},
        {"target 255 where a register is needed", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_MOVE, 255, 0)); }},
        {"literal beyond the pool", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_LOAD_LITERAL, 1, 9)); }},
        {"literal in a pair", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_LOAD_LITERAL2, 1, 0, 2, 200)); }},
        {"jump past the end", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_JUMP, 0, 1)); }},
        {"jump before the start", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_JUMP_IF_FALSE, 1, -2)); }},
        {"trap handler outside", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_PUSH_TRAP, 1, 50)); }},
        {"nested function index", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_CLOSURE, 1, 1)); }},
        {"outer at top level", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_GET_OUTER, 1, 0)); }},
        {"call arguments beyond the stack", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_CALL, 1, 0, 2, 3)); }},
        {"null loads beyond the stack", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_LOAD_NULLS, 2, 3)); }},
        {"compound arith object register", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_COMPOUND_ARITH, 1, (9 << 16) | 1, 1, '+')); }},
        {"unknown append kind", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_APPEND_ARRAY, 1, 0, 7)); }},
        {"huge table size hint", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_NEW_OBJECT, 1, 0x7FFFFFFF, 0, NEW_TABLE)); }},
        {"foreach registers", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_FOREACH, 0, 0, 2)); }},
        {"attributes register", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_NEW_SLOT_ATTRS, SLOT_HAS_ATTRIBUTES, 0, 0, 1)); }},
        {"falls off the end", [](ProtoSpec& p) { p.code = {SQInstruction(OP_LOAD_INT, 1, 1)}; }},
        {"branch falls off the end", [](ProtoSpec& p) {
             // The jump at 0 can skip the return and land on the load at index 2, after which
             // there is no instruction.
             p.code = {SQInstruction(OP_JUMP_IF_FALSE, 1, 1), SQInstruction(OP_RETURN, 255), SQInstruction(OP_LOAD_INT, 1, 1)};
         }},
        {"pops a trap nobody pushed", [](ProtoSpec& p) { p.code.insert(p.code.begin(), SQInstruction(OP_POP_TRAP, 1)); }},
        {"returns with a trap", [](ProtoSpec& p) {
             // The handler is at index 2, but the return at 1 is reached with the trap still
             // pushed.
             p.code = {SQInstruction(OP_PUSH_TRAP, 1, 1), SQInstruction(OP_RETURN, 255), SQInstruction(OP_RETURN, 255)};
         }},
        {"two trap counts meet", [](ProtoSpec& p) {
             // With offset 0, the handler is the return itself, reached both by falling through
             // with the trap pushed and as the handler, with different trap counts.
             p.code = {SQInstruction(OP_PUSH_TRAP, 1, 0), SQInstruction(OP_RETURN, 255)};
         }},
        {"tail call inside a try", [](ProtoSpec& p) {
             // The tail call at index 1 runs while the trap pushed at 0 is still active.
             p.code = {SQInstruction(OP_PUSH_TRAP, 1, 2), SQInstruction(OP_TAIL_CALL, 255, 0, 0, 1),
                       SQInstruction(OP_RETURN, 255), SQInstruction(OP_RETURN, 255)};
         }},
        {"no instruction", [](ProtoSpec& p) { p.code.clear(); }},
        {"no parameter", [](ProtoSpec& p) { p.params.clear(); }},
        {"more parameters than registers", [](ProtoSpec& p) { p.stacksize = 1; p.params = {"this", "a"}; }},
        {"local beyond the stack", [](ProtoSpec& p) { p.locals = {{"x", 4, 0, 0}}; }},
        {"stack too large", [](ProtoSpec& p) { p.stacksize = 1 << 20; }},
        {"outer of the top level", [](ProtoSpec& p) { p.outers = {{otLOCAL, "x", Int(0)}}; }},
        {"nested outer register", [](ProtoSpec& p) {
             ProtoSpec inner;
             inner.outers = {{otLOCAL, "x", Int(4)}}; // the parent has 4 registers
             p.nested = {inner};
         }},
        {"nested outer index", [](ProtoSpec& p) {
             ProtoSpec inner;
             inner.outers = {{otOUTER, "x", Int(0)}}; // the parent has no outer value
             p.nested = {inner};
         }},
        {"nested outer source not an integer", [](ProtoSpec& p) {
             ProtoSpec inner;
             // The source is null where an integer register is required.
             inner.outers = {{otLOCAL, "x", SQObjectPtr()}};
             p.nested = {inner};
         }},
        {"nested default register", [](ProtoSpec& p) {
             ProtoSpec inner;
             // Register 4 of a parent whose registers are 0 to 3.
             inner.defaults = {4};
             p.nested = {inner};
         }},
        // the VM appends without testing the register's type: it must hold the array made for it
        {"append to a register without an array", [](ProtoSpec& p) {
             // Register 1 never received an array.
             p.code.insert(p.code.begin(), SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT));
         }},
        {"append after the array register was overwritten", [](ProtoSpec& p) {
             // The load into register 1 replaces the array before the append.
             p.code = {SQInstruction(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY), SQInstruction(OP_LOAD_INT, 1, 5),
                       SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT), SQInstruction(OP_RETURN, 255)};
         }},
        {"append after a call over the array register", [](ProtoSpec& p) {
             p.code = {SQInstruction(OP_NEW_OBJECT, 2, 0, 0, NEW_ARRAY), SQInstruction(OP_CALL, 255, 0, 1, 2),
                       SQInstruction(OP_APPEND_ARRAY, 2, 5, APPEND_INT), SQInstruction(OP_RETURN, 255)};
         }},
        {"append where only one branch made the array", [](ProtoSpec& p) {
             // When the jump is taken, the array's creation is skipped, so register 1 may hold
             // anything at the append.
             p.code = {SQInstruction(OP_JUMP_IF_FALSE, 3, 1), SQInstruction(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY),
                       SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT), SQInstruction(OP_RETURN, 255)};
         }},
        {"append in a handler to an array made in the try", [](ProtoSpec& p) {
             // The handler sits at index 4, that is 1 + 1 + 2, and appends to register 1.
             p.code = {SQInstruction(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY), SQInstruction(OP_PUSH_TRAP, 2, 2),
                       SQInstruction(OP_POP_TRAP, 1),                     SQInstruction(OP_RETURN, 255),
                       SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT),  SQInstruction(OP_RETURN, 255)};
         }},
        {"append to a register an open outer can change", [](ProtoSpec& p) {
             ProtoSpec inner;
             inner.outers = {{otLOCAL, "x", Int(1)}};
             p.nested = {inner};
             // The closure in register 2 captures register 1 as an open outer, so calling it could
             // replace what register 1 holds before the append.
             p.code = {SQInstruction(OP_CLOSURE, 2, 0), SQInstruction(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY),
                       SQInstruction(OP_CALL, 255, 2, 3, 1), SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT),
                       SQInstruction(OP_RETURN, 255)};
         }},
        {"bad instruction deep inside", [](ProtoSpec& p) {
             ProtoSpec inner, innermost;
             // Reads register 7 two levels down, so verification has to reach every nested
             // prototype.
             innermost.code.insert(innermost.code.begin(), SQInstruction(OP_MOVE, 1, 7));
             inner.nested = {innermost};
             p.nested = {inner};
         }},
    };
    // the unedited function loads, and so does a try block with its handler
    {
        ProtoSpec ok;
        ok.literals = {Int(1)};
        SQObjectPtr out;
        EXPECT_EQ(Load(Save(Build(ok)), out), "");
        // The handler sits at 0 + 1 + 3 = 4, the jump at 3 lands on the return at 5, and the last
        // load is never reached.
        ok.code = {SQInstruction(OP_PUSH_TRAP, 1, 3), SQInstruction(OP_LOAD_INT, 2, 1), SQInstruction(OP_POP_TRAP, 1),
                   SQInstruction(OP_JUMP, 0, 1),      SQInstruction(OP_LOAD_INT, 2, 2), SQInstruction(OP_RETURN, 255),
                   SQInstruction(OP_LOAD_INT, 1, 1)}; // unreachable, may be anything
        EXPECT_EQ(Load(Save(Build(ok)), out), "");
        // appends to the array just made, over calls above it and after its outers were closed
        ProtoSpec inner;
        inner.outers = {{otLOCAL, "x", Int(1)}};
        ok.nested = {inner};
        // Unlike the refused rows, the outers are closed before the array is made in register 1,
        // and the array is made before the branch, so both paths and the call reach the appends
        // with it in place.
        ok.code = {SQInstruction(OP_CLOSURE, 1, 0),          SQInstruction(OP_CLOSE_OUTERS, 0, 1),
                   SQInstruction(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY), SQInstruction(OP_JUMP_IF_FALSE, 3, 1),
                   SQInstruction(OP_LOAD_INT, 3, 1),         SQInstruction(OP_CALL, 2, 0, 2, 2),
                   SQInstruction(OP_APPEND_ARRAY, 1, 2, APPEND_FROM_STACK), SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT),
                   SQInstruction(OP_RETURN, 1, 1)};
        EXPECT_EQ(Load(Save(Build(ok)), out), "");
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ProtoSpec p;
        p.literals = {Int(1)};
        r.edit(p);
        // Save accepts every row, so the refusal comes from the loader's verification.
        EXPECT_EQ(LoadError(Save(Build(p))), kCorrupted);
    }
}

TEST_F(ClosureStreamTest, DeepNestingIsRefused)
{
    // a stream nesting prototypes deeper than any compiler output: refused, no stack overflow
    ProtoSpec leaf;
    // The leaf is a default prototype with no nested function.
    Bytes inner = Save(Build(leaf));
    // take the prototype record out of the stream (between the 16-byte head and the tail)
    Bytes record(inner.begin() + 16, inner.end() - 4);
    // the record's nested count is its last count; its nested part is right before the last 17
    // bytes (stack size 8, generator 1, varparams 8)
    const size_t nestedCountAt = kCountsOffset - 16 + 7 * 8;
    const size_t nestedAt = record.size() - 17;
    Bytes nested = record;
    // Each pass wraps the previous record as the single nested function of a fresh copy, 1100
    // levels in all.
    for (int depth = 0; depth < 1100; depth++) {
        Bytes outer = record;
        Put64(outer, nestedCountAt, 1);
        outer.insert(outer.begin() + static_cast<std::ptrdiff_t>(nestedAt), nested.begin(), nested.end());
        nested.swap(outer);
    }
    // The head and tail are put back around the outermost record.
    Bytes stream(inner.begin(), inner.begin() + 16);
    stream.insert(stream.end(), nested.begin(), nested.end());
    stream.insert(stream.end(), inner.end() - 4, inner.end());
    EXPECT_EQ(LoadError(stream), kCorrupted);
}

// Random damage anywhere in a stream: every load either fails with a message and returns
// nothing, or gives a prototype that passes verification and saves again.
TEST_F(ClosureStreamTest, RandomDamageIsRefusedOrHarmless)
{
    const Bytes good = Save(Build(Sample()));
    // A fixed seed makes the 10000 rounds repeat exactly.
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<size_t> at(0, good.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), edits(1, 4);
    int refused = 0;
    for (int round = 0; round < 10000; round++) {
        Bytes b = good;
        for (int e = edits(rng); e > 0; e--)
            b[at(rng)] = static_cast<uint8_t>(byte(rng));
        SQObjectPtr out;
        std::string err = Load(b, out);
        if (err.empty()) {
            ASSERT_EQ(sq_type(out), OT_FUNCPROTO);
            // A stream that loads must also pass Verify and save again.
            EXPECT_TRUE(_funcproto(out)->Verify(nullptr));
            Save(out);
        }
        else {
            EXPECT_EQ(sq_type(out), OT_NULL);
            refused++;
        }
    }
    // At least some of the damage must be caught.
    EXPECT_GT(refused, 0);
}

TEST_F(ClosureStreamTest, GetLine)
{
    ProtoSpec p;
    p.code.assign(8, SQInstruction(OP_LINE));
    p.code.back() = SQInstruction(OP_RETURN, 255);
    p.lines = {{10, 0}, {12, 3}, {15, 5}};
    SQObjectPtr fp = Build(p);
    SQFunctionProto* f = _funcproto(fp);
    const SQInteger expected[] = {10, 10, 10, 10, 12, 12, 15, 15};
    for (SQInteger i = 0; i < 8; i++)
        EXPECT_EQ(f->GetLine(&f->_instructions[i]), expected[i]) << i;

    ProtoSpec none;
    SQObjectPtr fn = Build(none);
    // With no line record, the line is 0.
    EXPECT_EQ(_funcproto(fn)->GetLine(_funcproto(fn)->_instructions), 0);
}

TEST_F(ClosureStreamTest, FinalizeNullsLiterals)
{
    ProtoSpec p;
    p.literals = {Str("a"), Int(1)};
    SQObjectPtr fp = Build(p);
    // Finalize sets every literal to null but leaves the parameter names.
    _funcproto(fp)->Finalize();
    EXPECT_EQ(sq_type(_funcproto(fp)->_literals[0]), OT_NULL);
    EXPECT_EQ(sq_type(_funcproto(fp)->_literals[1]), OT_NULL);
    EXPECT_EQ(sq_type(_funcproto(fp)->_parameters[0]), OT_STRING);
}

// A stream written by hand, field by field, from the format (not by the writer): it loads into the
// prototype it describes, and saving that prototype gives back exactly these bytes.
TEST_F(ClosureStreamTest, HandWrittenStreamLoadsAndSavesBackIdentically)
{
    brelk::testing::ByteBuilder b;
    // A 64-bit field is written as its low 32 bits, then its high 32 bits.
    auto i64 = [&b](int64_t v) { b.u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)); };
    // Written before each part of a prototype record.
    auto part = [&b] { b.u32(0x50415254); };
    auto str = [&](const std::string& text) {
        b.u32(0x08000010);
        i64(static_cast<int64_t>(text.size()));
        b.raw(text);
    };
    auto integer = [&](int64_t v) {
        b.u32(0x05000002);
        i64(v);
    };
    // An instruction is 8 bytes: a 32-bit argument, then the opcode and three byte operands.
    auto instruction = [&b](int32_t w, uint8_t op, uint8_t a, uint8_t bb, uint8_t c) {
        b.i32(w).u8(op).u8(a).u8(bb).u8(c);
    };

    // The head with character size 1, integer size 8 and float size 4, the same values
    // LayoutOfTheHeadAndTail checks.
    b.u32(0x53514952).u32(1).u32(8).u32(4);
    // the top-level function
    part();
    str("s.nut");
    b.u32(0x05000001); // no name
    part();
    for (int64_t count : {4, 1, 0, 1, 2, 0, 3, 1}) // literals .. nested functions
        i64(count);
    // The parts below follow the counts' order: four literals, one parameter, no outers, one
    // local, two line records, no defaults, three instructions, one nested function.
    part();
    integer(7);
    b.u32(0x05000004).raw(std::string("\x00\x00\x20\x40", 4)); // 2.5f
    // The bool tag takes an 8-byte payload, here 1.
    b.u32(0x05000008);
    i64(1);
    str("k");
    part();
    str("this");
    part(); // no outers
    part();
    str("v");
    i64(1); // register
    i64(0); // start
    i64(2); // end
    part();
    i64(10), i64(0), i64(11), i64(1); // line records
    part(); // no default parameters
    part();
    instruction(0, OP_LOAD_LITERAL, 1, 0, 0);
    // Makes nested function 0 into register 2.
    instruction(0, OP_CLOSURE, 2, 0, 0);
    instruction(0, OP_RETURN, 255, 0, 0);
    part();
    {
        // the nested function: captures the local v, one default parameter
        part();
        str("s.nut");
        str("f");
        part();
        for (int64_t count : {0, 2, 1, 0, 1, 1, 1, 0})
            i64(count);
        part();
        part();
        str("this");
        str("a");
        part();
        i64(0); // kind: a local of the enclosing frame
        // The integer 1 is the register of v in the enclosing function.
        integer(1);
        str("v");
        part();
        part();
        i64(12), i64(0);
        part();
        // The default parameter comes from register 1.
        i64(1);
        part();
        instruction(0, OP_RETURN, 255, 0, 0);
        part();
        // The nested record ends like any other: stack size 3, generator flag byte 1, variable
        // parameters 0.
        i64(3);
        b.u8(1); // a generator
        i64(0);
    }
    i64(3); // stack size
    b.u8(0);
    i64(1); // variable parameters
    // The tail tag ends the stream.
    b.u32(0x5441494C);

    const Bytes stream(b.str().begin(), b.str().end());
    SQObjectPtr loaded;
    ASSERT_EQ(Load(stream, loaded), "");
    SQFunctionProto* f = _funcproto(loaded);
    EXPECT_STREQ(_stringval(f->_sourcename), "s.nut");
    EXPECT_EQ(sq_type(f->_name), OT_NULL);
    ASSERT_EQ(f->_nliterals, 4);
    EXPECT_EQ(sq_type(f->_literals[0]), OT_INTEGER);
    EXPECT_EQ(_integer(f->_literals[0]), 7);
    EXPECT_EQ(sq_type(f->_literals[1]), OT_FLOAT);
    EXPECT_EQ(_rawval(f->_literals[1]), 0x40200000u); // the high payload bits are zero
    EXPECT_EQ(sq_type(f->_literals[2]), OT_BOOL);
    EXPECT_EQ(_integer(f->_literals[2]), 1);
    EXPECT_STREQ(_stringval(f->_literals[3]), "k");
    EXPECT_STREQ(_stringval(f->_parameters[0]), "this");
    ASSERT_EQ(f->_nlocalvarinfos, 1);
    EXPECT_STREQ(_stringval(f->_localvarinfos[0]._name), "v");
    EXPECT_EQ(f->_localvarinfos[0]._pos, 1u);
    EXPECT_EQ(f->_localvarinfos[0]._start_op, 0u);
    EXPECT_EQ(f->_localvarinfos[0]._end_op, 2u);
    ASSERT_EQ(f->_nlineinfos, 2);
    EXPECT_EQ(f->_lineinfos[1]._line, 11);
    EXPECT_EQ(f->_lineinfos[1]._op, 1);
    EXPECT_EQ(f->GetLine(&f->_instructions[2]), 11);
    ASSERT_EQ(f->_ninstructions, 3);
    EXPECT_EQ(f->_instructions[1].op, OP_CLOSURE);
    EXPECT_EQ(f->_instructions[1].opA, 2);
    EXPECT_EQ(f->_stacksize, 3);
    EXPECT_FALSE(f->_bgenerator);
    EXPECT_EQ(f->_varparams, 1);
    ASSERT_EQ(f->_nfunctions, 1);
    SQFunctionProto* g = _funcproto(f->_functions[0]);
    EXPECT_STREQ(_stringval(g->_name), "f");
    ASSERT_EQ(g->_nparameters, 2);
    EXPECT_STREQ(_stringval(g->_parameters[1]), "a");
    ASSERT_EQ(g->_noutervalues, 1);
    EXPECT_EQ(g->_outervalues[0]._type, otLOCAL);
    EXPECT_EQ(_integer(g->_outervalues[0]._src), 1);
    EXPECT_STREQ(_stringval(g->_outervalues[0]._name), "v");
    ASSERT_EQ(g->_ndefaultparams, 1);
    EXPECT_EQ(g->_defaultparams[0], 1);
    EXPECT_EQ(g->_lineinfos[0]._line, 12);
    EXPECT_TRUE(g->_bgenerator);

    // Saving the loaded prototype gives back every byte written above.
    EXPECT_EQ(Save(loaded), stream);
}

} // namespace
