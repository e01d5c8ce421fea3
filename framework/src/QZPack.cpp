#include <bkf/QZPack.h>

#include <bkf/MemoryStream.h>
#include <bkf/QZPackHashReader.h>

#include "QZPackDictionaryFormat.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace bkf {

namespace {

std::int32_t fromLittleEndian(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(QZPackDictionaryFormat::readLittleEndian32(bytes));
}

/// Descrambles a buffer of a known total size in consecutive ranges, so that an entry can be descrambled
/// piece by piece while it is read.
///
/// Pass 1 turns byte i (i >= 1) into x(i) XOR x(i - 1), with x(i) = b(i) XOR pad(i): the running key at i is
/// step * i and the table repeats every 16 bytes, so the pad repeats every 256 bytes; x(0) is b(0) XOR M.
/// Pass 2 flips the bytes 5, 6, 21, 22, ... (every i with i % 16 in {5, 6}), which also repeats every 256
/// bytes. Both passes thus fold into one table: out(i) = b(i) XOR b(i - 1) XOR pad2(i % 256).
class Descrambler
{
public:
    Descrambler(int method, const QZPackKey& key, std::size_t size) : m_size(size), m_chainMask(key.chainMask)
    {
        const std::uint8_t step = method == 2 ? key.step2 : key.step;
        const bool pairPass = method >= 1 && method <= 3;
        for (std::size_t i = 0; i < 256; ++i)
            m_pad[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(step * i) ^ key.table[i % 16]);
        for (std::size_t i = 0; i < 256; ++i)
        {
            std::uint8_t value = m_pad[i] ^ m_pad[(i + 255) % 256];
            if (pairPass && (i % 16 == 5 || i % 16 == 6))
                value ^= key.pairMask;
            m_pad2[i] = value;
        }
        // Extra copies so that a block can be read from any position in the table.
        std::memcpy(m_pad2 + 256, m_pad2, sizeof m_pad2 - 256);
    }

    /// Descrambles b[begin, end); ranges must come in order, each starting where the last one ended.
    void run(std::uint8_t* b, std::size_t begin, std::size_t end)
    {
        if (begin >= end)
            return;
        const std::uint8_t last = b[end - 1];
        if (begin == 0)
        {
            m_before = b[0];
            b[0] = static_cast<std::uint8_t>(b[0] ^ m_chainMask ^ static_cast<std::uint8_t>(m_size));
            begin = 1;
        }
        if (begin < end)
        {
            range(b, begin, end);
            if (begin == 1)
                b[1] ^= static_cast<std::uint8_t>(m_pad[0] ^ m_chainMask); // x(0) is b(0) XOR M
        }
        m_before = last;
    }

private:
    static constexpr std::size_t Block = 16;

    // Works downward so that b(i - 1) is still the scrambled byte when byte i is computed; byte `begin`
    // takes the scrambled byte before the range from m_before.
    void range(std::uint8_t* b, std::size_t begin, std::size_t end) const
    {
        std::size_t i = end;
#if defined(__SSE2__)
        while (i >= begin + 1 + Block)
        {
            i -= Block;
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 1));
            const __m128i pad = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pad2 + (i & 255)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), _mm_xor_si128(_mm_xor_si128(here, before), pad));
        }
#endif
        while (i > begin + 1)
        {
            --i;
            b[i] = static_cast<std::uint8_t>(b[i] ^ b[i - 1] ^ m_pad2[i & 255]);
        }
        b[begin] = static_cast<std::uint8_t>(b[begin] ^ m_before ^ m_pad2[begin & 255]);
    }

    std::size_t m_size;
    std::uint8_t m_chainMask;
    std::uint8_t m_before{0};
    std::uint8_t m_pad[256];
    std::uint8_t m_pad2[256 + Block];
};

