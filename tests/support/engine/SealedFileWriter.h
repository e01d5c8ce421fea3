#pragma once

#include <services/BTEACrypto.h>

#include <cstdint>
#include <optional>
#include <string>

namespace brelk::testing {

/// Writes sealed files ("save.dat", savegames) byte by byte, with any checksum, timestamp and padding.
struct SealedFileWriter
{
    explicit SealedFileWriter(const bk::CipherKey& cipherKey) : key(cipherKey) {}
    SealedFileWriter& withChecksum(std::uint32_t value)
    {
        checksum = value;
        return *this;
    }
    SealedFileWriter& withTimestamp(std::uint32_t value)
    {
        timestamp = value;
        return *this;
    }
    SealedFileWriter& withPadding(int value)
    {
        padding = value;
        return *this;
    }

    bk::CipherKey key;
    /// The checksum written; by default the true one (the initial value plus every payload byte).
    std::optional<std::uint32_t> checksum;
    std::uint32_t timestamp{0};
    /// The padding count p (p + 1 bytes of value p are written); by default 8 - ((L + 9) & 7).
    std::optional<int> padding;

    /// The plain (not enciphered) bytes of the payload's sealed file.
    [[nodiscard]] std::string plain(const std::string& payload) const;
    /// The enciphered bytes.
    [[nodiscard]] std::string build(const std::string& payload) const;
};

/// Enciphers / deciphers the first size / 4 words of the bytes in place.
void encipherWords(std::string& bytes, const bk::CipherKey& key);
void decipherWords(std::string& bytes, const bk::CipherKey& key);

} // namespace brelk::testing
