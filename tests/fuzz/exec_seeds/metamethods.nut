local proto = {
    _get = function(k) { return k + "?"; },
    _set = function(k, v) { throw "readonly " + k; },
    _call = function(self, a) { return a * 10; },
    _nexti = function(prev) { return prev == null ? 0 : (prev < 3 ? prev + 1 : null); },
    _typeof = function() { return "proto"; },
    _unm = function() { return -1; },
    _mul = function(o) { return 42; },
    _div = function(o) { return 2; },
    _modulo = function(o) { return 1; },
    _sub = function(o) { return 0; },
    _newslot = function(k, v) { ::print(k + v); },
    _delslot = function(k) { rawdelete(k); },
    _cloned = function(orig) { ::print("cloned"); }
};
local t = {}.setdelegate(proto);
print(t.foo + typeof t + (t * 3) + (-t));
try { t.bar = 1; } catch (e) { print(e); }
t.x <- 4;
local c = clone t;
class Vec {
    x = 0; y = 0;
    constructor(a, b) { x = a; y = b; }
    function _add(o) { return Vec(x + o.x, y + o.y); }
    function _get(k) { if (k == "len") return x + y; throw null; }
    function _inherited(a, b) {}
    function _newmember(i, n, v, s) { this.rawset(n, v); }
}
local v = Vec(1, 2) + Vec(3, 4);
print(v.len + " " + ("x" in v) + v.getclass());
local d = { a = 1 }.setdelegate({ b = 2 }.setdelegate({ c = 3 }));
print(d.c + d.b + d.a);
return t.x;
