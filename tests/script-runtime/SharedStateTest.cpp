// Shared state: string interning and hashing, the reference table, the scratch pad, metamethod
// names and type masks.
#include "ObjectTesting.h"

namespace {

class SharedStateTest : public ObjectModelTest {};

// The hash as the string table defines it, written out independently.
SQHash ReferenceHash(const std::string& s)
{
    // pos moves by one while l counts down by step, so the hash covers a prefix: step is len / 32
    // | 1, so up to 63 bytes every byte counts, while for 64 bytes step is 3 and l runs 64, 61,
    // ..., 4, which is 21 rounds over bytes 0 to 20. An empty string skips the loop and keeps its
    // length, 0.
    SQHash h = s.size();
    size_t step = (s.size() >> 5) | 1;
    size_t pos = 0;
    for (size_t l = s.size(); l >= step; l -= step) {
        // Passing through signed char makes a byte from 0x80 up count as its sign-extended 16-bit
        // value, so 0xFF adds 0xFFFF; lower bytes add themselves.
        int16_t widened = static_cast<signed char>(s[pos++]);
        h ^= (h << 5) + (h >> 2) + static_cast<uint16_t>(widened);
    }
    return h;
}

// Equal contents give the same SQString; the length counts an embedded NUL, so "a\0b" is not "a",
// and length 3 on "abcdef" interns only "abc" and finds the existing one.
TEST_F(SharedStateTest, StringsAreInterned)
{
    SQObjectPtr a = Str("abc");
    SQObjectPtr b = Str("abc");
    EXPECT_EQ(_string(a), _string(b));
    EXPECT_EQ(_string(a)->_len, 3);
    EXPECT_STREQ(_stringval(a), "abc");
    SQObjectPtr withNul = Str(std::string("a\0b", 3));
    EXPECT_NE(_string(withNul), _string(Str("a")));
    EXPECT_EQ(_string(withNul)->_len, 3);
    EXPECT_EQ(_string(SQObjectPtr(SQString::Create(ss, "abcdef", 3))), _string(a));
}

TEST_F(SharedStateTest, StringTableDoublesWhenFull)
{
    SQInteger base = ss->_stringtable->Count();
    SQInteger buckets = ss->_stringtable->BucketCount();
    // fill up to the bucket count, then one more string doubles the buckets
    std::vector<SQObjectPtr> keep;
    // base is what the state had already interned, so this adds buckets - base strings and brings
    // Count level with BucketCount without growth.
    for (SQInteger i = base; i < buckets; i++)
        keep.push_back(Str("filler" + std::to_string(i)));
    EXPECT_EQ(ss->_stringtable->BucketCount(), buckets);
    keep.push_back(Str("one more"));
    EXPECT_EQ(ss->_stringtable->BucketCount(), buckets * 2);
    for (size_t i = 0; i < keep.size() - 1; i++)
        EXPECT_EQ(_string(keep[i]), _string(Str("filler" + std::to_string(base + static_cast<SQInteger>(i)))));
}

// The shared state is not initialised and the table is built directly, so its starting size of
// four buckets is seen as is; the inner scope ends the table before sq_delete.
TEST(StringTable, FirstTableGrowsFromFourToEight)
{
    CountingAllocator::Install();
    SQSharedState* ss = sq_new<SQSharedState>();
    {
        SQStringTable table(ss);
        EXPECT_EQ(table.BucketCount(), 4);
        SQString* s[5];
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 4; i++)
            s[i] = table.Add(names[i], -1);
        EXPECT_EQ(table.BucketCount(), 4);
        s[4] = table.Add(names[4], -1);
        EXPECT_EQ(table.BucketCount(), 8);
        // Length 1 on "c" finds the string added with -1 rather than making another.
        EXPECT_EQ(table.Add("c", 1), s[2]);
        for (SQString* str : s)
            table.Remove(str);
        EXPECT_EQ(table.Count(), 0);
    }
    sq_delete(ss);
    EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
    CountingAllocator::Uninstall();
}

