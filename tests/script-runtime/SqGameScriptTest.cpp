// A game-style script driven through the embedding interface the way the engine drives it: classes with
// inheritance, generators, formatted text, regular expressions, and a cutscene coroutine suspended by
// a native break function and woken up by the host.
#include "LibScriptFixture.h"

using libtest::LibScript;

namespace {

int g_breaks = 0;

SQInteger breaktime(HSQUIRRELVM v)
{
    ++g_breaks;
    return sq_suspendvm(v);
}

const char* kGameScript = R"nut(
class Actor {
    name = null; x = 0; y = 0;
    constructor(n) { name = n; }
    function moveTo(nx, ny) { x = nx; y = ny; return this; }
    function _tostring() { return format("%s@(%d,%d)", name, x, y); }
}
class Hero extends Actor {
    items = null;
    constructor(n) { base.constructor(n); items = []; }
    function pick(item) { items.append(item); return items.len(); }
}
function steps(n) { for (local i = 1; i <= n; i++) yield i * 10; }

log <- [];
hero <- Hero("ray");
foreach (p in steps(3)) { hero.moveTo(p, p / 2); log.append(hero.tostring()); }
local re = regexp("(\\a+)_(\\d+)");
local text = "key_42";
local cap = re.capture(text);
log.append(format("item %s #%d", text.slice(cap[1].begin, cap[1].end), text.slice(cap[2].begin, cap[2].end).tointeger()));
log.append("count " + hero.pick("key"));

function cutscene(who) {
    log.append("start " + who);
    breaktime(2);
    log.append(format("after %.1f", 0.5));
    local v = suspend("mid");
    log.append("woken with " + v);
    return log.len();
}
return log.len();
)nut";

} // namespace

using SqGameScript = LibScript;

TEST_F(SqGameScript, RunsThroughTheEmbeddingInterface)
{
    g_breaks = 0;
    sq_pushroottable(v);
    sq_pushstring(v, "breaktime", -1);
    sq_newclosure(v, breaktime, 0);
    sq_setparamscheck(v, 0, nullptr);
    sq_setnativeclosurename(v, -1, "breaktime");
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);

    ASSERT_EQ(exec(kGameScript), "i:5") << lastError;

    // The cutscene runs in its own coroutine.
    HSQUIRRELVM thread = sq_newthread(v, 1024);
    HSQOBJECT threadObj;
    sq_getstackobj(v, -1, &threadObj);
    sq_addref(v, &threadObj);
    sq_pop(v, 1);

    sq_pushroottable(thread);
    sq_pushstring(thread, "cutscene", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(thread, -2)));
    sq_remove(thread, -2);
    sq_pushroottable(thread);
    sq_pushstring(thread, "ray", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(thread, 2, SQTrue, SQTrue)));
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(g_breaks, 1);
    sq_pop(thread, 1); // the value of the suspended call

    // the break is over: wake it up; it suspends again in suspend("mid")
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(thread, SQFalse, SQTrue, SQTrue, SQFalse)));
    EXPECT_EQ(libtest::repr(thread, -1), "s:mid");
    sq_pop(thread, 1);
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_SUSPENDED);

    sq_pushstring(thread, "ok", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(thread, SQTrue, SQTrue, SQTrue, SQFalse)));
    EXPECT_EQ(libtest::repr(thread, -1), "i:8");
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_IDLE);
    sq_settop(thread, 0);
    sq_release(v, &threadObj);

    EXPECT_EQ(eval("log"), "[s:ray@(10,5),s:ray@(20,10),s:ray@(30,15),s:item key #42,s:count 1,"
                           "s:start ray,s:after 0.5,s:woken with ok]");
    EXPECT_EQ(eval("hero.items"), "[s:key]");
    EXPECT_EQ(eval("hero instanceof Actor"), "b:true");
}
