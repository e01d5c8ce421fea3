local state = { room = "hall", flags = {}, actors = [] };
local events = [];
function on(name, fn) { events.append({ name = name, fn = fn }); }
function fire(name, ...) { foreach (e in events) if (e.name == name) e.fn.acall([this].extend(vargv)); }
on("enter", function(r) { state.room = r; state.flags[r] <- true; });
on("enter", @(r) print("entered " + r));
fire("enter", "kitchen");
local cutscene = newthread(function() {
    foreach (line in ["Hi", "Bye"]) { print(line); suspend(line.len()); }
    return "end";
});
local step = cutscene.call();
while (cutscene.getstatus() == "suspended") step = cutscene.wakeup();
local code = compilestring("return 1 + 2;", "inline");
local seq = getstackinfos(0);
local root = getroottable();
root.extra <- callee();
collectgarbage();
local obj = { data = [] };
obj.data.append(obj);
obj = null;
resurrectunreachable();
return state.room + step + code() + (seq ? 1 : 0);
