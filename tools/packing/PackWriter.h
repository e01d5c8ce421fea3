#pragma once

// Builds ".qzpack" archives: the entries' bytes follow an 8-byte header, the directory (a binary dictionary
// listing every entry under "files") comes last, and the directory and each entry are scrambled with the
// exact inverse of the pack reader's descrambler. The packing tool and the tests' fixtures both write
// their packs with it.

#include <bkf/QZPack.h>
#include <bkf/QZPackValue.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace brelk::packing {

/// Scrambles `size` bytes in place so that bkf::QZPack::decode with the same variant and key restores them.
void scramble(char* buffer, std::size_t size, int method, const bkf::QZPackKey& key);

/// A scrambled copy of `bytes`.
std::string scrambled(std::string bytes, int method, const bkf::QZPackKey& key);

/// The bytes of a value tree written as a binary dictionary (room descriptions, costumes, ...).
std::string hashBytes(const bkf::QZPackValue& value);

class PackWriter
{
public:
    /// Only variants 2 and 3 can be written: the reader tries 3 first, and variants 0 and 1 scramble the
    /// first bytes alike, so a pack of variant 0 or 1 would be read as variant 3. Throws
    /// std::invalid_argument for any other variant.
    explicit PackWriter(int method = 3, bkf::QZPackKey key = bkf::QZPackKey());

    /// Adds an entry; entries keep the order in which they were added.
    PackWriter& add(std::string name, std::string bytes);

    /// Adds an entry holding a value tree written as a binary dictionary.
    PackWriter& addHash(std::string name, const bkf::QZPackValue& value);

    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

    /// The directory listing every entry with the offset and size it gets in the archive. Throws
    /// std::length_error when the archive would pass the 2 GiB the format's 32-bit offsets can address.
    bkf::QZPackValue directory() const;

    /// The archive's bytes, with the standard directory or a given one.
    std::string build() const;
    std::string build(const bkf::QZPackValue& directory) const;

    /// The archive with raw (unscrambled) directory bytes, for damaged directories.
    std::string buildWithDirectoryBytes(std::string directoryBytes) const;

    /// Writes the archive to `path` (see writeFile).
    void write(const std::filesystem::path& path) const;

    /// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so that a failed
    /// write never leaves a half-written file. Throws std::runtime_error when the file cannot be written.
    static void writeFile(const std::filesystem::path& path, const std::string& bytes);

private:
    int m_method;
    bkf::QZPackKey m_key;
    std::vector<std::pair<std::string, std::string>> m_entries;
};

} // namespace brelk::packing
