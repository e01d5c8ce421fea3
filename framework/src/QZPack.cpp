#include <bkf/QZPack.h>

#include <bkf/MemoryStream.h>
#include <bkf/QZPackHashReader.h>

#include <strings.h>

#include <cstring>
#include <stdexcept>

namespace bkf {

namespace {

std::int32_t fromLittleEndian(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                     (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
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

    std::vector<char> bytes(static_cast<std::size_t>(entry.size) + 1);
    m_input.clear();
    m_input.seekg(entry.offset);
    m_input.read(bytes.data(), entry.size);
    decodeUnbreakableXor(bytes.data(), static_cast<std::size_t>(entry.size));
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
    if (size == 0)
        return;
    auto* b = reinterpret_cast<std::uint8_t*>(buffer);

    // Pass 1: a running key and the table, chained through the previous byte.
    std::uint8_t prev = b[0] ^ key.chainMask;
    b[0] = static_cast<std::uint8_t>(b[0] ^ key.chainMask ^ static_cast<std::uint8_t>(size));
    const std::uint8_t step = method == 2 ? key.step2 : key.step;
    // The running key at position i is step * i and the table repeats every 16 bytes, so their sum repeats
    // every 256 bytes; the pad holds 8 more bytes so that a word can be read from any place in it.
    std::uint8_t pad[256 + 8];
    for (std::size_t i = 0; i < sizeof pad; ++i)
        pad[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(step * (i & 255)) ^ key.table[i & 15]);

    std::size_t i = 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time: x = b ^ pad, and each output byte is x ^ the previous x.
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::uint64_t mask;
        std::memcpy(&word, b + i, 8);
        std::memcpy(&mask, pad + (i & 255), 8);
        const std::uint64_t x = word ^ mask;
        const std::uint64_t out = x ^ ((x << 8) | prev);
        prev = static_cast<std::uint8_t>(x >> 56);
        std::memcpy(b + i, &out, 8);
    }
#endif
    for (; i < size; ++i)
    {
        const auto x = static_cast<std::uint8_t>(b[i] ^ pad[i & 255]);
        b[i] = x ^ prev;
        prev = x;
    }

    // Pass 2: every 16th byte from 5, and the one after it.
    if (method >= 1 && method <= 3 && size > 5)
    {
        for (std::size_t j = 5; j < size; j += 16)
        {
            b[j] ^= key.pairMask;
            if (j + 1 < size)
                b[j + 1] ^= key.pairMask;
        }
    }
}

} // namespace bkf
