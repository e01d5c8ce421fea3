/*
 * Implements the block cipher on arrays of 32-bit words, and turns 32 hex digits into a four-word
 * key. btea enciphers for a positive count and deciphers for a negative one. Deciphering walks the
 * words in reverse and counts the round sum down, using the same mix term. parseKey decodes the
 * text with parseHexBytes and passes the 16 bytes to keyFromBytes.
 */
#include "services/BTEACrypto.h"

#include "services/HexText.h"

namespace bk {

namespace {

constexpr std::uint32_t Delta = 0x9e3779b9u;

// The update term for one word. It mixes the next word y, the previous word z, the round sum, and
// the key word chosen by the low two bits of p xor e.
inline std::uint32_t mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, unsigned p, unsigned e,
                         const CipherKey& key)
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

} // namespace

void BTEACrypto::btea(std::uint32_t* v, int n, const CipherKey& key)
{
    if (n > 1)
    {
        const auto count = static_cast<unsigned>(n);
        // Larger blocks get fewer passes: 2 words give 6 + 26 = 32 rounds, and 52 words give 7.
        unsigned rounds = 6 + 52 / count;
        std::uint32_t sum = 0;
        // z starts as the last word, so updating the first word sees its neighbour across the
        // wrap.
        std::uint32_t z = v[count - 1];
        do
        {
            sum += Delta;
            const unsigned e = (sum >> 2) & 3;
            unsigned p = 0;
            for (; p < count - 1; ++p)
            {
                const std::uint32_t y = v[p + 1];
                z = v[p] += mix(y, z, sum, p, e, key);
            }
            // The last word's next neighbour wraps to v[0], which this pass has already updated.
            const std::uint32_t y = v[0];
            z = v[count - 1] += mix(y, z, sum, p, e, key);
        } while (--rounds != 0);
    }
    else if (n < -1)
    {
        // n is widened to long long before it is negated, so the most negative int does not
        // overflow.
        const auto count = static_cast<unsigned>(-static_cast<long long>(n));
        unsigned rounds = 6 + 52 / count;
        // Starts from the sum that enciphering ended with (rounds times Delta, wrapping modulo
        // 2^32) and lowers it after each pass.
        std::uint32_t sum = rounds * Delta;
        std::uint32_t y = v[0];
        do
        {
            const unsigned e = (sum >> 2) & 3;
            unsigned p = count - 1;
            for (; p > 0; --p)
            {
                const std::uint32_t z = v[p - 1];
                y = v[p] -= mix(y, z, sum, p, e, key);
            }
            const std::uint32_t z = v[count - 1];
            y = v[0] -= mix(y, z, sum, p, e, key);
            sum -= Delta;
        } while (--rounds != 0);
    }
}

bool BTEACrypto::parseKey(std::string_view hex, CipherKey& key)
{
    std::array<std::uint8_t, 16> bytes{};
    if (!parseHexBytes(hex, bytes.data(), bytes.size()))
        return false;
    key = keyFromBytes(bytes.data());
    return true;
}

CipherKey BTEACrypto::keyFromBytes(const std::uint8_t* bytes)
{
    CipherKey key{};
    for (std::size_t i = 0; i < key.size(); ++i)
    {
        // Little-endian: bytes 01 02 03 04 give the word 0x04030201.
        key[i] = static_cast<std::uint32_t>(bytes[4 * i]) | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                 static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                 static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    }
    return key;
}

} // namespace bk
