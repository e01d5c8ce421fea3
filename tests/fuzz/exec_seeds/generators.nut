function range(n) { for (local i = 0; i < n; i++) yield i; return null; }
local sum = 0;
foreach (v in range(10)) sum += v;
local g = range(3);
print(resume g); print(resume g);
local co = newthread(function(a, b) {
    local r = suspend(a + b);
    r = suspend(r * 2);
    return "done" + r;
});
print(co.call(1, 2));
print(co.wakeup(5));
print(co.wakeup(7));
print(co.getstatus());
local t2 = newthread(function() { throw "boom"; });
try { t2.call(); } catch (e) { print("caught " + e); }
print(t2.getstackinfos(0));
return sum;