TEST_F(SharedStateTest, StringHash)
{
    struct Row {
        std::string text;
    } rows[] = {{""}, {"a"}, {"constructor"}, {std::string(63, 'x')}, {std::string(64, 'y')}, {"\xff\xe9\x80"},
                {std::string(1000, 'z')}};
    // Rows sit on both sides of the 63/64 step change, reach step 31 at 1000 bytes and include
    // bytes above 0x7F; the trace shows the length since some texts are not printable.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.size());
        EXPECT_EQ(_string(Str(r.text))->_hash, ReferenceHash(r.text));
    }
    EXPECT_EQ(_string(Str(""))->_hash, 0u);
    // a byte 0xFF contributes 0xFFFF
    EXPECT_EQ(_string(Str("\xff"))->_hash, 1u ^ ((1u << 5) + (1u >> 2) + 0xFFFFu));
}

TEST_F(SharedStateTest, LongStringsHashTheirPrefix)
{
    // a 64-byte string hashes its first 21 bytes (step 3)
    std::string a(64, 'q'), b(64, 'q');
    // Byte 21 lies past the hashed prefix and byte 20 inside it; the table below still keeps sa
    // and sb apart despite their equal hashes.
    b[21] = 'r';
    std::string c = a;
    c[20] = 'r';
    SQObjectPtr sa = Str(a), sb = Str(b), sc = Str(c);
    EXPECT_EQ(_string(sa)->_hash, _string(sb)->_hash);
    EXPECT_NE(_string(sa), _string(sb)); // still distinct strings
    EXPECT_NE(_string(sa)->_hash, _string(sc)->_hash);
    SQObjectPtr t = NewTable();
    _table(t)->NewSlot(sa, Int(1));
    _table(t)->NewSlot(sb, Int(2));
    SQObjectPtr v;
    ASSERT_TRUE(_table(t)->Get(sb, v));
    EXPECT_EQ(_integer(v), 2);
}

TEST_F(SharedStateTest, StringIterationSignExtendsBytes)
{
    SQObjectPtr s = Str("A\xe9");
    SQObjectPtr key, val;
    // Next with a null key starts at index 0 and returns the index to pass next; each value is the
    // byte as a signed char, so 'A' is 65 and 0xE9 is -23, and the end or -1 gives -1.
    SQInteger next = _string(s)->Next(SQObjectPtr(), key, val);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(_integer(val), 65);
    next = _string(s)->Next(Int(next), key, val);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(_integer(key), 1);
    EXPECT_EQ(_integer(val), -23);
    EXPECT_EQ(_string(s)->Next(Int(next), key, val), -1);
    EXPECT_EQ(_string(s)->Next(Int(-1), key, val), -1);
}

TEST_F(SharedStateTest, ReferenceTableHoldsObjects)
{
    SQObjectPtr t = NewTable();
    SQObject handle = t;
    RefTable& refs = ss->_refs_table;
    refs.AddRef(handle);
    refs.AddRef(handle);
    EXPECT_EQ(refs.GetRefCount(handle), 2u);
    EXPECT_EQ(_table(t)->_uiRef, 2u); // the table holds one strong reference however many holds
    // The weak reference, taken while t still holds the table, shows when it is freed without
    // keeping it alive.
    SQObjectPtr w(_table(t)->GetWeakRef(OT_TABLE));
    t.Null();
    // With t gone only the reference table holds it; the first Release lowers its count from 2 to
    // 1 and returns SQFalse.
    EXPECT_EQ(refs.Release(handle), SQFalse);
    EXPECT_EQ(sq_type(_realval(w)), OT_TABLE); // still held
    EXPECT_EQ(refs.Release(handle), SQTrue);
    EXPECT_EQ(sq_type(_realval(w)), OT_NULL); // the last hold freed it
    EXPECT_EQ(refs.Release(handle), SQFalse);
}

