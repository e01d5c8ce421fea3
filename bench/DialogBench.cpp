// Dialogs: parsing time against the size of a dialog (it must grow linearly: no quadratic look-ahead or
// line lookup), and the heap allocations of a player step while it waits (none).

#include "dialogs/DialogPlayer.h"
#include "dialogs/VornParser.h"

#include "AllocationCounter.h"
#include "RecordingDialogScript.h"
#include "VornWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <stdexcept>
#include <string>

namespace {

void parseDialog(benchmark::State& state)
{
    // Each round frees a whole tree; with the default threshold the C library hands the freed top of the
    // heap back to the system after every round of a large dialog and faults it in again in the next,
    // which measures the system's paging instead of the parser.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    const std::string bytes = brelk::testing::VornWriter::generated(static_cast<int>(state.range(0))).bytes();
    const std::vector<char> buffer(bytes.begin(), bytes.end());
    std::size_t labels = 0;
    for (auto _ : state)
    {
        bk::VornTokenReader reader;
        reader.setBuffer("bench.bvorn", buffer);
        auto unit = bk::VornParser(reader).parse();
        labels = unit->labels.size();
        benchmark::DoNotOptimize(unit.get());
    }
    state.counters["labels"] = static_cast<double>(labels);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.SetComplexityN(static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(parseDialog)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void updateWhileWaiting(benchmark::State& state)
{
    brelk::testing::RecordingDialogScript script;
    brelk::testing::DialogFileSet files;
    files.add("bench.bvorn", brelk::testing::VornWriter::generated(50).bytes());
    bk::DialogPlayer player(script, files.files());
    player.start("kestrel", "bench", "label0");
    if (player.getPlayerState() != bk::DialogPlayerState::WaitingForFunction)
        throw std::logic_error("the dialog does not wait");

    brelk::bench::AllocationCount count;
    for (auto _ : state)
        player.update();
    state.counters["allocations/update"] =
        static_cast<double>(count.allocations()) / static_cast<double>(state.iterations());
}
BENCHMARK(updateWhileWaiting);

} // namespace

BENCHMARK_MAIN();
