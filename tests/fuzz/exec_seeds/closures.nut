function counter() { local c = 0; return function() { return ++c; }; }
local c1 = counter(), c2 = counter();
c1(); c1();
local f = function(a, b = 3) { return a + b; };
local va = function(a, ...) { return a + vargv.len(); };
print(va(1, 2, 3));
print(f(1) + f(1, 2));
local bound = f.bindenv({});
print(f.acall([this, 1, 2]) + f.pcall(this, 1) + bound(4));
local t = { val = 5, get = function() { return val; } };
print(t.get.call({ val = 7 }));
local lam = @(x) { return x * x; };
print([1, 2, 3].map(lam).reduce(@(a, b) { return a + b; }));
print([3, 1, 2].filter(@(i, v) { return v > 1; }).apply(@(v) { return v * 2; }));
print(f.getinfos().parameters.len());
return c1() + c2();
