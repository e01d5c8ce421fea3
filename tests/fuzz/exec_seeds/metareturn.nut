// Metamethods that return values of unexpected types, throw, or suspend.
class Odd {
    v = 0;
    constructor(x) { v = x; }
    function _add(o) { return null; }
    function _cmp(o) { return "zero"; }
    function _tostring() { return v; }
    function _get(k) { if (k == "deep") return this; throw null; }
    function _set(k, x) { v = x; return x; }
    function _call(self, a, b) { return [a, b]; }
    function _typeof() { return 42; }
    function _nexti(i) { return i == null ? "deep" : null; }
    function _unm() { throw "no unm"; }
}
local o = Odd(3);
local r = [];
try { r.append(o + o); } catch (e) { r.append(e); }
try { r.append(o < o); } catch (e) { r.append(e); }
try { r.append(o.tostring()); } catch (e) { r.append(e); }
try { r.append(typeof o); } catch (e) { r.append(e); }
try { r.append(o(1, 2)); } catch (e) { r.append(e); }
try { r.append(-o); } catch (e) { r.append(e); }
try { foreach (k, v in o) r.append(k); } catch (e) { r.append(e); }
try { [o, Odd(1), Odd(2)].sort(); } catch (e) { r.append(e); }
try { r.append(o.deep.deep.v); } catch (e) { r.append(e); }
try { r.append(format("%s", o)); } catch (e) { r.append(e); }
local t = newthread(function() {
    local d = {}.setdelegate({ _get = function(k) { return suspend(k); } });
    return d.missing;
});
try { r.append(t.call()); } catch (e) { r.append(e); }
return r.len();
