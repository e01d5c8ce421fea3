/*
 * Scrambles and unscrambles script bytes by XORing them with a 4096-byte table. The table comes
 * from the key file when it holds a well-formed member, otherwise from a table generated once in
 * code. apply() is its own inverse: running it twice with the same length restores the input.
 */
#include "scripting/BnutTable.h"

#include "services/KeyFile.h"

namespace bk {

namespace {

BnutTable::Bytes makeStandIn()
{
    // A fixed xorshift sequence: any table works as long as writer and reader share it.
    BnutTable::Bytes bytes{};
    // The seed is fixed, so the same table comes out on every run and on every machine.
    std::uint32_t state = 0x2545F491u;
    for (auto& byte : bytes)
    {
        // Three shift-and-XOR steps move the 32-bit state on; each byte takes bits 11 to 18 of the
        // new state.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 11);
    }
    return bytes;
}

} // namespace

BnutTable::BnutTable() : m_bytes(standIn()) {}

const BnutTable::Bytes& BnutTable::standIn()
{
    // A function-local static, so the table is generated once, on first use.
    static const Bytes bytes = makeStandIn();
    return bytes;
}

BnutTable BnutTable::fromKeyFile(const std::filesystem::path& folder)
{
    Bytes bytes{};
    // readHex fills `bytes` in place; its result says whether the member was present, malformed or
    // missing.
    switch (KeyFile(folder).readHex(MemberName, bytes.data(), bytes.size()))
    {
    case KeyFile::Member::Present:
        return BnutTable(bytes);
    case KeyFile::Member::Malformed:
        KeyFile::warnMalformed(MemberName);
        return BnutTable();
    case KeyFile::Member::Missing:
        break;
    }
    // Reached for Missing and for any result the switch does not list.
    return BnutTable();
}

void BnutTable::apply(char* data, std::size_t size, std::size_t length) const
{
    // The start index depends only on the length. For example, length 300 starts at index 44, and
    // length 4100 starts at index 4. The index then runs up to 4095 and wraps to 0.
    std::size_t k = length % 256;
    for (std::size_t i = 0; i < size; ++i)
    {
        data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ m_bytes[k]);
        k = (k + 1) % Size;
    }
}

} // namespace bk
