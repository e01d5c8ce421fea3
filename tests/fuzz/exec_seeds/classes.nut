class Actor {
    name = null; x = 0; y = 0;
    static count = [0];
    constructor(n, px = 0, py = 0) { name = n; x = px; y = py; count[0]++; }
    function walkTo(px, py) { x = px; y = py; return this; }
    function _tostring() { return format("%s@%d,%d", name, x, y); }
    function _add(o) { return Actor(name + o.name, x + o.x, y + o.y); }
    function _cmp(o) { return x <=> o.x; }
}
class Hero extends Actor {
    </ tag = "hero" /> level = 1;
    inventory = null;
    constructor(n) { base.constructor(n, 1, 2); inventory = []; }
    function pick(item) { inventory.append(item); return inventory.len(); }
    function walkTo(px, py) { base.walkTo(px * 2, py); return this; }
}
local h = Hero("ray");
h.walkTo(3, 4).pick("key");
local a = h + Actor("z", 5, 6);
print(a.tostring() + " " + (h instanceof Actor) + typeof h);
local arr = [Actor("b", 9), Actor("c", 1), h];
arr.sort();
arr.sort(@(p, q) { return q.x <=> p.x; });
foreach (i, v in arr) print(i + ":" + v);
local inst = Hero.instance();
print(Hero.getattributes("level").tag);
return Actor.count[0];
