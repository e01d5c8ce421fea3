/*
 * Builds and takes apart the sealed layout. seal appends checksum, timestamp and padding to a
 * payload and enciphers the result, while decipher, readUInt32 and computeHash let a reader undo
 * the cipher and verify the checksum. The cipher's words are copied straight from the bytes, so
 * the build is limited to little-endian targets, where that copy matches the byte order of
 * appendUInt32 and readUInt32. readFile bounds how much a reader loads.
 */
#include "services/SealedFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "sealed files are read and written as little-endian words"
#endif

namespace bk {

namespace {

// The least significant byte goes first: 0x11223344 is appended as 44 33 22 11.
void appendUInt32(std::vector<char>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// Runs the cipher over the bytes' first size / 4 words (n > 0 enciphers, n < 0 deciphers).
void cipherWords(std::vector<char>& bytes, bool encipher, const CipherKey& key)
{
    // Bytes past the last whole word are left unciphered. seal always produces a multiple of 8
    // bytes, so it leaves none.
    const std::size_t count = bytes.size() / 4;
    if (count < 2)
        return;
    // The bytes are copied into a word vector so the cipher works on aligned 32-bit words rather
    // than on the char buffer.
    std::vector<std::uint32_t> words(count);
    std::memcpy(words.data(), bytes.data(), count * 4);
    const int n = static_cast<int>(count);
    BTEACrypto::btea(words.data(), encipher ? n : -n, key);
    std::memcpy(bytes.data(), words.data(), count * 4);
}

} // namespace

std::uint32_t SealedFile::computeHash(const char* bytes, std::size_t length)
{
    std::uint32_t sum = HashInitialValue;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    // Bytes are read as unsigned, so 0xFF adds 255 rather than -1, and the sum wraps modulo 2^32.
    for (std::size_t i = 0; i < length; ++i)
        sum += data[i];
    return sum;
}

std::vector<char> SealedFile::seal(std::string_view payload, std::uint32_t timestamp, const CipherKey& key)
{
    // The total is always a multiple of 8. An empty payload gives p = 7 and 0 + 4 + 4 + 8 = 16
    // bytes; a 3-byte payload gives p = 4 and 3 + 4 + 4 + 5 = 16.
    const std::size_t p = padding(payload.size());
    std::vector<char> bytes;
    bytes.reserve(payload.size() + 9 + p);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    appendUInt32(bytes, computeHash(payload.data(), payload.size()));
    appendUInt32(bytes, timestamp);
    bytes.insert(bytes.end(), p + 1, static_cast<char>(p));
    cipherWords(bytes, true, key);
    return bytes;
}

void SealedFile::decipher(std::vector<char>& bytes, const CipherKey& key)
{
    cipherWords(bytes, false, key);
}

// Requires offset + 4 <= size, which this function does not check.
std::uint32_t SealedFile::readUInt32(const std::vector<char>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

bool SealedFile::readFile(const std::filesystem::path& path, std::vector<char>& bytes, std::string& reason)
{
    std::error_code error;
    // A failed status query is reported the same way as a missing file.
    if (!std::filesystem::is_regular_file(path, error))
    {
        reason = "no such file";
        return false;
    }
    // The size is checked before reading so that an oversized file is never loaded.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MaximumSize)
    {
        reason = error ? error.message() : "the file is too large";
        return false;
    }
    std::ifstream input(path, std::ios::binary);
    if (!input.is_open())
    {
        reason = "the file cannot be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    // The size is checked again because the file can grow between the size query and the read.
    if (bytes.size() > MaximumSize)
    {
        reason = "the file is too large";
        return false;
    }
    return true;
}

} // namespace bk
