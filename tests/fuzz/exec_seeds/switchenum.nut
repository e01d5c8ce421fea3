enum Room { Hall, Kitchen = 5, Cellar }
const LIMIT = 3;
function describe(r) {
    switch (r) {
    case Room.Hall: return "hall";
    case Room.Kitchen: return "kitchen";
    case 6: return "cellar";
    default: return "unknown";
    }
}
local out = "";
local i = 0;
do { out += describe(i); i += LIMIT; } while (i < 10);
while (true) { if (++i > 20) break; else continue; }
local bits = (0xF0 >> 2) | (1 << 3) & ~2 ^ 7 >>> 1;
local tern = i > 5 ? "big" : "small";
local held = { a = 1 };
local w = held.weakref();
local s = 0;
for (local j = 0; j < 5; j += 1) s += j;
return out + bits + tern + w.ref().a + s + __LINE__ + __FILE__ + typeof w;
