// The base library and the default delegates of every type, exercised from scripts.
#include "LibScriptFixture.h"

using libtest::LibScript;

using SqBaseLib = LibScript;

TEST_F(SqBaseLib, Constants)
{
    // The sizes fix this build's types: 8-byte integers, 4-byte floats and 1-byte characters, on
    // which float results such as 12.6999998 below rest.
    expectEvals({
        {"_versionnumber_", "i:310"},
        {"_version_", "s:Squirrel 3.1 stable"},
        {"_charsize_", "i:1"},
        {"_intsize_", "i:8"},
        {"_floatsize_", "i:4"},
    });
}

TEST_F(SqBaseLib, TypeNamesIgnoreTypeof)
{
    // type() names the built-in kind, so a blob is "instance" and native and script functions
    // alike are "function"; only typeof gives "blob".
    expectEvals({
        {"type(null)", "s:null"},
        {"type(true)", "s:bool"},
        {"type(1)", "s:integer"},
        {"type(1.5)", "s:float"},
        {"type(\"a\")", "s:string"},
        {"type({})", "s:table"},
        {"type([])", "s:array"},
        {"type(print)", "s:function"},
        {"type(function(){})", "s:function"},
        {"type(newthread(print))", "s:thread"},
        {"type(regexp)", "s:class"},
        {"type(regexp(\"a\"))", "s:instance"},
        {"type({}.weakref())", "s:weakref"},
        {"type(blob(1))", "s:instance"},
        {"typeof blob(1)", "s:blob"},
    });
}

TEST_F(SqBaseLib, Array)
{
    // A float length is truncated, 2.9 giving two slots, and the second argument fills every slot.
    expectEvals({
        {"array(3)", "[null,null,null]"},
        {"array(2, 0)", "[i:0,i:0]"},
        {"array(0)", "[]"},
        {"array(2.9)", "[null,null]"},
        {"array(2, \"x\")", "[s:x,s:x]"},
        {"array(-1)", "error: resizing to negative length"},
        {"array(-1, 0)", "error: resizing to negative length"},
        {"array(null)", "error: parameter 1 has an invalid type 'null' ; expected: 'integer|float'"},
    });
}

TEST_F(SqBaseLib, AssertAndCompileString)
{
    // assert fails on 0, false and null, using its second argument as text for the message;
    // compilestring's code reports "unnamedbuffer" as its source unless named.
    expectEvals({
        {"assert(1)", "null"},
        {"assert(0)", "error: assertion failed"},
        {"assert(false, \"custom\")", "error: custom"},
        {"assert(null, 12)", "error: 12"},
        {"compilestring(\"return 1\")()", "i:1"},
        {"compilestring(\"return getstackinfos(1).src\")()", "s:unnamedbuffer"},
        {"compilestring(\"return getstackinfos(1).src\", \"named\")()", "s:named"},
        {"type(compilestring(\"return 1\"))", "s:function"},
    });
    // Only the "error: " marker is pinned, not the compiler's wording.
    EXPECT_NE(eval("compilestring(\"return +\")").find("error: "), std::string::npos);
    EXPECT_EQ(eval("compilestring(\"local = 1\")").rfind("error: ", 0), 0u);
}

TEST_F(SqBaseLib, PrintAndErrorReachTheirCallbacks)
{
    // print writes its argument unformatted and without a newline, so the two prints join into
    // "a%sb12"; error goes to its own callback.
    EXPECT_EQ(exec("print(\"a%sb\"); print(12); error(\"e\"); error(1.5);"), "null");
    EXPECT_EQ(libtest::printed(), "a%sb12");
    EXPECT_EQ(libtest::errorPrinted(), "e1.5");
    // A throw from _tostring while print converts the instance becomes the script's error.
    EXPECT_EQ(exec("class C { function _tostring() { throw \"no text\"; } } print(C());"), "error: no text");
}

