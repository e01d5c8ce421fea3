// Reading one 64 MiB pack entry (read + descramble) against a plain std::ifstream read of the same bytes.

#include <bkf/QZPack.h>

#include "PackWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 64 << 20 = 67108864 bytes, which is 64 MiB.
constexpr std::size_t EntrySize = 64u << 20;

/// The pack file, written once per run and removed at exit.
struct BenchPack
{
    std::filesystem::path path;
    BenchPack()
    {
        // The process id in the name keeps benchmark runs that happen at the same time from
        // writing the same file.
        path = std::filesystem::temp_directory_path() / ("brelk_bench_" + std::to_string(::getpid()) + ".qzpack");
        std::string bytes(EntrySize, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        brelk::testing::PackWriter writer;
        writer.add("big.bin", std::move(bytes));
        writer.write(path);
    }
    ~BenchPack() { std::filesystem::remove(path); }
};

const BenchPack& benchPack()
{
    // A function-local static: the pack is written when a benchmark first needs it, shared by all
    // of them, and removed by the destructor at program exit.
    static const BenchPack pack;
    return pack;
}

void ReadPackEntry(benchmark::State& state)
{
    // The pack is opened once, and each iteration reads the whole entry into a new vector, so the
    // time covers the allocation, the read and the descramble.
    const bkf::QZPack pack(benchPack().path);
    for (auto _ : state)
    {
        std::vector<char> bytes = pack.readEntry("big.bin");
        benchmark::DoNotOptimize(bytes.data());
    }
    // Iterations times 64 MiB lets the library report throughput, which compares directly with the
    // plain reads.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(EntrySize));
}
BENCHMARK(ReadPackEntry)->Unit(benchmark::kMillisecond);

void PlainIfstreamRead(benchmark::State& state)
{
    std::ifstream input(benchPack().path, std::ios::binary);
    std::vector<char> bytes(EntrySize);
    for (auto _ : state)
    {
        // The previous read can leave eof or fail set, and while those flags are set seekg and
        // read do nothing, so they are cleared first.
        input.clear();
        input.seekg(8);
        input.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(EntrySize));
}
BENCHMARK(PlainIfstreamRead)->Unit(benchmark::kMillisecond);

// The same read into a new vector each time, as an entry reader has to return one.
void PlainIfstreamReadNewVector(benchmark::State& state)
{
    std::ifstream input(benchPack().path, std::ios::binary);
    for (auto _ : state)
    {
        // Building the vector inside the loop adds one 64 MiB allocation and zero-fill to each
        // read, as returning a vector requires.
        std::vector<char> bytes(EntrySize + 1);
        input.clear();
        input.seekg(8);
        input.read(bytes.data(), static_cast<std::streamsize>(EntrySize));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(EntrySize));
}
BENCHMARK(PlainIfstreamReadNewVector)->Unit(benchmark::kMillisecond);

void DescrambleOnly(benchmark::State& state)
{
    // The buffer is decoded in place again and again: its content changes each time but its size
    // does not, so only the decode is timed, with no file access.
    std::vector<char> bytes(EntrySize, 'x');
    for (auto _ : state)
    {
        bkf::QZPack::decode(bytes.data(), bytes.size(), 3, bkf::QZPackKey());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(EntrySize));
}
BENCHMARK(DescrambleOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
