// Runs the same small algorithms in the script runtime (as Google Benchmarks) and in the Lua 5.4
// interpreter (lua5.4, timed inside one process per workload) and prints the time ratio of each:
// script time / Lua time, below 1 when the script runtime is faster. Both sides are timed in CPU
// time. Benchmark flags such as
// --benchmark_filter apply to the script side; the Lua side runs for the workloads that ran.
//
// With --instructions it counts instead, under valgrind's callgrind, the instructions one run() of
// each workload executes on both sides (a figure that does not depend on the machine's load) and
// prints their ratio. --instructions=N counts workload N only (numbered from 0 as listed).
#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // A second Lua twin compared with the same script run (null: none), and its row's name.
    const char* luaAltName = nullptr;
    const char* luaAlt = nullptr;
};

const Workload kWorkloads[] = {
    {"recursive calls (fib 27)",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function run() { return fib(27); }\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function run() return fib(27) end\n",
     // the script looks fib up in the root table at every call, as this twin does in its globals
     "recursive calls, Lua global",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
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
double timeLua(const char* lua, int reps, long long& checksum)
{
    char path[] = "/tmp/brelk-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    {
        std::ofstream out(path);
        out << lua << "\nlocal result = run()\nlocal t0 = os.clock()\nfor r = 1, " << reps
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

// ---- instruction counts under callgrind ----

// One run() of a loaded workload, in a function of its own that callgrind's --toggle-collect names.
extern "C" __attribute__((noinline)) bool brelk_bench_run_once(ScriptRunner* runner, long long* checksum)
{
    return runner->call(*checksum);
}

// The internal --run-once=N mode: loads workload N and runs it once (under callgrind).
int runOnce(int index)
{
    ScriptRunner runner(kWorkloads[index]);
    long long checksum = 0;
    if (!runner.ok() || !brelk_bench_run_once(&runner, &checksum)) return 1;
    std::printf("%lld\n", checksum);
    return 0;
}

// The instructions callgrind counted for a command (with its own options in front), or -1.
long long callgrindCount(const std::string& options, const std::string& command)
{
    const std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + options + " " + command +
                            " 2>&1 >/dev/null";
    long long count = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            const char* at = std::strstr(line, "Collected :");
            if (at) count = std::atoll(at + std::strlen("Collected :"));
        }
        pclose(p);
    }
    return count;
}

// A temporary file holding text; removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& text)
    {
        char path[] = "/tmp/brelk-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        path_ = path;
        std::ofstream(path_) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The instructions of one run() inside lua5.4: a chunk that calls it once less one that does not.
long long luaInstructions(const char* lua)
{
    const TempFile withRun(std::string(lua) + "\nrun()\n");
    const TempFile withoutRun(std::string(lua) + "\n");
    const long long a = callgrindCount("", "lua5.4 " + withRun.path());
    const long long b = callgrindCount("", "lua5.4 " + withoutRun.path());
    return (a < 0 || b < 0) ? -1 : a - b;
}

// Prints, per workload, the instructions of one run() of the script and of its Lua twin(s).
int countInstructions(const std::string& self, int only)
{
    std::printf("%-28s %16s %16s %8s\n", "workload", "script (Ir)", "lua5.4 (Ir)", "ratio");
    const int count = static_cast<int>(sizeof kWorkloads / sizeof kWorkloads[0]);
    for (int i = 0; i < count; ++i) {
        if (only >= 0 && i != only) continue;
        const Workload& w = kWorkloads[i];
        const long long sq = callgrindCount("--toggle-collect=brelk_bench_run_once",
                                            self + " --run-once=" + std::to_string(i));
        for (int twin = 0; twin < 2; ++twin) {
            const char* lua = twin == 0 ? w.lua : w.luaAlt;
            if (!lua) continue;
            const long long lu = luaInstructions(lua);
            std::printf("%-28s %16lld %16lld %8.2f\n", twin == 0 ? w.name : w.luaAltName, sq, lu,
                        (sq > 0 && lu > 0) ? static_cast<double>(sq) / static_cast<double>(lu) : 0.0);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Keeps each script benchmark's mean time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                // CPU time, as os.clock gives on the Lua side: a loaded machine's waits count on neither
                g_scriptSeconds[run.run_name.function_name] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--run-once=", 0) == 0) return runOnce(std::atoi(arg.c_str() + 11));
        if (arg == "--instructions" || arg.rfind("--instructions=", 0) == 0) {
            char self[4096] = {};
            if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 1;
            return countInstructions(self, arg.size() > 15 ? std::atoi(arg.c_str() + 15) : -1);
        }
    }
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
        const int reps = std::max(1, static_cast<int>(0.5 / std::max(sq, 1e-3)));
        const long long sqSum = g_scriptChecksums[w.name];
        for (int twin = 0; twin < 2; ++twin) {
            const char* lua = twin == 0 ? w.lua : w.luaAlt;
            if (!lua) continue;
            const char* name = twin == 0 ? w.name : w.luaAltName;
            long long luaSum = 0;
            const double luaTime = timeLua(lua, reps, luaSum);
            if (luaTime <= 0) {
                std::printf("%-28s %12.2f %12s\n", name, sq * 1000, "no lua5.4");
                continue;
            }
            std::printf("%-28s %12.2f %12.2f %8.2f  %lld %s %lld\n", name, sq * 1000, luaTime * 1000, sq / luaTime,
                        sqSum, sqSum == luaSum ? "==" : "!=", luaSum);
            if (sqSum != luaSum) allOk = false;
        }
    }
    return allOk ? 0 : 1;
}
