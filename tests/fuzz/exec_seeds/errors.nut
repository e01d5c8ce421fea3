local r = [];
try { throw { code = 5 }; } catch (e) { r.append(e.code); }
try { local x = null; x.foo(); } catch (e) { r.append(e); }
try { [].pop(); } catch (e) { r.append(e); }
try { 1 / 0; } catch (e) { r.append(e); }
try { "abc".slice(5); } catch (e) { r.append(e); }
try { try { throw "inner"; } catch (e) { throw e + "!"; } } catch (e) { r.append(e); }
try { assert(false, "msg"); } catch (e) { r.append(e); }
try { compilestring("local x = ")(); } catch (e) { r.append(e); }
function deep(n) { if (n == 0) throw "bottom"; return deep(n - 1); }
try { deep(50); } catch (e) { r.append(e); }
local t = {};
try { t.missing; } catch (e) { r.append(e); }
try { delete t.nothere; } catch (e) { r.append(e); }
return r.len();