TEST_F(SqBaseLib, StackInfosCalleeAndRootTable)
{
    EXPECT_EQ(exec("function f(a) { local b = a + 1; return getstackinfos(1); }\n"
                   "local t = f(4); return [t.func, t.src, t.line, t.locals.a, t.locals.b];"),
              "[s:f,s:test,i:1,i:4,i:5]");
    EXPECT_EQ(eval("getstackinfos(100)"), "null");
    EXPECT_EQ(exec("function f() { return callee(); } return f() == f;"), "b:true");
    // Globals resolve in the new root once it is set, so it carries its own getroottable and
    // setroottable to restore the old one; compiled code reads x = 5 from it.
    EXPECT_EQ(exec("local old = getroottable(); local t = { x = 5, getroottable = old.getroottable, setroottable = old.setroottable };"
                   "local prev = setroottable(t); local r = compilestring(\"return x\")(); setroottable(prev);"
                   "return [prev == old, r];"),
              "[b:true,i:5]");
    EXPECT_EQ(eval("setroottable(1)"), "error: invalid type");
    EXPECT_EQ(eval("setconsttable(1)"), "error: invalid type, expected table");
    // setconsttable returns the previous table, which is put back here.
    EXPECT_EQ(exec("local c = getconsttable(); local p = setconsttable({}); setconsttable(p); return p == c;"), "b:true");
}

TEST_F(SqBaseLib, CollectGarbageFreesCycles)
{
    // a and b refer to each other, so reference counts alone cannot free them once mk returns;
    // collectgarbage must report more than 0.
    EXPECT_EQ(exec("function mk() { local a = {}; local b = { a = a }; a.b <- b; } mk(); return collectgarbage() > 0;"),
              "b:true");
    EXPECT_EQ(eval("resurrectunreachable()"), "null");
}

TEST_F(SqBaseLib, TableDelegate)
{
    // rawsafeget never fails and skips the delegate: a stored null is null, a missing key gives 0
    // even if the delegate has it. rawdelete returns the removed value or null, and filter keeps
    // the pairs whose callback returns true.
    expectEvals({
        {"{a = 1, b = 2}.len()", "i:2"},
        {"{a = null}.rawsafeget(\"a\")", "null"},
        {"{a = 1}.rawsafeget(\"b\")", "i:0"},
        {"{}.setdelegate({b = 2}).rawsafeget(\"b\")", "i:0"},
        {"{}.setdelegate({b = 2}).b", "i:2"},
        {"{a = 1}.rawget(\"b\")", "error: the index doesn't exist"},
        {"{a = 1}.rawget(\"a\")", "i:1"},
        {"{}.rawset(\"a\", 1).a", "i:1"},
        {"{}.rawset(null, 1)", "error: null key"},
        {"{a = 1}.rawdelete(\"a\")", "i:1"},
        {"{a = 1}.rawdelete(\"b\")", "null"},
        {"{a = 1}.rawin(\"a\")", "b:true"},
        {"{a = 1}.rawin(\"b\")", "b:false"},
        {"{a = 1}.clear().len()", "i:0"},
        {"{}.getdelegate()", "null"},
        {"{a = 1, b = 2, c = 3}.filter(function(k, v) { return v != 2; })", "{a=i:1,c=i:3}"},
        {"{a = 1}.filter(function(k, v) { throw \"stop\"; })", "error: stop"},
    });
    // A table cannot be its own delegate, nor close a longer chain: d cannot take t once t
    // delegates to d.
    EXPECT_EQ(exec("local t = {}; return t.setdelegate(t);"), "error: delagate cycle");
    EXPECT_EQ(exec("local d = {}; local t = {}.setdelegate(d); return d.setdelegate(t);"), "error: delagate cycle");
}