/// Large entries get fresh memory from the system; asking for huge pages before it is first touched
/// saves most of the page faults (a hint only: nothing changes where the system does not follow it).
void adviseHugePages(char* data, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::size_t HugePage = 2u << 20;
    if (size < 2 * HugePage)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / pageSize * pageSize;
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace

bool QZPack::CaseInsensitiveCompare::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

QZPack::QZPack() = default;

QZPack::QZPack(const std::filesystem::path& path, const QZPackKey& key)
{
    open(path, key);
}

QZPack::~QZPack() = default;

void QZPack::open(const std::filesystem::path& path, const QZPackKey& key)
{
    m_key = key;
    m_input.open(path, std::ios::binary);
    readPack();
}

bool QZPack::contains(const std::string& name) const
{
    return m_entries.find(name) != m_entries.end();
}

void QZPack::readPack()
{
    if (!m_input.is_open())
        return;

    m_input.clear();
    m_input.seekg(0, std::ios::end);
    m_length = static_cast<std::int64_t>(m_input.tellg());
    m_input.clear();
    m_input.seekg(0);
    unsigned char header[8] = {};
    m_input.read(reinterpret_cast<char*>(header), sizeof header);
    const std::int32_t offset = fromLittleEndian(header);
    const std::int32_t size = fromLittleEndian(header + 4);
    if (size < 0)
        throw std::length_error("QZPack negative directory size");
    // No variant can turn fewer bytes than the signature into it, wherever the directory is said to lie.
    if (size < 4)
    {
        m_method = -1;
        throw std::logic_error("This version of package is not supported (yet?)");
    }
    // The directory must lie inside the file; a damaged header must not make us allocate what is not there.
    if (offset < 0 || static_cast<std::int64_t>(offset) + size > m_length)
        throw std::logic_error("QZPack directory out of range");

    std::vector<char> directory(static_cast<std::size_t>(size));
    bool found = false;
    for (int method = 3; method >= 0 && !found; --method)
    {
        m_method = method;
        std::fill(directory.begin(), directory.end(), '\0');
        m_input.clear();
        m_input.seekg(offset);
        m_input.read(directory.data(), size);
        decodeUnbreakableXor(directory.data(), directory.size());
        found = directory.size() >= 4 && directory[0] == 1 && directory[1] == 2 && directory[2] == 3 &&
                directory[3] == 4;
    }
    if (!found)
    {
        m_method = -1;
        throw std::logic_error("This version of package is not supported (yet?)");
    }

    m_entries.clear();
    MemoryStream stream(directory.data(), directory.data() + directory.size());
    QZPackValue root = QZPackHashReader::read(stream);
    const QZPackValue& files = root["files"];
    for (const auto& file : files)
    {
        QZPackEntry entry;
        entry.offset = file["offset"].getInt();
        entry.size = file["size"].getInt();
        m_entries.emplace(file["filename"].getString(), entry);
    }
}

std::vector<char> QZPack::readEntry(const std::string& name) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return {};
    const QZPackEntry entry = it->second;
    if (entry.size < 0)
        throw std::length_error("QZPack negative entry size");
    if (entry.offset < 0 || static_cast<std::int64_t>(entry.offset) + entry.size > m_length)
        throw std::logic_error("QZPack entry '" + name + "' out of range");

    const auto size = static_cast<std::size_t>(entry.size);
    std::vector<char> bytes;
    bytes.reserve(size + 1);
    adviseHugePages(bytes.data(), size + 1);
    bytes.resize(size + 1);
    m_input.clear();
    m_input.seekg(entry.offset);
    // Read and descramble piece by piece, so that each piece is descrambled while it is in the cache.
    constexpr std::size_t Piece = 256 * 1024;
    Descrambler descrambler(m_method, m_key, size);
    for (std::size_t done = 0; done < size;)
    {
        const std::size_t piece = std::min(Piece, size - done);
        // A file that ends early leaves zeros.
        m_input.read(bytes.data() + done, static_cast<std::streamsize>(piece));
        descrambler.run(reinterpret_cast<std::uint8_t*>(bytes.data()), done, done + piece);
        done += piece;
    }
    return bytes;
}

QZPackValue QZPack::readHashEntry(const std::string& name) const
{
    std::vector<char> bytes = readEntry(name);
    MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    return QZPackHashReader::read(stream);
}

char* QZPack::decodeUnbreakableXor(char* buffer, std::size_t size) const
{
    decode(buffer, size, m_method, m_key);
    return buffer;
}

void QZPack::decode(char* buffer, std::size_t size, int method, const QZPackKey& key)
{
    Descrambler descrambler(method, key, size);
    descrambler.run(reinterpret_cast<std::uint8_t*>(buffer), 0, size);
}

} // namespace bkf
