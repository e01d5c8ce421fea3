#pragma once

#include "services/BTEACrypto.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

/// The layout of the engine's enciphered files ("save.dat" and the savegames): the payload, its
/// checksum, a timestamp and 1 to 8 padding bytes of the padding count minus one, enciphered whole with
/// XXTEA under the key of the kind of file.
class SealedFile
{
public:
    /// The smallest sealed file (an empty payload).
    static constexpr std::size_t MinimumSize = 16;
    /// Files larger than this are not read.
    static constexpr std::size_t MaximumSize = 16u * 1024u * 1024u;
    /// The checksum's initial value, shared by both kinds of file.
    static constexpr std::uint32_t HashInitialValue = 0x2E1F57A3u;

    /// The initial value plus every byte as an unsigned 8-bit number, wrapping at 32 bits.
    [[nodiscard]] static std::uint32_t computeHash(const char* bytes, std::size_t length);

    /// The padding count p for a payload of `length` bytes: 8 - ((length + 9) & 7), from 1 to 8.
    [[nodiscard]] static std::size_t padding(std::size_t length) { return 8 - ((length + 9) & 7); }

    /// The sealed bytes of a payload: payload, checksum, timestamp, p + 1 bytes of value p; enciphered.
    [[nodiscard]] static std::vector<char> seal(std::string_view payload, std::uint32_t timestamp,
                                                const CipherKey& key);

    /// Deciphers the first size / 4 words in place (nothing for fewer than two words).
    static void decipher(std::vector<char>& bytes, const CipherKey& key);

    /// A little-endian 32-bit number at `offset`.
    [[nodiscard]] static std::uint32_t readUInt32(const std::vector<char>& bytes, std::size_t offset);

    /// Reads a whole file of at most MaximumSize bytes; false with a reason when it cannot.
    static bool readFile(const std::filesystem::path& path, std::vector<char>& bytes, std::string& reason);
};

} // namespace bk
