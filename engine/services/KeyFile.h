#pragma once

#include "services/BTEACrypto.h"

#include <bkf/QZPack.h>
#include <bkf/QZPackValue.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bk {

/// The optional key file "QZPackKey.json" of a data folder: the pack scramble parameters ("table", 32
/// hexadecimal digits; "chainMask", "step", "step2", "pairMask", integers 0 to 255), the sealed-file keys
/// ("savegameKey", "privateKey", 32 hexadecimal digits) and keys of other readers. Keys are quoted in the
/// file. A missing member gives its built-in value; a malformed one is reported by name, never by value.
class KeyFile
{
public:
    static constexpr const char* FileName = "QZPackKey.json";

    enum class Member
    {
        Missing,
        Malformed,
        Present,
    };

    /// An empty key file: every member missing.
    KeyFile() = default;
    /// Reads the key file of the folder; a missing file reads as empty, a damaged one warns and reads as
    /// empty.
    explicit KeyFile(const std::filesystem::path& folder);

    /// A member of exactly `count` bytes written as hexadecimal digits in a string.
    [[nodiscard]] Member readHex(const std::string& name, std::uint8_t* bytes, std::size_t count) const;
    /// A member holding an integer from 0 to 255.
    [[nodiscard]] Member readByte(const std::string& name, std::uint8_t& value) const;

    /// The pack scramble parameters; a malformed member warns and gives the built-in values for all.
    [[nodiscard]] bkf::QZPackKey readPackKey() const;
    /// A 16-byte cipher key member; missing gives `fallback`, malformed warns and gives `fallback`.
    [[nodiscard]] CipherKey readCipherKey(const std::string& name, const CipherKey& fallback) const;

    /// Reports a malformed member by its name.
    static void warnMalformed(const std::string& name);

private:
    bkf::QZPackValue m_document;
};

} // namespace bk
