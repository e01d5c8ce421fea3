// The script suspends the VM itself; the fuzz host wakes it up, every fourth time with an error.
local seen = [];
seen.append(suspend("first"));
local g = (function() {
    for (local i = 0; i < 4; i++) {
        try { yield suspend(i); } catch (e) { seen.append("g:" + e); }
    }
})();
foreach (v in g) seen.append(v);
try { suspend("in try"); suspend("again"); } catch (e) { seen.append(e); }
local t = newthread(function(x) { local r = suspend(x * 2); return r + suspend(); });
seen.append(t.call(5));
seen.append(suspend(t.wakeup(1)));
return seen.len();
