#pragma once

#include <bkf/QZPackValue.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace bkf {

/// The parameters of the reversible byte scramble of pack archives. The real values come from the
/// engine's settings; the defaults are only a stand-in. These are a key: never write them to a log.
struct QZPackKey
{
    std::array<std::uint8_t, 16> table{0x3A, 0xC5, 0x5E, 0x17, 0x92, 0x6B, 0xF0, 0x28,
                                       0xD4, 0x0F, 0xA9, 0x71, 0x4C, 0xE3, 0x86, 0x1D};
    std::uint8_t chainMask{0xB7};
    std::uint8_t step{0x6D};
    std::uint8_t step2{0x9B};
    std::uint8_t pairMask{0x5A};
};

/// Where an entry's bytes are in the archive file.
struct QZPackEntry
{
    std::int32_t offset{0};
    std::int32_t size{0};
};

/// One pack archive: a scrambled directory (a binary dictionary) and scrambled entries, looked up by
/// name without regard to ASCII case.
class QZPack
{
public:
    struct CaseInsensitiveCompare
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using EntryMap = std::map<std::string, QZPackEntry, CaseInsensitiveCompare>;

    QZPack();
    explicit QZPack(const std::filesystem::path& path, const QZPackKey& key = QZPackKey());
    QZPack(const QZPack&) = delete;
    QZPack& operator=(const QZPack&) = delete;
    ~QZPack();

    /// Opens the archive and reads its directory. A file that cannot be opened leaves the pack empty;
    /// a damaged directory throws std::logic_error.
    void open(const std::filesystem::path& path, const QZPackKey& key = QZPackKey());

    bool contains(const std::string& name) const;
    /// The entry's bytes, descrambled, followed by one zero byte; empty when the name is unknown.
    std::vector<char> readEntry(const std::string& name) const;
    /// The entry read as a binary dictionary.
    QZPackValue readHashEntry(const std::string& name) const;
    /// The directory: every entry name (first spelling seen) with its place in the archive.
    const EntryMap& getEntries() const { return m_entries; }

    /// Descrambles `size` bytes in place with the variant that fitted the directory.
    char* decodeUnbreakableXor(char* buffer, std::size_t size) const;

    /// Descrambles `size` bytes in place with a variant (0 to 3) and key.
    static void decode(char* buffer, std::size_t size, int method, const QZPackKey& key);

private:
    void readPack();

    mutable std::ifstream m_input;
    EntryMap m_entries;
    int m_method{0};
    QZPackKey m_key;
    std::int64_t m_length{0};
};

} // namespace bkf
