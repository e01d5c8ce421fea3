/*
 * Reads the optional JSON key file of a data folder and turns its members into scramble parameters
 * and cipher keys. The constructor loads the document once. readHex and readByte sort each member
 * into Missing, Malformed or Present. readPackKey and readCipherKey build keys from those results,
 * fall back to built-in values, and name bad members through warnMalformed.
 */
#include "services/KeyFile.h"

#include "services/HexText.h"
#include "services/Logger.h"

#include <bkf/Json.h>

#include <array>
#include <exception>

namespace bk {

KeyFile::KeyFile(const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / FileName;
    std::error_code error;
    // A missing file leaves the document default-constructed and logs nothing.
    if (!std::filesystem::is_regular_file(path, error))
        return;
    try
    {
        m_document = bkf::Json::load(path);
    }
    catch (const std::exception&)
    {
        // A parse failure becomes an empty value, so the hash check below reports it with the same
        // warning.
        m_document = bkf::QZPackValue();
    }
    if (!m_document.isHash())
    {
        logWarn("{} cannot be read: the built-in keys are used", FileName);
        m_document = bkf::QZPackValue();
    }
}

KeyFile::Member KeyFile::readHex(const std::string& name, std::uint8_t* bytes, std::size_t count) const
{
    const bkf::QZPackValue value = m_document[name];
    if (value.isNull())
        return Member::Missing;
    if (!value.isString() || !parseHexBytes(value.getString(), bytes, count))
        return Member::Malformed;
    return Member::Present;
}

KeyFile::Member KeyFile::readByte(const std::string& name, std::uint8_t& byte) const
{
    const bkf::QZPackValue value = m_document[name];
    if (value.isNull())
        return Member::Missing;
    if (!value.isInteger() || value.getInt() < 0 || value.getInt() > 255)
        return Member::Malformed;
    // The byte is written only when the member is Present, so a missing member leaves the caller's
    // value untouched.
    byte = static_cast<std::uint8_t>(value.getInt());
    return Member::Present;
}

void KeyFile::warnMalformed(const std::string& name)
{
    logWarn("{}: the member \"{}\" is malformed; its built-in key is used", FileName, name);
}

bkf::QZPackKey KeyFile::readPackKey() const
{
    bkf::QZPackKey key;
    bool malformed = false;
    const auto check = [&](const char* name, Member member) {
        if (member == Member::Malformed)
        {
            warnMalformed(name);
            malformed = true;
        }
    };
    std::array<std::uint8_t, 16> table{};
    const Member tableMember = readHex("table", table.data(), table.size());
    check("table", tableMember);
    // The table is parsed into a scratch array and copied only when present, so key.table
    // otherwise keeps its built-in value.
    if (tableMember == Member::Present)
        key.table = table;
    check("chainMask", readByte("chainMask", key.chainMask));
    check("step", readByte("step", key.step));
    check("step2", readByte("step2", key.step2));
    check("pairMask", readByte("pairMask", key.pairMask));
    // Every member is read, so each bad one gets its own warning; any malformed member then
    // discards the whole set.
    return malformed ? bkf::QZPackKey() : key;
}

CipherKey KeyFile::readCipherKey(const std::string& name, const CipherKey& fallback) const
{
    std::array<std::uint8_t, 16> bytes{};
    switch (readHex(name, bytes.data(), bytes.size()))
    {
    case Member::Present:
        return BTEACrypto::keyFromBytes(bytes.data());
    case Member::Malformed:
        warnMalformed(name);
        return fallback;
    default:
        return fallback;
    }
}

} // namespace bk