TEST_F(SharedStateTest, ReferenceCountOfAnUnheldObjectInsertsNothing)
{
    RefTable& refs = ss->_refs_table;
    // _uiRef staying 1 and the bucket count staying put after ten queries show that GetRefCount
    // and Release leave an unheld object untouched and add no entry.
    SQUnsignedInteger buckets = refs.BucketCount();
    std::vector<SQObjectPtr> tables;
    for (int i = 0; i < 10; i++) {
        tables.push_back(NewTable());
        SQObject h = tables.back();
        EXPECT_EQ(refs.GetRefCount(h), 0u);
        EXPECT_EQ(refs.Release(h), SQFalse);
        EXPECT_EQ(_table(tables.back())->_uiRef, 1u);
    }
    EXPECT_EQ(refs.BucketCount(), buckets);
}

TEST_F(SharedStateTest, ReferenceTableDoublesAndKeepsCounts)
{
    RefTable& refs = ss->_refs_table;
    EXPECT_EQ(refs.BucketCount(), 4u);
    std::vector<SQObjectPtr> tables;
    // Table i gets i + 1 holds; five objects in four buckets double them to eight, and the release
    // loop below needs exactly i + 1 releases per table, only the last returning SQTrue.
    for (int i = 0; i < 5; i++) {
        tables.push_back(NewTable());
        SQObject h = tables.back();
        for (int k = 0; k <= i; k++)
            refs.AddRef(h);
    }
    EXPECT_EQ(refs.BucketCount(), 8u);
    for (int i = 0; i < 5; i++) {
        SQObject h = tables[static_cast<size_t>(i)];
        EXPECT_EQ(refs.GetRefCount(h), static_cast<SQUnsignedInteger>(i + 1));
    }
    for (int i = 0; i < 5; i++) {
        SQObject h = tables[static_cast<size_t>(i)];
        for (int k = 0; k <= i; k++)
            EXPECT_EQ(refs.Release(h), k == i ? SQTrue : SQFalse);
    }
}

TEST_F(SharedStateTest, ScratchPadSizes)
{
    EXPECT_EQ(ss->GetScratchPadSize(), 0);
    // Growth gives the request plus half: 100 becomes 150.
    ss->GetScratchPad(100);
    EXPECT_EQ(ss->GetScratchPadSize(), 150);
    // A pad more than 32 times the request is halved: 150 > 4 * 32 = 128, so it becomes 75.
    ss->GetScratchPad(4);
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
    ss->GetScratchPad(-1);
    ss->GetScratchPad(0);
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
    ss->GetScratchPad(3); // 75 < 3 * 32: kept
    EXPECT_EQ(ss->GetScratchPadSize(), 75);
    // 75 > 2 * 32 = 64, so it halves again, rounding down, to 37.
    ss->GetScratchPad(2);
    EXPECT_EQ(ss->GetScratchPadSize(), 37);
    ss->GetScratchPad(37);
    EXPECT_EQ(ss->GetScratchPadSize(), 37);
}

TEST_F(SharedStateTest, MetaMethodNames)
{
    const char* names[] = {"_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof",
                           "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring",
                           "_newmember", "_inherited"};
    // names must follow the metamethod indices, _call being 11; "constructor" is interned but is
    // no metamethod, and a non-string key gives -1.
    for (SQInteger i = 0; i < MT_LAST; i++) {
        EXPECT_EQ(ss->GetMetaMethodIdxByName(Str(names[i])), i);
        EXPECT_STREQ(_stringval((*ss->_metamethods)[static_cast<SQUnsignedInteger>(i)]), names[i]);
    }
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("_call")), 11);
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Str("constructor")), -1);
    EXPECT_EQ(ss->GetMetaMethodIdxByName(Int(11)), -1);
    EXPECT_STREQ(_stringval(ss->_constructoridx), "constructor");
    EXPECT_EQ(_table(ss->_metamethodsmap)->CountUsed(), MT_LAST);
}

