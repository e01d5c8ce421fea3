/*
 * Turns a text table's bytes into an id-to-text map: lines are split at LF or NUL, each is decoded
 * from UTF-8 and parsed by parseLine, and the new map then replaces the old one whole. Lookups
 * copy the stored text and turn each backslash-quote into a quote; a string starting with "@" is
 * looked up by its number.
 */
#include "services/TextDatabase.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Util.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

namespace bk {

namespace {

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The white-space class of the pattern's "\s" in the default locale.
bool isSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

} // namespace

std::optional<TextDatabase::Entry> TextDatabase::parseLine(std::wstring_view line)
{
    // the pattern "^(\d+)\s+(.*)$", matched by hand
    std::size_t digits = 0;
    while (digits < line.size() && isDigit(line[digits]))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    std::size_t textStart = digits;
    while (textStart < line.size() && isSpace(line[textStart]))
        ++textStart;
    // At least one white-space character must follow the digits: "12Hello" and "12" give no entry,
    // while "12 " gives id 12 with an empty text.
    if (textStart == digits)
        return std::nullopt;
    // The white space is skipped greedily, so "7   hi" gives the text "hi".
    const std::wstring_view text = line.substr(textStart);
    // "." matches any character but the line terminators
    if (text.find_first_of(L"\r\n\u2028\u2029") != std::wstring_view::npos)
        return std::nullopt;

    unsigned long id = 0;
    for (std::size_t i = 0; i < digits; ++i)
    {
        const auto digit = static_cast<unsigned long>(line[i] - L'0');
        // The check comes before the multiplication, so the value stops at ULONG_MAX instead of
        // wrapping.
        if (id > (ULONG_MAX - digit) / 10)
        {
            id = ULONG_MAX;
            break;
        }
        id = id * 10 + digit;
    }
    return Entry{static_cast<int>(id), std::wstring(text)};
}

bool TextDatabase::load(const std::string& name)
{
    const auto* settings = Locator<EngineSettings>::get();
    // Missing settings are treated like a missing file.
    if (settings == nullptr || !settings->hasEntry(name))
    {
        logWarn("Text table '{}' not found: the texts stay as they were", name);
        return false;
    }
    std::vector<char> bytes;
    try
    {
        bytes = settings->readBuffer(name);
    }
    catch (const std::exception& e)
    {
        logWarn("Text table '{}' cannot be read: {}", name, e.what());
        return false;
    }
    read(bytes, name);
    return true;
}

std::string TextDatabase::tableName(const std::string& language)
{
    return "MarrowfenText_" + language + ".tsv";
}

bool TextDatabase::loadLanguage(const std::string& language)
{
    // The language changes only after the table is in place, so a failed load leaves both as they
    // were.
    if (!load(tableName(language)))
        return false;
    m_language = language;
    return true;
}

void TextDatabase::read(const std::vector<char>& bytes, const std::string& name)
{
    std::map<int, std::wstring> texts;
    std::wstring line;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < bytes.size())
    {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0')
            ++end;
        ++lineNumber;
        std::size_t length = end - start;
        // Drops the CR of a CRLF line ending.
        if (length > 0 && bytes[start + length - 1] == '\r')
            --length;
        if (!decodeUtf8(std::string_view(bytes.data() + start, length), line))
            logWarn("Text table '{}': line {} is not UTF-8 and is skipped", name, lineNumber);
        else if (auto entry = parseLine(line))
            texts.try_emplace(texts.end(), entry->id, std::move(entry->text)); // the first line of an id wins
        // Skips the terminator; a final LF leaves start at the end, so no empty last line is read.
        start = end + 1;
    }
    // The map is replaced only after every line was read.
    m_texts.swap(texts);
}

std::wstring TextDatabase::getText(int id) const
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end())
    {
        logError("Text ID {} doest not exist", id);
        return {};
    }
    std::wstring text = it->second;
    replaceAll(text, L"\\\"", L"\"");
    return text;
}

std::wstring TextDatabase::getText(const std::string& text) const
{
    if (!text.empty() && text.front() == '@')
    {
        errno = 0;
        // The digits after "@" are read up to the first other character: "@12abc" gives id 12 and
        // "@x" gives 0; a value beyond int is clamped.
        const long id = std::strtol(text.c_str() + 1, nullptr, 10);
        const long clamped = id < INT_MIN ? INT_MIN : (id > INT_MAX ? INT_MAX : id);
        return getText(static_cast<int>(clamped));
    }
    return towstring(text);
}

} // namespace bk
