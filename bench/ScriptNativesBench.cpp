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

/// Both loops in every iteration, alternating, so that the machine's load hits both alike; the counter
/// "ratio" is the adapter's time over the bare native's.
void BM_IsStringAdapterOverBare(benchmark::State& state)
{
    auto& s = scripts();
    const HSQOBJECT adapted = s.compile(loop("is_string"));
    const HSQOBJECT bare = s.compile(loop("bare_is_string"));
    using Clock = std::chrono::steady_clock;
    Clock::duration adaptedTime{};
    Clock::duration bareTime{};
    for (auto _ : state)
    {
        const auto start = Clock::now();
        Scripts::call(adapted);
        const auto middle = Clock::now();
        Scripts::call(bare);
        const auto end = Clock::now();
        adaptedTime += middle - start;
        bareTime += end - middle;
    }
    state.counters["ratio"] = static_cast<double>(adaptedTime.count()) / static_cast<double>(bareTime.count());
    state.counters["adapter_ns_per_call"] =
        std::chrono::duration<double, std::nano>(adaptedTime).count() / (1e5 * static_cast<double>(state.iterations()));
    state.counters["bare_ns_per_call"] =
        std::chrono::duration<double, std::nano>(bareTime).count() / (1e5 * static_cast<double>(state.iterations()));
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

void stringNative(benchmark::State& state, const char* call)
{
    auto& s = scripts();
    const auto size = static_cast<std::size_t>(state.range(0));
    Scripts::setGlobal("g_text", makeText(size));
    const HSQOBJECT closure = s.compile(std::string("return ") + call);
    for (auto _ : state)
        Scripts::call(closure);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// Compare the bytes per second of the 64 KiB and the 1 MiB runs of each.
void BM_StrReplace(benchmark::State& state) { stringNative(state, "strreplace(g_text, \"a\", \"the\")"); }
void BM_StrSplit(benchmark::State& state) { stringNative(state, "strsplit(g_text, \",\")"); }
void BM_StrLines(benchmark::State& state) { stringNative(state, "strlines(g_text)"); }
void BM_StrCrc(benchmark::State& state) { stringNative(state, "strcrc(g_text)"); }
BENCHMARK(BM_StrReplace)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrSplit)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrLines)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrCrc)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