TEST_F(SqBaseLib, ArrayDelegate)
{
    // insert truncates a float index, 0.9 inserting at 0, and accepts the length as position;
    // slice counts negative indices from the end, so slice(1, -1) of five keeps indices 1 to 3.
    // find matches 0 for null and false and 1.0 for 1; reduce starts from its start value when
    // given, 10 + 1 + 2 = 13, and returns null on an empty array without one.
    expectEvals({
        {"[1, 2].len()", "i:2"},
        {"[1].append(2).push(3)", "[i:1,i:2,i:3]"},
        {"[1, 2].extend([3])", "[i:1,i:2,i:3]"},
        {"[1, 2].pop()", "i:2"},
        {"[].pop()", "error: empty array"},
        {"[1, 2].top()", "i:2"},
        {"[].top()", "error: top() on a empty array"},
        {"[1, 2].insert(2, 3)", "[i:1,i:2,i:3]"},
        {"[1, 2].insert(0.9, 3)", "[i:3,i:1,i:2]"},
        {"[1, 2].insert(3, 3)", "error: index out of range"},
        {"[1, 2].insert(-1, 3)", "error: index out of range"},
        {"[1, 2, 3].remove(1)", "i:2"},
        {"[1, 2].remove(2)", "error: idx out of range"},
        {"[1, 2].resize(5, 0)", "[i:1,i:2,i:0,i:0,i:0]"},
        {"[1, 2].resize(1)", "[i:1]"},
        {"[1, 2].resize(-1)", "error: resizing to negative length"},
        {"[1, 2, 3].reverse()", "[i:3,i:2,i:1]"},
        {"[].reverse()", "[]"},
        {"[1, 2, 3, 4, 5].slice(1, -1)", "[i:2,i:3,i:4]"},
        {"[1, 2, 3].slice(-2)", "[i:2,i:3]"},
        {"[1, 2, 3].slice(2, 1)", "error: wrong indexes"},
        {"[1, 2, 3].slice(0, 4)", "error: slice out of range"},
        {"[1, 2, 3].slice(-4)", "error: slice out of range"},
        {"[1, 2].clear()", "[]"},
        {"[0, 1].find(null)", "i:0"},
        {"[1, 0].find(false)", "i:1"},
        {"[1.0].find(1)", "i:0"},
        {"[1, 2].find(3)", "null"},
        {"[1, 2, 3].reduce(function(a, b) { return a + b; })", "i:6"},
        {"[].reduce(function(a, b) { return a + b; })", "null"},
        {"[].reduce(function(a, b) { return a + b; }, 7)", "i:7"},
        {"[1, 2].reduce(function(a, b) { return a + b; }, 10)", "i:13"},
        {"[1, 2, 3, 4].filter(function(i, v) { return v % 2 == 0; })", "[i:2,i:4]"},
        {"[1, 2].filter(function(i, v) { throw \"no\"; })", "error: no"},
    });
    // Extending an array with itself appends its two elements once, giving four.
    EXPECT_EQ(exec("local a = [1, 2]; a.extend(a); return a;"), "[i:1,i:2,i:1,i:2]");
}

TEST_F(SqBaseLib, MapAndApplyPassWhatTheCallbackDeclares)
{
    // What follows `this` depends on the callback's declared parameters: one gets the value, two
    // add the index, three the array, as [5, 6] mapping to 0, 1 and to its length 2 shows. A
    // default for the fourth lets the four values passed satisfy five declared.
    expectEvals({
        {"[1, 2, 3].map(function(v) { return v * 2; })", "[i:2,i:4,i:6]"},
        {"[5, 6].map(function(v, i) { return i; })", "[i:0,i:1]"},
        {"[5, 6].map(function(v, i, a) { return a.len(); })", "[i:2,i:2]"},
        {"[1, 2].apply(function(v) { return v + 1; })", "[i:2,i:3]"},
        {"[1, -2].map(math_abs_wrapper)", "error: the index 'math_abs_wrapper' does not exist"},
        {"[1, -2].map(abs)", "[i:1,i:2]"},
        {"[\"a\"].map(print)", "[null]"},
        // Callbacks that want only `this`, or more than four values, get what was pushed and object.
        {"[1].map(function() { return 1; })", "error: wrong number of parameters (2 passed, 1 required)"},
        {"[1].map(function(a, b, c, d) { return 1; })", "error: wrong number of parameters (4 passed, 5 required)"},
        {"[1].apply(function(a, b, c, d, e) { return 1; })", "error: wrong number of parameters (4 passed, 6 required)"},
        {"[1].map(function(a, b, c, d = 4) { return d; })", "[i:4]"},
    });
    // apply keeps the elements it had replaced before the callback failed
    EXPECT_EQ(exec("local a = [1, 2, 3]; try { a.apply(function(v) { if (v == 3) throw \"x\"; return v * 10; }); }"
                   "catch (e) {} return a;"),
              "[i:10,i:20,i:3]");
}

