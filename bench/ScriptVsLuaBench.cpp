// Runs the same small algorithms in the script runtime (as Google Benchmarks) and in the Lua 5.4
// interpreter (lua5.4, timed inside one process per workload) and prints the time ratio of each:
// script time / Lua time, below 1 when the script runtime is faster. Benchmark flags such as
// --benchmark_filter apply to the script side; the Lua side runs for the workloads that ran.
#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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

// A runtime with the workload's script loaded; call() runs its run() once.
class ScriptRunner {
public:
    explicit ScriptRunner(const Workload& w)
    {
        v_ = sq_open(1024);
        sq_setprintfunc(v_, printFunc, printFunc);
        sqstd_seterrorhandlers(v_);
        sq_pushroottable(v_);
        sqstd_register_mathlib(v_);
        sqstd_register_stringlib(v_);
        sq_pop(v_, 1);
        const std::string src = w.script;
        if (SQ_SUCCEEDED(sq_compilebuffer(v_, src.c_str(), static_cast<SQInteger>(src.size()), w.name, SQTrue))) {
            sq_pushroottable(v_);
            ok_ = SQ_SUCCEEDED(sq_call(v_, 1, SQFalse, SQTrue));
        }
        sq_settop(v_, 0);
        sq_pushroottable(v_);
        sq_pushstring(v_, "run", -1);
        ok_ = ok_ && SQ_SUCCEEDED(sq_get(v_, -2));
        if (ok_) sq_getstackobj(v_, -1, &run_); // stays referenced by the stack
    }
    ~ScriptRunner()
    {
        sq_settop(v_, 0);
        sq_close(v_);
    }
    bool ok() const { return ok_; }
    // One call of run(); false when it failed. checksum receives its integer result.
    bool call(long long& checksum)
    {
        sq_pushobject(v_, run_);
        sq_pushroottable(v_);
        const bool good = SQ_SUCCEEDED(sq_call(v_, 1, SQTrue, SQTrue));
        if (good) {
            SQInteger result = 0;
            sq_getinteger(v_, -1, &result);
            checksum = result;
            sq_pop(v_, 2);
        } else {
            sq_pop(v_, 1);
        }
        return good;
    }

private:
    HSQUIRRELVM v_ = nullptr;
    HSQOBJECT run_{};
    bool ok_ = false;
};

std::map<std::string, double> g_scriptSeconds; // mean seconds per run, by workload
std::map<std::string, long long> g_scriptChecksums;

// Mean time in seconds of `reps` runs inside one lua5.4 process (timed there with os.clock, after one
// warm-up run).
double timeLua(const Workload& w, int reps, long long& checksum)
{
    char path[] = "/tmp/brelk-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    {
        std::ofstream out(path);
        out << w.lua << "\nlocal result = run()\nlocal t0 = os.clock()\nfor r = 1, " << reps
            << " do result = run() end\nlocal dt = (os.clock() - t0) / " << reps
            << "\nprint(string.format(\"%.9f %d\", dt, math.tointeger(result) or 0))\n";
    }
    const std::string cmd = std::string("lua5.4 ") + path + " 2>/dev/null";
    double seconds = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        double t = 0;
        long long sum = 0;
        if (std::fscanf(p, "%lf %lld", &t, &sum) == 2) {
            seconds = t;
            checksum = sum;
        }
        pclose(p);
    }
    std::remove(path);
    return seconds;
}

// Keeps each script benchmark's mean time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                g_scriptSeconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const Workload& w : kWorkloads) {
        benchmark::RegisterBenchmark(w.name, [&w](benchmark::State& state) {
            ScriptRunner runner(w);
            if (!runner.ok()) {
                state.SkipWithError("the script failed to load");
                return;
            }
            long long checksum = 0;
            for (auto _ : state) {
                if (!runner.call(checksum)) {
                    state.SkipWithError("the script failed");
                    break;
                }
            }
            g_scriptChecksums[w.name] = checksum;
        })->Unit(benchmark::kMillisecond)->MinTime(0.5);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-28s %12s %12s %8s  %s\n", "workload", "script (ms)", "lua5.4 (ms)", "ratio", "checksums");
    bool allOk = true;
    for (const Workload& w : kWorkloads) {
        const auto it = g_scriptSeconds.find(w.name);
        if (it == g_scriptSeconds.end()) continue; // filtered out or failed
        const double sq = it->second;
        long long luaSum = 0;
        const int reps = std::max(1, static_cast<int>(0.5 / std::max(sq, 1e-3)));
        const double lua = timeLua(w, reps, luaSum);
        const long long sqSum = g_scriptChecksums[w.name];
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
