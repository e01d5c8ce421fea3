// The interpreter runs some pairs of instructions with one handler (an integer load and the compare-
// jump or arithmetic that uses it, an increment and the jump after it, a move and the return of the
// moved value), but the second instruction of such a pair keeps its own handler: code that arrives
// there by a jump, here on its way back from a suspension of the VM or of a generator, runs that
// instruction alone, with what its registers hold then, not what the pair's first instruction would
// have put there.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptTestHost.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqopcodes.h"
#include "sqpcheader.h"

namespace {

using bktest::ScriptTestHost;

// The functions under test. Each `c ? wait(...) : k` leaves the waiting branch by a jump to the
// instruction after the constant's load, and that instruction is the second of a fused pair.
const char* const kScript = R"(
function cmp(a, c) { if (a < (c ? wait("cmp") : 5)) return "less"; return "not less"; }
function pick(c, x) { return c ? wait("pick") : x; }
function add(a, c) { return a + (c ? wait("add") : 5); }
function band(a, c) { return a & (c ? wait("and") : 12); }
function count(c) {
  local i = 0; local n = 0;
  while (n < 3) { n++; if (c) { if (wait("count")) i++; } else { i += 100; } }
  return i;
}
function countPre(c) {
  local i = 0; local n = 0;
  while (n < 3) { ++n; if (c) { if (wait("countPre")) ++i; } else { i += 100; } }
  return i;
}
function gen(a, c) {
  local r = 0;
  if (c) { r = a - 1; yield "paused"; } else { r = 5; }
  if (a < r) yield "less"; else yield "not less";
}
)";

// What the main script prints, each call's woken branch first, then the branch of the constant. The
// woken values give other results than the constant would, and than skipping the instruction would.
const char* const kMain = R"(
print(cmp(7, true)); print(cmp(3, true)); print(cmp(7, false));
print(pick(true, "x")); print(pick(false, "x"));
print(add(1, true)); print(add(1, false));
print(band(13, true)); print(band(13, false));
print(count(true)); print(count(false));
print(countPre(true)); print(countPre(false));
local g = gen(3, true); print(resume g); print(resume g);
g = gen(3, false); print(resume g);
)";

// The label the last wait() was called with.
std::string g_waitLabel;

SQInteger Wait(HSQUIRRELVM v)
{
    const SQChar* label = nullptr;
    sq_getstring(v, 2, &label);
    g_waitLabel = label ? label : "";
    return sq_suspendvm(v);
}

struct PairShape {
    SQOpcode first;
    SQOpcode second;
};

// The operand rules under which the interpreter runs the pairs of this test with one handler.
bool FusedPair(const SQInstruction& a, const SQInstruction& b)
{
    if (a.op == OP_LOAD_INT && b.opB != a.opA) {
        if (b.op == OP_JUMP_CMP)
            return b.opA == a.opA && b.opW >= 0 && b.opC == CMP_LESS;
        if (b.op == OP_ADD || (b.op == OP_BITWISE && b.opC == BITWISE_AND))
            return b.opW == a.opA;
    }
    if ((a.op == OP_POST_INC_LOCAL || a.op == OP_INC_LOCAL) && b.op == OP_JUMP)
        return true;
    if (a.op == OP_MOVE && b.op == OP_RETURN)
        return b.opA != SQ_NO_TARGET && b.opW == a.opA;
    return false;
}

// True when the function has the pair (first, second), fused, and a jump that lands on its second
// instruction.
bool LandsInsidePair(const SQFunctionProto* f, PairShape shape)
{
    const SQInstruction* code = f->_instructions;
    for (SQInteger k = 1; k < f->_ninstructions; ++k) {
        if (code[k - 1].op != shape.first || code[k].op != shape.second || !FusedPair(code[k - 1], code[k]))
            continue;
        for (SQInteger j = 0; j < f->_ninstructions; ++j) {
            const bool jump = code[j].op == OP_JUMP || code[j].op == OP_JUMP_IF_FALSE;
            if (jump && j + 1 + code[j].opW == k)
                return true;
        }
    }
    return false;
}

TEST(VmFusedPair, JumpsIntoThePairRunItsSecondInstructionAlone)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    host.registerNative("wait", Wait, 2, ".s");
    ASSERT_TRUE(host.compile(kScript)) << host.compileError();
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQTrue), SQ_OK) << ScriptTestHost::lastError(v);
    sq_settop(v, 0);

    // the code has the shapes this test is about (a changed compiler must keep them, or the test
    // must be changed to reach the pairs another way)
    const std::vector<std::pair<const char*, PairShape>> shapes = {
        {"cmp", {OP_LOAD_INT, OP_JUMP_CMP}},       {"pick", {OP_MOVE, OP_RETURN}},
        {"add", {OP_LOAD_INT, OP_ADD}},            {"band", {OP_LOAD_INT, OP_BITWISE}},
        {"count", {OP_POST_INC_LOCAL, OP_JUMP}},   {"countPre", {OP_INC_LOCAL, OP_JUMP}},
        {"gen", {OP_LOAD_INT, OP_JUMP_CMP}},
    };
    for (const auto& [name, shape] : shapes) {
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        ASSERT_EQ(sq_get(v, -2), SQ_OK) << name;
        HSQOBJECT fn;
        sq_getstackobj(v, -1, &fn);
        ASSERT_EQ(fn._type, OT_CLOSURE) << name;
        EXPECT_TRUE(LandsInsidePair(fn._unVal.pClosure->_function, shape))
            << name << ": no jump lands on the second instruction of a fused " << SQOpcodeName(shape.first)
            << " + " << SQOpcodeName(shape.second);
        sq_settop(v, 0);
    }

    // each wait() is answered with a value that gives another result than the pair's constant
    std::map<std::string, std::vector<const char*>> answers = {
        {"cmp", {"10", "2"}},  {"pick", {"\"woken\""}}, {"add", {"10"}}, {"and", {"7"}},
        {"count", {"false", "true", "false"}}, {"countPre", {"false", "true", "false"}},
    };
    ASSERT_TRUE(host.compile(kMain)) << host.compileError();
    sq_pushroottable(v);
    g_waitLabel.clear();
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQTrue), SQ_OK) << ScriptTestHost::lastError(v);
    std::string woken;
    for (int n = 0; n < 20 && sq_getvmstate(v) == SQ_VMSTATE_SUSPENDED; ++n) {
        std::vector<const char*>& queue = answers[g_waitLabel];
        ASSERT_FALSE(queue.empty()) << "an unexpected wait(\"" << g_waitLabel << "\")";
        const std::string answer = queue.front();
        queue.erase(queue.begin());
        woken += g_waitLabel + "=" + answer + " ";
        if (answer == "true" || answer == "false")
            sq_pushbool(v, answer == "true" ? SQTrue : SQFalse);
        else if (answer[0] == '"')
            sq_pushstring(v, answer.substr(1, answer.size() - 2).c_str(), -1);
        else
            sq_pushinteger(v, std::stoll(answer));
        ASSERT_EQ(sq_wakeupvm(v, SQTrue, SQFalse, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    }
    EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
    EXPECT_EQ(woken, "cmp=10 cmp=2 pick=\"woken\" add=10 and=7 count=false count=true count=false "
                     "countPre=false countPre=true countPre=false ");
    EXPECT_EQ(host.takeOutput(), "less\nnot less\nnot less\n"
                                 "woken\nx\n"
                                 "11\n6\n"
                                 "5\n12\n"
                                 "1\n300\n"
                                 "1\n300\n"
                                 "paused\nnot less\nless\n");
    sq_settop(v, 0);
}

} // namespace