// Each log entry is x followed by y, so "51" records a call with 5 and 1; the twelve entries pin
// the order of calls, not just the result.
TEST_F(SqBaseLib, SortOrderAndComparisonSequence)
{
    // A compare result may be a number, a bool (a > b still sorts ascending) or null; other values
    // fail, an answer of -1 every time is caught as inconsistent, and a thrown non-string becomes
    // "compare func failed". Unlike types sort as null, true, 1.5, 2.
    expectEvals({
        {"[3, 1, 2].sort()", "[i:1,i:2,i:3]"},
        {"[].sort()", "[]"},
        {"[\"b\", \"a\"].sort()", "[s:a,s:b]"},
        {"[3, 1, 2].sort(function(a, b) { return b <=> a; })", "[i:3,i:2,i:1]"},
        {"[3, 1, 2].sort(function(a, b) { return a > b; })", "[i:1,i:2,i:3]"},
        {"[3, 1, 2].sort(function(a, b) { return null; })", "[i:1,i:2,i:3]"},
        {"[1, 2].sort(function(a, b) { return \"x\"; })",
         "error: numeric value expected as return value of the compare function"},
        {"[1, 2, 3].sort(function(a, b) { return -1; })", "error: inconsistent compare function"},
        {"[1, 2].sort(function(a, b) { throw \"boom\"; })", "error: boom"},
        {"[1, 2].sort(function(a, b) { throw 5; })", "error: compare func failed"},
        {"[1, {}].sort()", "error: comparison between '1' and 'table'"},
        {"[2, null, true, 1.5].sort()", "[null,b:true,f:1.5,i:2]"},
    });
    // The heap sort's exact comparisons: children first, then parent against the larger child.
    EXPECT_EQ(exec("local log = []; local a = [4, 2, 5, 1];"
                   "a.sort(function(x, y) { log.append(x + \"\" + y); return x <=> y; });"
                   "return [a, log];"),
              "[[i:1,i:2,i:4,i:5],[s:51,s:25,s:45,s:45,s:21,s:42,s:14,s:14,s:12,s:12,s:12,s:11]]");
}

TEST_F(SqBaseLib, SortSurvivesACompareFunctionThatShrinksTheArray)
{
    // Clearing the array inside the compare function makes sort fail with its own message.
    EXPECT_EQ(exec("local a = [5, 4, 3, 2, 1]; a.sort(function(x, y) { a.clear(); return x <=> y; });"),
              "error: array resized during sort");
}

TEST_F(SqBaseLib, StringDelegate)
{
    // toupper changes the half-open range given, so (1, 3) raises indices 1 and 2, and tolower
    // leaves byte 0xE9 alone. find gives null from a start at the length or below 0, yet finds an
    // empty needle at 4. tointeger skips leading spaces, stops at text it cannot use and takes the
    // integer part of a float text, so "1e3" is 1000 in base 10 but 0x1e3 = 483 in base 16.
    expectEvals({
        {"\"hello\".len()", "i:5"},
        {"\"hello\".slice(1, -1)", "s:ell"},
        {"\"hello\".slice(-3)", "s:llo"},
        {"\"hello\".slice(3, 1)", "error: wrong indexes"},
        {"\"hello\".slice(0, 6)", "error: slice out of range"},
        {"\"hello\".slice(2, 2)", "s:"},
        {"\"hello\".toupper(1, 3)", "s:hELlo"},
        {"\"\".toupper()", "s:"},
        {"\"\".slice(0)", "s:"},
        {"\"HeLLo\xe9\".tolower()", "s:hello\xe9"},
        {"\"abcabc\".find(\"c\", 3)", "i:5"},
        {"\"abcabc\".find(\"c\")", "i:2"},
        {"\"abcabc\".find(\"c\", 6)", "null"},
        {"\"abcabc\".find(\"c\", -1)", "null"},
        {"\"abcabc\".find(\"\", 4)", "i:4"},
        {"\"abc\".find(\"x\")", "null"},
        {"\"abc\".tostring()", "s:abc"},
        {"\"12\".tointeger()", "i:12"},
        {"\"12\".tofloat()", "f:12"},
        {"\"12.7\".tointeger()", "i:12"},
        {"\"12.7\".tofloat()", "f:12.6999998"},
        {"\"1e3\".tointeger()", "i:1000"},
        {"\"1e3\".tointeger(16)", "i:483"},
        {"\"ff\".tointeger(16)", "i:255"},
        {"\"0x10\".tointeger(16)", "i:16"},
        {"\"10\".tointeger(2)", "i:2"},
        {"\"  42\".tointeger()", "i:42"},
        {"\"12abc\".tointeger()", "i:12"},
        {"\"-7\".tointeger()", "i:-7"},
        {"\"abc\".tointeger()", "error: cannot convert the string"},
        {"\"abc\".tofloat()", "error: cannot convert the string"},
        {"\"12\".tointeger(99)", "error: cannot convert the string"},
        {"\"a\".weakref().ref()", "s:a"},
    });
}

