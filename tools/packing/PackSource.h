#pragma once

// What brelk-pack stores for each source file: game scripts ".nut" become scrambled ".bnut" entries,
// JSON-dialect sources of binary dictionaries ("<entry>.jdict") become the binary dictionary "<entry>"
// (room descriptions ".klemp", costumes), every other file is stored as it is.

#include <bkf/QZPack.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brelk::packing {

/// One file to pack: its entry name in the pack and the bytes stored under it.
struct PackEntry
{
    std::string name;
    std::string bytes;
};

class PackSource
{
public:
    /// Scrambles a script's bytes in place; the second argument is the script's length.
    using ScriptScrambler = std::function<void(char*, std::size_t)>;

    explicit PackSource(ScriptScrambler scrambler) : m_scrambler(std::move(scrambler)) {}

    /// The entry name a source file is stored under: in a script name (ending in ".nut") every ".nut"
    /// becomes ".bnut", as the engine looks scripts up; a final ".jdict" is dropped.
    static std::string entryName(const std::string& fileName);

    /// The entry for one source file. Throws std::runtime_error naming the file when it cannot be read
    /// or when a ".jdict" source does not hold a hash.
    PackEntry convert(const std::filesystem::path& file) const;

    /// The entries for every regular file under the sources (folders walked recursively, in name order;
    /// hidden files and folders are left out). Throws std::runtime_error when two files give the same
    /// entry name (pack names ignore letter case) or a source is missing.
    std::vector<PackEntry> collect(const std::vector<std::filesystem::path>& sources) const;

private:
    ScriptScrambler m_scrambler;
};

} // namespace brelk::packing
