#pragma once

// Builds ".qzpack" archives for tests and benchmarks: the entries' bytes follow an 8-byte header, the
// directory (a binary dictionary listing every entry under "files") comes last, and the directory and each
// entry are scrambled with the exact inverse of the pack reader's descrambler.

#include <bkf/QZPack.h>
#include <bkf/QZPackHashWriter.h>
#include <bkf/QZPackValue.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

/// Scrambles `size` bytes in place so that bkf::QZPack::decode with the same variant and key restores them.
inline void scramble(char* buffer, std::size_t size, int method, const bkf::QZPackKey& key)
{
    if (size == 0)
        return;
    auto* b = reinterpret_cast<std::uint8_t*>(buffer);
    if (method >= 1 && method <= 3 && size > 5)
    {
        for (std::size_t j = 5; j < size; j += 16)
        {
            b[j] ^= key.pairMask;
            if (j + 1 < size)
                b[j + 1] ^= key.pairMask;
        }
    }
    std::uint8_t prev = static_cast<std::uint8_t>(b[0] ^ static_cast<std::uint8_t>(size));
    b[0] = static_cast<std::uint8_t>(b[0] ^ key.chainMask ^ static_cast<std::uint8_t>(size));
    const std::uint8_t step = method == 2 ? key.step2 : key.step;
    std::uint8_t running = step;
    for (std::size_t i = 1; i < size; ++i)
    {
        const auto x = static_cast<std::uint8_t>(b[i] ^ prev);
        b[i] = static_cast<std::uint8_t>(x ^ running ^ key.table[i % 16]);
        prev = x;
        running = static_cast<std::uint8_t>(running + step);
    }
}

inline std::string scrambled(std::string bytes, int method, const bkf::QZPackKey& key)
{
    scramble(bytes.data(), bytes.size(), method, key);
    return bytes;
}

class PackWriter
{
public:
    /// Only variants 2 and 3 can be written: the reader tries 3 first, and variants 0 and 1 scramble the
    /// first bytes alike, so a pack of variant 0 or 1 would be read as variant 3.
    explicit PackWriter(int method = 3, bkf::QZPackKey key = bkf::QZPackKey()) : m_method(method), m_key(key)
    {
        if (method != 2 && method != 3)
            throw std::invalid_argument("PackWriter writes variants 2 and 3 only");
    }

    PackWriter& add(std::string name, std::string bytes)
    {
        m_entries.emplace_back(std::move(name), std::move(bytes));
        return *this;
    }

    /// Adds an entry holding a value tree written as a binary dictionary (room descriptions, costumes, ...).
    PackWriter& addHash(std::string name, const bkf::QZPackValue& value)
    {
        std::stringstream dictionary;
        bkf::QZPackHashWriter::write(value, dictionary);
        return add(std::move(name), dictionary.str());
    }

    /// The directory listing every entry with the offset and size it gets in the archive.
    bkf::QZPackValue directory() const
    {
        bkf::QZPackValue files(bkf::detail::QZPackValueType::Array);
        std::int64_t offset = 8;
        for (const auto& [name, bytes] : m_entries)
        {
            bkf::QZPackValue file;
            file["filename"] = name;
            file["offset"] = static_cast<int>(offset);
            file["size"] = static_cast<int>(bytes.size());
            files.push_back(std::move(file));
            offset += static_cast<std::int64_t>(bytes.size());
        }
        bkf::QZPackValue root;
        root["files"] = std::move(files);
        return root;
    }

    /// The archive's bytes, with the standard directory or a given one.
    std::string build() const { return build(directory()); }
    std::string build(const bkf::QZPackValue& directory) const
    {
        std::stringstream dictionary;
        bkf::QZPackHashWriter::write(directory, dictionary);
        return buildWithDirectoryBytes(dictionary.str());
    }

    /// The archive with raw (unscrambled) directory bytes, for damaged directories.
    std::string buildWithDirectoryBytes(std::string directoryBytes) const
    {
        std::string body;
        for (const auto& [name, bytes] : m_entries)
            body += scrambled(bytes, m_method, m_key);
        scramble(directoryBytes.data(), directoryBytes.size(), m_method, m_key);
        std::string out;
        appendInt32(out, static_cast<std::int32_t>(8 + body.size()));
        appendInt32(out, static_cast<std::int32_t>(directoryBytes.size()));
        return out + body + directoryBytes;
    }

    void write(const std::filesystem::path& path) const { writeFile(path, build()); }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }

private:
    static void appendInt32(std::string& out, std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }

    int m_method;
    bkf::QZPackKey m_key;
    std::vector<std::pair<std::string, std::string>> m_entries;
};

} // namespace brelk::testing