TEST_F(SqBaseLib, NumberDelegate)
{
    // tochar keeps the low byte, 321 = 256 + 65 giving "A", after truncating a float; (0).tochar()
    // holds one NUL. Float to integer truncates toward zero, -2.5 giving -2, and weakref on a
    // number returns the number.
    expectEvals({
        {"(65).tochar()", "s:A"},
        {"(321).tochar()", "s:A"},
        {"(65.9).tochar()", "s:A"},
        {"(0).tochar().len()", "i:1"},
        {"true.tointeger()", "i:1"},
        {"(2.5).tointeger()", "i:2"},
        {"(-2.5).tointeger()", "i:-2"},
        {"(3).tofloat()", "f:3"},
        {"false.tofloat()", "f:0"},
        {"(1.5).tostring()", "s:1.5"},
        {"(5).weakref()", "i:5"},
    });
}

TEST_F(SqBaseLib, ClosureDelegate)
{
    // call takes `this` then the arguments and acall one array with both, as do pcall and pacall.
    // getinfos lists `this` among the parameters, plus vargv and "..." for varargs; for a native
    // it gives the checked count and compiled mask, null when none was given. bindenv fixes `this`
    // and setroot where globals resolve.
    expectEvals({
        {"(function(a) { return this.x + a; }).call({x = 1}, 2)", "i:3"},
        {"(function(a) { return this.x + a; }).acall([{x = 1}, 2])", "i:3"},
        {"(function(a) { return this.x + a; }).pcall({x = 1}, 2)", "i:3"},
        {"(function(a) { return this.x + a; }).pacall([{x = 1}, 2])", "i:3"},
        {"(function() { throw \"p\"; }).pcall(this)", "error: p"},
        {"(function(a, b = 1) {}).getinfos().parameters", "[s:this,s:a,s:b]"},
        {"(function(a, b = 1) {}).getinfos().defparams", "[i:1]"},
        {"(function(a, b = 1) {}).getinfos().varargs", "i:0"},
        {"(function(a, ...) {}).getinfos().parameters", "[s:this,s:a,s:vargv,s:...]"},
        {"(function(a, ...) {}).getinfos().varargs", "i:1"},
        {"(function(a) {}).getinfos().native", "b:false"},
        {"print.getinfos().native", "b:true"},
        {"print.getinfos().paramscheck", "i:2"},
        {"print.getinfos().name", "s:print"},
        {"print.getinfos().typecheck", "null"},
        {"array.getinfos().typecheck", "[i:-1,i:6]"},
        {"(function() { local t = {v = 9}; return (function() { return this.v; }).bindenv(t)(); })()", "i:9"},
        {"(function() {}).getroot() == getroottable()", "b:true"},
        {"(function() { local r = {y = 3}; return (function() { return y; }).setroot(r)(); })()", "i:3"},
    });
    // Calling print through call with an explicit `this` still reaches the print callback.
    EXPECT_EQ(exec("print.call(this, \"via call\");"), "null");
    EXPECT_EQ(libtest::printed(), "via call");
}

