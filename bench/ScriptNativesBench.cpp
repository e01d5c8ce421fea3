// Script natives: the cost of the one native adapter (a script loop calling is_string through it,
// against the same loop over the bare native registered without it: at most 1.25 times), and the
// string natives on texts of 64 KiB and 1 MiB (time per byte grows at most 1.3 times: nothing is
// quadratic).

#include <scripting/GeneralPack.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <scripting/SystemPack.h>
#include <services/Locator.h>
#include <services/RandomNumberGenerator.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

/// The script engine with the general and system packs, and `bare_is_string`: the native of is_string
/// registered straight as a native closure, without the adapter.
class Scripts
{
public:
    Scripts()
    {
        bk::Locator<bk::RandomNumberGenerator>::set(std::make_shared<bk::RandomNumberGenerator>());
        m_engine = std::make_unique<bk::ScriptEngine>();
        m_engine->registerPack<bk::GeneralPack>();
        m_engine->registerPack<bk::SystemPack>();
        const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        sq_pushroottable(v);
        sq_pushstring(v, "bare_is_string", -1);
        sq_newclosure(v, &bk::SystemPack::is_string, 0);
        sq_newslot(v, -3, SQFalse);
        sq_poptop(v);
    }

    /// Compiles a function body once; the result stays referenced.
    HSQOBJECT compile(const std::string& body)
    {
        const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        bk::ScriptStackGuard guard(v);
        if (SQ_FAILED(sq_compilebuffer(v, body.c_str(), static_cast<SQInteger>(body.size()), "bench", SQTrue)))
            throw std::runtime_error("does not compile: " + body);
        HSQOBJECT closure;
        sq_getstackobj(v, -1, &closure);
        sq_addref(v, &closure);
        return closure;
    }

    /// Calls a compiled body with the root table as `this`.
    static void call(HSQOBJECT closure)
    {
        const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        bk::ScriptStackGuard guard(v);
        sq_pushobject(v, closure);
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
            throw std::runtime_error("script failed");
    }

    static void setGlobal(const char* name, const std::string& text)
    {
        const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        bk::ScriptStackGuard guard(v);
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
        sq_newslot(v, -3, SQFalse);
    }

private:
    std::unique_ptr<bk::ScriptEngine> m_engine;
};

Scripts& scripts()
{
    static Scripts instance;
    return instance;
}

std::string loop(const char* native)
{
    return std::string("local s = \"text\"; local n = 0; for (local i = 0; i < 100000; ++i) if (") + native +
           "(s)) ++n; return n";
}

/// The CPU time of this thread: the machine's other load does not count.
std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// Both loops in every iteration, alternating, so that anything else slowing the machine hits both
/// alike; the counter "ratio" is the adapter's CPU time over the bare native's (goal: at most 1.25).
void BM_IsStringAdapterOverBare(benchmark::State& state)
{
    auto& s = scripts();
    const HSQOBJECT adapted = s.compile(loop("is_string"));
    const HSQOBJECT bare = s.compile(loop("bare_is_string"));
    std::chrono::nanoseconds adaptedTime{};
    std::chrono::nanoseconds bareTime{};
    for (auto _ : state)
    {
        const auto start = threadTime();
        Scripts::call(adapted);
        const auto middle = threadTime();
        Scripts::call(bare);
        const auto end = threadTime();
        adaptedTime += middle - start;
        bareTime += end - middle;
    }
    const double calls = 1e5 * static_cast<double>(state.iterations());
    state.counters["ratio"] = static_cast<double>(adaptedTime.count()) / static_cast<double>(bareTime.count());
    state.counters["adapter_ns_per_call"] = static_cast<double>(adaptedTime.count()) / calls;
    state.counters["bare_ns_per_call"] = static_cast<double>(bareTime.count()) / calls;
}
BENCHMARK(BM_IsStringAdapterOverBare)->Unit(benchmark::kMillisecond);

/// A text of `size` bytes: short lines of words with a comma and an "a" every few bytes, so that the
/// natives find many hits.
std::string makeText(std::size_t size)
{
    static const std::string line = "a word, another, and a third one\n";
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    text.append(size - text.size(), 'x');
    return text;
}

constexpr std::size_t SmallText = 64 << 10;
constexpr std::size_t LargeText = 1 << 20;

/// Every iteration runs the native 16 times on a 64 KiB text and once on a 1 MiB text (the same number
/// of bytes); the counter "growth" is the time per byte on the large text over that on the small one
/// (goal: at most 1.3), measured in this thread's CPU time.
void stringGrowth(benchmark::State& state, const std::string& call)
{
    auto& s = scripts();
    Scripts::setGlobal("g_small", makeText(SmallText));
    Scripts::setGlobal("g_large", makeText(LargeText));
    const auto withText = [&](const std::string& name) {
        std::string code = "return " + call;
        code.replace(code.find('@'), 1, name);
        return code;
    };
    const HSQOBJECT small = s.compile(withText("g_small"));
    const HSQOBJECT large = s.compile(withText("g_large"));
    std::chrono::nanoseconds smallTime{};
    std::chrono::nanoseconds largeTime{};
    for (auto _ : state)
    {
        const auto start = threadTime();
        for (std::size_t i = 0; i < LargeText / SmallText; ++i)
            Scripts::call(small);
        const auto middle = threadTime();
        Scripts::call(large);
        const auto end = threadTime();
        smallTime += middle - start;
        largeTime += end - middle;
    }
    const double bytes = static_cast<double>(LargeText) * static_cast<double>(state.iterations());
    state.counters["growth"] = static_cast<double>(largeTime.count()) / static_cast<double>(smallTime.count());
    state.counters["small_ns_per_byte"] = static_cast<double>(smallTime.count()) / bytes;
    state.counters["large_ns_per_byte"] = static_cast<double>(largeTime.count()) / bytes;
}

// "@" stands for the text.
void BM_StrReplace(benchmark::State& state) { stringGrowth(state, "strreplace(@, \"a\", \"the\")"); }
void BM_StrSplit(benchmark::State& state) { stringGrowth(state, "strsplit(@, \",\")"); }
void BM_StrLines(benchmark::State& state) { stringGrowth(state, "strlines(@)"); }
void BM_StrCrc(benchmark::State& state) { stringGrowth(state, "strcrc(@)"); }
BENCHMARK(BM_StrReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrCrc)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The C library returns freed megabytes to the system after every call and takes them back with
    // page faults on the next one (in a virtual machine these cost more than the natives' own work on
    // 1 MiB). That is the allocator's per-call cost, the same for any linear algorithm, and not what the
    // growth goal is about: the benchmark keeps freed memory in the process.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