// A '|' joins letters into one entry and every other letter starts a new one, a dot giving -1; a
// trailing '|' or an unknown letter fails. Each row installs the allocator anew so the vector's
// memory is checked per row.
TEST(TypeMasks, Compile)
{
    struct Row {
        const char* mask;
        bool ok;
        std::vector<SQInteger> result;
    } rows[] = {
        {"t|o", true, {_RT_TABLE | _RT_NULL}},
        {".t", true, {-1, _RT_TABLE}},
        {"x|", false, {}},
        {"n", true, {_RT_INTEGER | _RT_FLOAT}},
        {"c", true, {_RT_CLOSURE | _RT_NATIVECLOSURE}},
        {"s i", true, {_RT_STRING, _RT_INTEGER}},
        {"bgpvyxrua", true, {_RT_BOOL, _RT_GENERATOR, _RT_USERPOINTER, _RT_THREAD, _RT_CLASS, _RT_INSTANCE,
                             _RT_WEAKREF, _RT_USERDATA, _RT_ARRAY}},
        {"i|f|s", true, {_RT_INTEGER | _RT_FLOAT | _RT_STRING}},
        {"q", false, {}},
        {"", true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mask);
        CountingAllocator::Install();
        {
            SQIntVec v;
            EXPECT_EQ(CompileTypemask(v, r.mask), r.ok);
            if (r.ok) {
                ASSERT_EQ(v.size(), r.result.size());
                for (size_t i = 0; i < r.result.size(); i++)
                    EXPECT_EQ(v[i], r.result[i]);
            }
        }
        EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
        CountingAllocator::Uninstall();
    }
}

// Only its address is registered below.
SQInteger DummyNative(HSQUIRRELVM)
{
    return 0;
}

TEST_F(SharedStateTest, DefaultDelegateFromARegistrationList)
{
    const SQRegFunction rows[] = {{"len", DummyNative, 1, "t"}, {"free", DummyNative, -2, nullptr},
                                  {nullptr, nullptr, 0, nullptr}};
    // Rows are read up to the one with a null name; a null mask leaves typecheck empty, and _uiRef
    // of 1 means d alone holds the table.
    SQObjectPtr d(CreateDefaultDelegate(ss, rows));
    ASSERT_EQ(sq_type(d), OT_TABLE);
    EXPECT_EQ(_table(d)->_uiRef, 1u);
    EXPECT_EQ(_table(d)->CountUsed(), 2);
    SQObjectPtr f;
    ASSERT_TRUE(_table(d)->Get(Str("len"), f));
    ASSERT_EQ(sq_type(f), OT_NATIVECLOSURE);
    EXPECT_EQ(_nativeclosure(f)->_nparamscheck, 1);
    EXPECT_STREQ(_stringval(_nativeclosure(f)->_name), "len");
    ASSERT_EQ(_nativeclosure(f)->_typecheck.size(), 1u);
    EXPECT_EQ(_nativeclosure(f)->_typecheck[0], _RT_TABLE);
    ASSERT_TRUE(_table(d)->Get(Str("free"), f));
    EXPECT_EQ(_nativeclosure(f)->_typecheck.size(), 0u);

    // One mask that does not compile makes the whole call return nullptr, and the fixture's
    // teardown then checks that nothing it built is left allocated.
    const SQRegFunction bad[] = {{"x", DummyNative, 1, "t|"}, {nullptr, nullptr, 0, nullptr}};
    EXPECT_EQ(CreateDefaultDelegate(ss, bad), nullptr);
}

TEST(SharedStateLifetime, ReleaseHookRunsFirstAtTeardown)
{
    CountingAllocator::Install();
    static int calls = 0;
    static SQUserPointer seen = nullptr;
    SQSharedState* ss = sq_new<SQSharedState>();
    ss->Init();
    int tag;
    ss->_foreignptr = &tag;
    // The hook must convert to a plain function pointer, so it captures nothing and reports
    // through the static calls and seen; sq_delete runs it once with _foreignptr and size 0.
    ss->_releasehook = [](SQUserPointer p, SQInteger size) -> SQInteger {
        calls++;
        seen = p;
        EXPECT_EQ(size, 0);
        return 0;
    };
    sq_delete(ss);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &tag);
    EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
    CountingAllocator::Uninstall();
}

} // namespace