TEST_F(SqBaseLib, Coroutines)
{
    // call runs to the first suspend and returns its argument, 1 + 1 = 2; wakeup(5) makes that
    // suspend return 5, so the function returns 10 and the thread is idle again.
    EXPECT_EQ(exec("local t = newthread(function(a) { local b = suspend(a + 1); return b * 2; });"
                   "local s0 = t.getstatus(); local r1 = t.call(1); local s1 = t.getstatus();"
                   "local r2 = t.wakeup(5); return [s0, r1, s1, r2, t.getstatus()];"),
              "[s:idle,i:2,s:suspended,i:10,s:idle]");
    EXPECT_EQ(exec("return newthread(function() {}).wakeup();"), "error: cannot wakeup a idle thread");
    EXPECT_EQ(exec("local t = newthread(function() { try { suspend(1); } catch (e) { return \"caught \" + e; } });"
                   "t.call(); return t.wakeupthrow(\"x\");"),
              "s:caught x");
    // Uncaught, the thrown value comes back to the waker as its error by default, but as null when
    // the second argument is false.
    EXPECT_EQ(exec("local t = newthread(function() { suspend(1); });"
                   "t.call(); return t.wakeupthrow(\"x\", false);"),
              "null");
    EXPECT_EQ(exec("local t = newthread(function() { suspend(1); });"
                   "t.call(); return t.wakeupthrow(\"x\");"),
              "error: x");
    EXPECT_EQ(exec("local t = newthread(function() { throw \"inside\"; }); return t.call();"), "error: inside");
    // a coroutine is started once; calling it again while it runs or waits is refused
    EXPECT_EQ(exec("local t = newthread(function(a) { suspend(a); return 7; }); t.call(1); return t.call(2);"),
              "error: cannot call a suspended thread");
    EXPECT_EQ(exec("local t = null; t = newthread(function() { return t.call(); }); return t.call();"),
              "error: cannot call a running thread");
    // A finished coroutine is idle and can be called again: 2, then 4.
    EXPECT_EQ(exec("local t = newthread(function(a) { return a * 2; }); return [t.call(1), t.call(2)];"), "[i:2,i:4]");
    // getstackinfos on the suspended thread reads its frames; the anonymous function's name is
    // "unknown" and q is 7.
    EXPECT_EQ(exec("local t = newthread(function() { local q = 7; suspend(); });"
                   "t.call(); local i = t.getstackinfos(0); return [i.func, i.locals.q];"),
              "[s:unknown,i:7]");
    // A native closure gets the minimum stack.
    EXPECT_EQ(exec("local t = newthread(print); t.call(\"native thread\"); return t.getstatus();"), "s:idle");
    EXPECT_EQ(libtest::printed(), "native thread");
}

TEST_F(SqBaseLib, GeneratorClassInstanceAndWeakRefDelegates)
{
    // A generator starts suspended and is dead after its yield and return. newmember and
    // rawnewmember return the class; _newmember intercepts newmember, which then adds nothing,
    // while rawnewmember stores r = 2 past it. A weak reference to a table nothing else holds
    // reads null.
    expectEvals({
        {"(function() { yield 1; })().getstatus()", "s:suspended"},
        {"(function() { local g = (function() { yield 1; })(); resume g; resume g; return g.getstatus(); })()",
         "s:dead"},
        {"(class { x = 1 }).rawget(\"x\")", "i:1"},
        {"(class { x = 1 }).rawin(\"y\")", "b:false"},
        {"(class { x = 1 }).instance().x", "i:1"},
        {"(class { x = 1 }).getbase()", "null"},
        {"(class { </ a = 1 /> x = 1 }).getattributes(\"x\")", "{a=i:1}"},
        {"(class { x = 1 }).getattributes(\"y\")", "error: wrong index"},
        {"(class {}).newmember(\"m\", 5).m", "i:5"},
        {"(class {}).rawnewmember(\"m\", 5, {q = 1}).getattributes(\"m\")", "{q=i:1}"},
        {"(class {}).newmember(null, 5)", "error: null key"},
        {"(function() { local log = []; local C = class { function _newmember(k, v, a, s) { log.append(k); } };"
         "C.newmember(\"m\", 1); C.rawnewmember(\"r\", 2); return [log, C.rawin(\"m\"), C.rawget(\"r\")]; })()",
         "[[s:m],b:false,i:2]"},
        {"(function() { local C = class {}; C.newmember(\"s\", 3, null, true); return C.s; })()", "i:3"},
        {"(function() { local C = class { x = 1 }; return C().getclass() == C; })()", "b:true"},
        {"(function() { local t = {}; return t.weakref().ref() == t; })()", "b:true"},
        {"(function() { local w = {}.weakref(); return w.ref(); })()", "null"},
    });
}

