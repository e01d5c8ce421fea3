// The general pack's string functions. Strings are bytes up to their first zero byte; nothing here
// knows about UTF-8.

#include "scripting/GeneralPack.h"

#include "scripting/ScriptArgs.h"
#include "services/Util.h"

#include <cstring>
#include <string>

namespace bk {

namespace {

/// Pushes a new array of the pieces of `text` between separator bytes. Reading stops when no byte is
/// left: a separator at the very end makes no empty last piece, two in a row make an empty one, and the
/// empty text gives an empty array.
void pushPieces(HSQUIRRELVM v, const char* text, char separator)
{
    const std::size_t size = std::strlen(text);
    sq_newarray(v, 0);
    std::size_t start = 0;
    while (start < size)
    {
        const void* found = std::memchr(text + start, separator, size - start);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : size;
        sq_pushstring(v, text + start, static_cast<SQInteger>(end - start));
        sq_arrayappend(v, -2);
        start = end + 1;
    }
}

/// Pushes one byte as a string of one byte, or null for the end of the text.
SQInteger pushByte(HSQUIRRELVM v, const char* byte)
{
    if (*byte == '\0')
        sq_pushnull(v);
    else
        sq_pushstring(v, byte, 1);
    return 1;
}

} // namespace

SQInteger GeneralPack::strcount(HSQUIRRELVM v)
{
    const char* text = nullptr;
    const char* part = nullptr;
    if (!ScriptArgs::get(v, 2, text) || !ScriptArgs::get(v, 3, part))
        return ScriptArgs::fail(v, "string1");
    SQInteger count = 0;
    const std::size_t partSize = std::strlen(part);
    if (partSize > 0) // the empty part would be found everywhere without advancing: it counts 0
    {
        for (const char* hit = std::strstr(text, part); hit; hit = std::strstr(hit + partSize, part))
            ++count;
    }
    sq_pushinteger(v, count);
    return 1;
}

SQInteger GeneralPack::strcrc(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return ScriptArgs::fail(v, "string");
    std::uint32_t crc = 0;
    for (const auto* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte)
        crc = (crc >> 8) ^ g_CRCTab[(crc ^ *byte) & 0xffu];
    sq_pushinteger(v, static_cast<SQInteger>(crc));
    return 1;
}

SQInteger GeneralPack::strfind(HSQUIRRELVM v)
{
    const char* text = nullptr;
    const char* part = nullptr;
    if (!ScriptArgs::get(v, 2, text) || !ScriptArgs::get(v, 3, part))
        return ScriptArgs::fail(v, "string1");
    const char* hit = std::strstr(text, part);
    sq_pushinteger(v, hit ? static_cast<SQInteger>(hit - text) : -1);
    return 1;
}

SQInteger GeneralPack::strfirst(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return ScriptArgs::fail(v, "string");
    return pushByte(v, text);
}

SQInteger GeneralPack::strlast(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return ScriptArgs::fail(v, "string");
    const std::size_t size = std::strlen(text);
    return pushByte(v, size == 0 ? text : text + size - 1);
}

SQInteger GeneralPack::strlines(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return ScriptArgs::fail(v, "text");
    pushPieces(v, text, '\n');
    return 1;
}

SQInteger GeneralPack::strsplit(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return sq_throwerror(v, "Failed to get text");
    const char* delimiter = nullptr;
    if (!ScriptArgs::get(v, 3, delimiter))
        return sq_throwerror(v, "Failed to get delimiter");
    // the delimiter's first byte separates; an empty delimiter separates at zero bytes, which end the text
    pushPieces(v, text, delimiter[0]);
    return 1;
}

SQInteger GeneralPack::strreplace(HSQUIRRELVM v)
{
    const char* input = nullptr;
    if (!ScriptArgs::get(v, 2, input))
        return ScriptArgs::fail(v, "input");
    const char* search = nullptr;
    if (!ScriptArgs::get(v, 3, search))
        return ScriptArgs::fail(v, "search");
    const char* replacement = nullptr;
    if (!ScriptArgs::get(v, 4, replacement))
        return ScriptArgs::fail(v, "replace");
    std::string text(input);
    replaceAll(text, search, replacement);
    sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    return 1;
}

} // namespace bk
