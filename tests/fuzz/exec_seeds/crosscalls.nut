// Natives of one type called on values of another, constructors called on foreign instances.
local targets = [1, 1.5, "s", null, true, [1, 2], { a = 1 }, blob(2), regexp("a"), print,
                 (function() { yield 1; })(), newthread(print), {}.weakref(), stream, blob];
local methods = [[].append, [].sort, [].map, "".slice, "".find, {}.rawget, {}.setdelegate,
                 (1).tochar, blob(1).readn, blob(1).writen, blob(1).seek, regexp("a").search,
                 regexp.constructor, blob.constructor, print.bindenv, newthread(print).wakeup];
foreach (m in methods)
    foreach (t in targets) {
        try { m.call(t, 1, "x"); } catch (e) { }
        try { m.call(t); } catch (e) { }
        try { m.acall([t, t, t]); } catch (e) { }
    }
local b = blob(4);
b.constructor(8);
try { regexp.constructor.call(b, "a+"); } catch (e) { print(e); }
return b.len();
