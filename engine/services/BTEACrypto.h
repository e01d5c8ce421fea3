#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bk {

/// A 128-bit cipher key as four words, read little-endian from its 16 bytes.
using CipherKey = std::array<std::uint32_t, 4>;

/// The XXTEA block cipher (Corrected Block TEA) over whole 32-bit words.
class BTEACrypto
{
public:
    /// n > 1 enciphers n words in place, n < -1 deciphers -n words; -1, 0 and 1 do nothing.
    static void btea(std::uint32_t* words, int n, const CipherKey& key);
    static void encrypt(std::uint32_t* words, int count, const CipherKey& key) { btea(words, count, key); }
    static void decrypt(std::uint32_t* words, int count, const CipherKey& key) { btea(words, -count, key); }

    /// The key of 16 bytes given as 32 hexadecimal digits (byte order); false when the text is not.
    static bool parseKey(std::string_view hex, CipherKey& key);
    /// The key of 16 bytes.
    static CipherKey keyFromBytes(const std::uint8_t* bytes);
};

} // namespace bk
