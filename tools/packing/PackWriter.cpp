/*
 * Builds a .qzpack. The file starts with an 8-byte header of two little-endian 32-bit integers:
 * the directory's offset and its size. Next comes each entry's bytes, scrambled one by one, and
 * then the directory, a binary hash giving every entry's filename, offset and size, scrambled the
 * same way. directory computes offsets from 8 in the order entries were added, matching the order
 * in which buildWithDirectoryBytes concatenates them. writeFile writes through a .tmp file and a
 * rename.
 */
#include "packing/PackWriter.h"

#include <bkf/QZPackHashWriter.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace brelk::packing {

namespace {

// Little-endian on any host: 264 (0x108) gives the bytes 08 01 00 00.
void appendInt32(std::string& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Offsets and sizes are stored as 32-bit ints, so every entry and the directory must end by this
// limit.
constexpr std::int64_t MaxOffset = std::numeric_limits<std::int32_t>::max();

} // namespace

void scramble(char* buffer, std::size_t size, int method, const bkf::QZPackKey& key)
{
    if (size == 0)
        return;
    auto* b = reinterpret_cast<std::uint8_t*>(buffer);
    // For methods 1 to 3, bytes 5 and 6, 21 and 22, and so on every 16 bytes are first masked with
    // pairMask. Bytes 0 to 4 and buffers of 5 bytes or fewer are never masked.
    if (method >= 1 && method <= 3 && size > 5)
    {
        for (std::size_t j = 5; j < size; j += 16)
        {
            b[j] ^= key.pairMask;
            if (j + 1 < size)
                b[j + 1] ^= key.pairMask;
        }
    }
    // prev carries the running XOR of all input bytes so far, seeded with the low byte of size.
    // The same bytes therefore scramble differently at other lengths: a 300-byte buffer seeds with
    // 44.
    std::uint8_t prev = static_cast<std::uint8_t>(b[0] ^ static_cast<std::uint8_t>(size));
    b[0] = static_cast<std::uint8_t>(b[0] ^ key.chainMask ^ static_cast<std::uint8_t>(size));
    // Method 2 uses step2 and every other method uses step.
    const std::uint8_t step = method == 2 ? key.step2 : key.step;
    std::uint8_t running = step;
    for (std::size_t i = 1; i < size; ++i)
    {
        const auto x = static_cast<std::uint8_t>(b[i] ^ prev);
        // Each output byte is that running XOR mixed with a counter that grows by step per byte
        // (wrapping at 256) and a table byte chosen by position modulo 16.
        b[i] = static_cast<std::uint8_t>(x ^ running ^ key.table[i % 16]);
        prev = x;
        running = static_cast<std::uint8_t>(running + step);
    }
}

std::string scrambled(std::string bytes, int method, const bkf::QZPackKey& key)
{
    scramble(bytes.data(), bytes.size(), method, key);
    return bytes;
}

std::string hashBytes(const bkf::QZPackValue& value)
{
    std::stringstream dictionary;
    bkf::QZPackHashWriter::write(value, dictionary);
    return dictionary.str();
}

PackWriter::PackWriter(int method, bkf::QZPackKey key) : m_method(method), m_key(key)
{
    if (method != 2 && method != 3)
        throw std::invalid_argument("PackWriter writes variants 2 and 3 only");
}

PackWriter& PackWriter::add(std::string name, std::string bytes)
{
    // Entries keep their order of addition, and duplicate names are not checked here.
    m_entries.emplace_back(std::move(name), std::move(bytes));
    return *this;
}

PackWriter& PackWriter::addHash(std::string name, const bkf::QZPackValue& value)
{
    return add(std::move(name), hashBytes(value));
}

bkf::QZPackValue PackWriter::directory() const
{
    bkf::QZPackValue files(bkf::detail::QZPackValueType::Array);
    // The first entry starts right after the 8-byte header. Entries of 10 and 20 bytes get offsets
    // 8 and 18, and the directory then starts at 38.
    std::int64_t offset = 8;
    for (const auto& [name, bytes] : m_entries)
    {
        const auto size = static_cast<std::int64_t>(bytes.size());
        // The test subtracts instead of adding, so offset + size is never formed beyond the limit.
        if (size > MaxOffset || offset > MaxOffset - size)
            throw std::length_error("pack too large: entry '" + name + "' ends past 2 GiB");
        bkf::QZPackValue file;
        file["filename"] = name;
        file["offset"] = static_cast<int>(offset);
        file["size"] = static_cast<int>(size);
        files.push_back(std::move(file));
        offset += size;
    }
    bkf::QZPackValue root;
    root["files"] = std::move(files);
    return root;
}

std::string PackWriter::build() const
{
    return build(directory());
}

std::string PackWriter::build(const bkf::QZPackValue& directory) const
{
    return buildWithDirectoryBytes(hashBytes(directory));
}

std::string PackWriter::buildWithDirectoryBytes(std::string directoryBytes) const
{
    std::string body;
    for (const auto& entry : m_entries)
        body += scrambled(entry.second, m_method, m_key);
    // The directory uses the same method and key as the entries. Each piece is scrambled from its
    // own start, so the chain restarts for every entry.
    scramble(directoryBytes.data(), directoryBytes.size(), m_method, m_key);
    const auto directoryOffset = static_cast<std::int64_t>(8 + body.size());
    if (directoryOffset > MaxOffset || static_cast<std::int64_t>(directoryBytes.size()) > MaxOffset)
        throw std::length_error("pack too large: the directory lies past 2 GiB");
    std::string out;
    appendInt32(out, static_cast<std::int32_t>(directoryOffset));
    appendInt32(out, static_cast<std::int32_t>(directoryBytes.size()));
    return out + body + directoryBytes;
}

void PackWriter::write(const std::filesystem::path& path) const
{
    writeFile(path, build());
}

void PackWriter::writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary file sits beside the target, for example game.qzpack.tmp, so the rename stays
    // within one folder.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the state check means a failed write of buffered bytes shows up as an
        // error here and not only when the stream is destroyed.
        out.flush();
        if (!out)
        {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    std::error_code error;
    // Only a completely written file is renamed onto the target path. When writing or renaming
    // fails, the temporary file is removed and an error is thrown.
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
    }
}

} // namespace brelk::packing
