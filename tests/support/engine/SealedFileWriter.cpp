/*
 * Builds sealed-file bytes for tests: the payload, a checksum word, a timestamp word and padding,
 * enciphered as 32-bit words under the given key. The helpers encipher or decipher whole words in
 * place and leave any trailing bytes past the last full word unchanged.
 */
#include "SealedFileWriter.h"

#include <services/SealedFile.h>

#include <cstring>
#include <vector>

namespace brelk::testing {

namespace {

void appendUInt32(std::string& bytes, std::uint32_t value)
{
    // Least significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void cipher(std::string& bytes, const bk::CipherKey& key, bool encipher)
{
    const std::size_t count = bytes.size() / 4;
    std::vector<std::uint32_t> words(count);
    std::memcpy(words.data(), bytes.data(), count * 4);
    // The sign of the word count selects the direction: positive enciphers, negative deciphers.
    bk::BTEACrypto::btea(words.data(), encipher ? static_cast<int>(count) : -static_cast<int>(count), key);
    std::memcpy(bytes.data(), words.data(), count * 4);
}

} // namespace

std::string SealedFileWriter::plain(const std::string& payload) const
{
    // The sum wraps modulo 2^32 for long payloads.
    std::uint32_t sum = bk::SealedFile::HashInitialValue;
    for (const char c : payload)
        sum += static_cast<unsigned char>(c);
    // The default makes the total length a multiple of 8: a 5-byte payload gives (5 + 9) & 7 = 6,
    // so p = 2 and 5 + 8 + 3 = 16 bytes; a 7-byte payload gives p = 8 and 24 bytes.
    const int p = padding.value_or(static_cast<int>(8 - ((payload.size() + 9) & 7)));
    std::string bytes = payload;
    appendUInt32(bytes, checksum.value_or(sum));
    appendUInt32(bytes, timestamp);
    bytes.append(static_cast<std::size_t>(p + 1), static_cast<char>(p));
    return bytes;
}

std::string SealedFileWriter::build(const std::string& payload) const
{
    std::string bytes = plain(payload);
    encipherWords(bytes, key);
    return bytes;
}

void encipherWords(std::string& bytes, const bk::CipherKey& key)
{
    cipher(bytes, key, true);
}

void decipherWords(std::string& bytes, const bk::CipherKey& key)
{
    cipher(bytes, key, false);
}

} // namespace brelk::testing