TEST_F(SqBaseLib, HandlersHooksAndSuspension)
{
    // a script error handler sees the error of a failed call made with error reporting
    // a coroutine takes the error handler in force when it is made; it sees the coroutine's uncaught error
    EXPECT_EQ(exec("local seen = []; seterrorhandler(function(e) { seen.append(e); });"
                   "local t = newthread(function() { throw \"oops\"; }); seterrorhandler(null);"
                   "try { t.call(); } catch (e) { seen.append(\"caught \" + e); } return seen;"),
              "[s:oops,s:caught oops]");
    EXPECT_EQ(exec("seterrorhandler(5); return 1;"), "i:1"); // other types are ignored
    // The hook sees type 'l' for each line, numbered within the compiled string, so the first is 1
    // and 2 follows.
    EXPECT_EQ(exec("local lines = []; enabledebuginfo(true);"
                   "local f = compilestring(\"local a = 1;\\nlocal b = 2;\");"
                   "setdebughook(function(type, src, line, name) { if (type == 'l') lines.append(line); });"
                   "f(); setdebughook(null); enabledebuginfo(false); return [lines[0], lines.find(2) != null];"),
              "[i:1,b:true]");
    // The callback runs under the native map, so suspend fails even inside a coroutine.
    EXPECT_EQ(exec("local t = newthread(function() { return [1, 2].map(function(x) { return suspend(x); }); });"
                   "return t.call();"),
              "error: cannot suspend through native calls/metamethods");
    // without a value, suspend hands over its `this`
    EXPECT_EQ(exec("local t = newthread(function() { return suspend(); }); return [type(t.call()), t.getstatus()];"),
              "[s:table,s:suspended]");
    // From inside, the coroutine's anonymous function is "unknown", its status running, and waking
    // it fails.
    EXPECT_EQ(exec("local t = newthread(function() { return getstackinfos(1).func; }); return t.call();"), "s:unknown");
    EXPECT_EQ(exec("local t = null; t = newthread(function() { return t.getstatus(); }); return t.call();"),
              "s:running");
    EXPECT_EQ(exec("local t = null; t = newthread(function() { return t.wakeup(); }); return t.call();"),
              "error: cannot wakeup a running thread");
    EXPECT_EQ(eval("dummy()"), "null");
    EXPECT_EQ(eval("getconsttable() == getconsttable()"), "b:true");
}

TEST_F(SqBaseLib, RawAccessOnClassesAndInstances)
{
    // rawset may change a declared instance member but not add one, and rawin sees methods from
    // the class. setattributes returns the old attributes and, with a null key, sets the class's
    // own. tostring uses _tostring from the class or a table's delegate. w.weakref() is a new weak
    // reference whose ref() leads back to w.
    expectEvals({
        {"(function() { local C = class { x = 1; function f() { return 2; } }; local i = C();"
         "i.rawset(\"x\", 5); return [i.rawget(\"x\"), i.rawin(\"f\"), i.rawin(\"y\"), C.rawget(\"f\")()]; })()",
         "[i:5,b:true,b:false,i:2]"},
        {"(function() { local C = class { x = 1 }; return C().rawget(\"nope\"); })()", "error: the index doesn't exist"},
        {"(function() { local C = class { x = 1 }; C().rawset(\"nope\", 1); })()",
         "error: the index 'nope' does not exist"},
        {"(function() { local C = class { </ a = 1 /> x = 1 }; local old = C.setattributes(\"x\", {b = 2});"
         "return [old, C.getattributes(\"x\")]; })()",
         "[{a=i:1},{b=i:2}]"},
        {"(function() { local C = class {}; C.setattributes(null, {c = 3}); return C.getattributes(null); })()",
         "{c=i:3}"},
        {"(function() { local C = class { x = 1 }; return C.setattributes(\"y\", {}); })()", "error: wrong index"},
        {"(function() { local B = class {}; local D = class extends B {}; return D.getbase() == B; })()", "b:true"},
        {"(function() { local C = class { function _tostring() { return \"C!\"; } }; return C().tostring(); })()",
         "s:C!"},
        {"{}.setdelegate({ _tostring = function() { return \"T!\"; } }).tostring()", "s:T!"},
        {"(function() { local d = {}; return {}.setdelegate(d).getdelegate() == d; })()", "b:true"},
        {"{}.setdelegate({}).setdelegate(null).getdelegate()", "null"},
        {"{}.setdelegate(3)", "error: parameter 1 has an invalid type 'integer' ; expected: 'null|table'"},
        {"(function() { local a = [1]; return a.weakref().ref() == a; })()", "b:true"},
        {"(function() { local f = function() {}; return f.weakref().ref() == f; })()", "b:true"},
        {"(function() { local t = {}; local w = t.weakref(); return w.weakref().ref() == w; })()", "b:true"},
    });
}
