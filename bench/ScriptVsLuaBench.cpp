// Runs the same small algorithms in the script runtime and in the Lua 5.4 interpreter (lua5.4) and
// prints the time ratio of each: script time / Lua time (below 1 means the script runtime is faster).
// Each workload runs several times in one process; the best run counts.
//
//   ScriptVsLuaBench [repetitions]
#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Workload {
    const char* name;
    const char* script; // defines run(), returning a checksum
    const char* lua;    // defines run(), returning the same checksum
};

const Workload kWorkloads[] = {
    {"recursive calls (fib 27)",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function run() { return fib(27); }\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function run() return fib(27) end\n"},
    {"integer loops",
     "function run() { local s = 0; for (local i = 0; i < 5000000; i++) { s += (i * 7) % 13; s = s & 0xFFFFFF; } return s; }\n",
     "function run() local s = 0 for i = 0, 4999999 do s = s + (i * 7) % 13; s = s & 0xFFFFFF end return s end\n"},
    {"string-keyed tables",
     "function run() { local t = {}; for (local i = 0; i < 100000; i++) t[\"k\" + i] <- i;\n"
     "  local s = 0; for (local r = 0; r < 5; r++) for (local i = 0; i < 100000; i++) s += t[\"k\" + i]; return s; }\n",
     "function run() local t = {} for i = 0, 99999 do t[\"k\" .. i] = i end\n"
     "  local s = 0 for r = 0, 4 do for i = 0, 99999 do s = s + t[\"k\" .. i] end end return s end\n"},
    {"array append and sort",
     "function run() { local a = []; local x = 12345; for (local i = 0; i < 200000; i++) { x = (x * 1103515245 + 12345) % 2147483648; a.append(x); }\n"
     "  a.sort(); return a[0] + a[a.len() - 1]; }\n",
     "function run() local a = {} local x = 12345 for i = 1, 200000 do x = (x * 1103515245 + 12345) % 2147483648; a[#a + 1] = x end\n"
     "  table.sort(a) return a[1] + a[#a] end\n"},
    {"method calls",
     "class Counter { n = 0; function add(k) { n += k; return this; } }\n"
     "function run() { local c = Counter(); for (local i = 0; i < 2000000; i++) c.add(i & 3); return c.n; }\n",
     "local Counter = {} Counter.__index = Counter\n"
     "function Counter.new() return setmetatable({ n = 0 }, Counter) end\n"
     "function Counter:add(k) self.n = self.n + k return self end\n"
     "function run() local c = Counter.new() for i = 0, 1999999 do c:add(i & 3) end return c.n end\n"},
    {"closure creation",
     "function run() { local s = 0; for (local i = 0; i < 500000; i++) { local f = function() { return i + 1; }; s += f(); } return s; }\n",
     "function run() local s = 0 for i = 0, 499999 do local f = function() return i + 1 end s = s + f() end return s end\n"},
    {"format",
     "function run() { local n = 0; for (local i = 0; i < 200000; i++) n += format(\"%d:%s:%.2f\", i, \"x\", 0.5).len(); return n; }\n",
     "function run() local n = 0 for i = 0, 199999 do n = n + #string.format(\"%d:%s:%.2f\", i, \"x\", 0.5) end return n end\n"},
};

void printFunc(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
}

// Best wall time in seconds of `reps` calls of the script's run(); checksum receives its result.
double timeScript(const Workload& w, int reps, long long& checksum)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printFunc, printFunc);
    sqstd_seterrorhandlers(v);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    const std::string src = w.script;
    double best = -1;
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), w.name, SQTrue))) {
        sq_pushroottable(v);
        if (SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue))) {
            for (int r = 0; r < reps; ++r) {
                sq_pushroottable(v);
                sq_pushstring(v, "run", -1);
                sq_get(v, -2);
                sq_pushroottable(v);
                const auto t0 = std::chrono::steady_clock::now();
                const SQRESULT res = sq_call(v, 1, SQTrue, SQTrue);
                const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (SQ_FAILED(res)) {
                    best = -1;
                    sq_settop(v, 0);
                    break;
                }
                SQInteger result = 0;
                sq_getinteger(v, -1, &result);
                checksum = result;
                sq_settop(v, 0);
                if (best < 0 || dt < best) best = dt;
            }
        }
    }
    sq_settop(v, 0);
    sq_close(v);
    return best;
}

// Best time in seconds of `reps` runs inside one lua5.4 process (timed there with os.clock).
double timeLua(const Workload& w, int reps, long long& checksum)
{
    char path[] = "/tmp/brelk-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    {
        std::ofstream out(path);
        out << w.lua << "\nlocal best = nil local result = 0\nfor r = 1, " << reps
            << " do local t0 = os.clock() result = run() local dt = os.clock() - t0 "
               "if best == nil or dt < best then best = dt end end\n"
               "print(string.format(\"%.9f %d\", best, math.tointeger(result) or 0))\n";
    }
    const std::string cmd = std::string("lua5.4 ") + path + " 2>/dev/null";
    double best = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        double t = 0;
        long long sum = 0;
        if (std::fscanf(p, "%lf %lld", &t, &sum) == 2) {
            best = t;
            checksum = sum;
        }
        pclose(p);
    }
    std::remove(path);
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%-28s %12s %12s %8s  %s\n", "workload", "script (ms)", "lua5.4 (ms)", "ratio", "checksums");
    bool allOk = true;
    for (const Workload& w : kWorkloads) {
        long long sqSum = 0, luaSum = 0;
        const double sq = timeScript(w, reps, sqSum);
        const double lua = timeLua(w, reps, luaSum);
        if (sq < 0) {
            std::printf("%-28s %12s\n", w.name, "failed");
            allOk = false;
            continue;
        }
        if (lua <= 0) {
            std::printf("%-28s %12.2f %12s\n", w.name, sq * 1000, "no lua5.4");
            continue;
        }
        std::printf("%-28s %12.2f %12.2f %8.2f  %lld %s %lld\n", w.name, sq * 1000, lua * 1000, sq / lua, sqSum,
                    sqSum == luaSum ? "==" : "!=", luaSum);
        if (sqSum != luaSum) allOk = false;
    }
    return allOk ? 0 : 1;
}
