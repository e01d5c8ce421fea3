// Engine services: preference reads (no heap allocation), text table loading (within one 17 ms
// update), and sealing / opening a savegame in memory (each within a quarter of an update).

#include "AllocationCounter.h"

#include <services/EngineSettings.h>
#include <services/Locator.h>
#include <services/Preferences.h>
#include <services/SavegameManager.h>
#include <services/TextDatabase.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void reportAllocations(benchmark::State& state, const brelk::bench::AllocationCount& count)
{
    const auto allocations = static_cast<double>(count.allocations());
    state.counters["allocations/read"] = allocations / static_cast<double>(state.iterations());
    if (allocations != 0)
        state.SkipWithError("a preference read allocated");
}

bk::Preferences& preferences()
{
    static bk::Preferences instance = [] {
        bk::Preferences p;
        p.setUserPreference(bk::PreferenceNames::RetroVerbs, true);
        p.setUserPreference(bk::PreferenceNames::UiBackingAlpha, 0.5f);
        p.setUserPreference(std::string("counter"), 12);
        p.setUserPreference(bk::PreferenceNames::Language, std::string("en"));
        for (int i = 0; i < 30; ++i)
            p.setUserPreference("key" + std::to_string(i), i);
        return p;
    }();
    return instance;
}

void BM_PreferenceReadBool(benchmark::State& state)
{
    const auto& p = preferences();
    const brelk::bench::AllocationCount count;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(p.getUserPreference(bk::PreferenceNames::RetroVerbs, false));
        benchmark::DoNotOptimize(p.getUserPreference(bk::PreferenceNames::HudSentence, false)); // absent
    }
    reportAllocations(state, count);
}
BENCHMARK(BM_PreferenceReadBool);

void BM_PreferenceReadInt(benchmark::State& state)
{
    const auto& p = preferences();
    const std::string key = "counter";
    const brelk::bench::AllocationCount count;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.getUserPreference(key, 0));
    reportAllocations(state, count);
}
BENCHMARK(BM_PreferenceReadInt);

void BM_PreferenceReadFloat(benchmark::State& state)
{
    const auto& p = preferences();
    const brelk::bench::AllocationCount count;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(p.getUserPreference(bk::PreferenceNames::UiBackingAlpha, 0.33f));
        benchmark::DoNotOptimize(p.getTempPreference(bk::TempPreferenceNames::ShowHotspot, false));
    }
    reportAllocations(state, count);
}
BENCHMARK(BM_PreferenceReadFloat);

/// A 30000-line table of the game's shape: id, tab, a sentence, with a few headers and non-ASCII texts.
std::vector<char> generatedTable()
{
    std::string text = "id\ttext\n";
    for (int i = 0; i < 30000; ++i)
    {
        text += std::to_string(10000 + i);
        text += '\t';
        text += (i % 7 == 0) ? "Caf\xc3\xa9 au lait, s'il vous pla\xc3\xaet, number " : "You can't pick that up, it is ";
        text += std::to_string(i);
        text += (i % 11 == 0) ? " \\\"quoted\\\".\n" : ".\n";
    }
    return std::vector<char>(text.begin(), text.end());
}

void BM_TextTableRead(benchmark::State& state)
{
    const std::vector<char> table = generatedTable();
    bk::TextDatabase texts;
    for (auto _ : state)
    {
        texts.read(table, "MarrowfenText_en.tsv");
        benchmark::DoNotOptimize(texts.getTexts().size());
    }
    state.counters["entries"] = static_cast<double>(texts.getTexts().size());
}
BENCHMARK(BM_TextTableRead)->Unit(benchmark::kMillisecond);

/// The same table loaded as a loose file through the engine settings.
void BM_TextTableLoad(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / ("brelk-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        const std::vector<char> table = generatedTable();
        std::ofstream(folder / "MarrowfenText_en.tsv", std::ios::binary)
            .write(table.data(), static_cast<std::streamsize>(table.size()));
        bk::Locator<bk::EngineSettings>::set(std::make_shared<bk::EngineSettings>());
        bk::TextDatabase texts;
        for (auto _ : state)
            benchmark::DoNotOptimize(texts.load("MarrowfenText_en.tsv"));
        bk::Locator<bk::EngineSettings>::reset();
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TextTableLoad)->Unit(benchmark::kMillisecond);

/// For comparison: the regular expression the hand-written line matcher replaces, over the same lines.
void BM_TextTableRegexOnly(benchmark::State& state)
{
    const std::vector<char> table = generatedTable();
    std::vector<std::wstring> lines;
    std::string line;
    for (const char c : table)
    {
        if (c == '\n')
        {
            lines.emplace_back(line.begin(), line.end());
            line.clear();
        }
        else
            line += c;
    }
    const std::wregex pattern(L"^(\\d+)\\s+(.*)$", std::regex::ECMAScript);
    for (auto _ : state)
    {
        int matched = 0;
        for (const auto& l : lines)
        {
            std::wsmatch match;
            matched += std::regex_search(l, match, pattern) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_TextTableRegexOnly)->Unit(benchmark::kMillisecond);

/// A savegame tree of a plausible size: a few hundred objects with their states and positions.
bkf::QZPackValue savegameTree()
{
    bkf::QZPackValue tree;
    tree["savetime"] = 1700000000;
    tree["gameTime"] = 3600.5;
    tree["currentRoom"] = "Hall";
    bkf::QZPackValue objects;
    for (int i = 0; i < 400; ++i)
    {
        bkf::QZPackValue object;
        object["_state"] = i % 4;
        object["_pos"] = "{" + std::to_string(i) + "," + std::to_string(i * 2) + "}";
        object["_touchable"] = i % 2;
        object["name"] = "object number " + std::to_string(i);
        objects["object" + std::to_string(i)] = object;
    }
    tree["objects"] = objects;
    return tree;
}

void BM_SavegameSeal(benchmark::State& state)
{
    const bkf::QZPackValue tree = savegameTree();
    const auto key = bk::EngineSettings::defaultSavegameKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(bk::SavegameManager::sealGame(tree, key));
}
BENCHMARK(BM_SavegameSeal)->Unit(benchmark::kMillisecond);

void BM_SavegameOpen(benchmark::State& state)
{
    const auto key = bk::EngineSettings::defaultSavegameKey();
    const std::vector<char> sealed = *bk::SavegameManager::sealGame(savegameTree(), key);
    for (auto _ : state)
        benchmark::DoNotOptimize(bk::SavegameManager::openGame(sealed, key, "bench.save"));
}
BENCHMARK(BM_SavegameOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
