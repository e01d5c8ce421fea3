// Reads arbitrary bytes as a text table, and checks the table reader's hand-written line matcher
// against the regular expression it stands for and its UTF-8 decoder against the standard converter.

#include <services/TextDatabase.h>
#include <services/Util.h>

#include <bkf/StringHelper.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// Long lines would only make the regular expression recurse deeply: compare the short ones.
constexpr std::size_t MaxComparedLine = 256;

void compareLine(const std::string& bytes)
{
    // the engine's UTF-8 decoder against the standard converter
    std::wstring line;
    bool converted = true;
    try
    {
        line = bkf::StringHelper::towstring(bytes);
    }
    catch (const std::range_error&)
    {
        converted = false;
    }
    std::wstring decoded;
    if (bk::decodeUtf8(bytes, decoded) != converted || (converted && decoded != line))
    {
        std::fprintf(stderr, "UTF-8 decoder and standard converter disagree\n");
        std::abort();
    }
    if (!converted)
        return;
    if (line.size() > MaxComparedLine)
        return;
    static const std::wregex pattern(L"^(\\d+)\\s+(.*)$", std::regex::ECMAScript);
    std::wsmatch match;
    const bool expected = std::regex_search(line, match, pattern);
    const auto entry = bk::TextDatabase::parseLine(line);
    if (entry.has_value() != expected || (entry && entry->text != match[2].str()))
    {
        std::fprintf(stderr, "line matcher and pattern disagree (pattern %s)\n", expected ? "matches" : "fails");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> bytes(data, data + size);
    bk::TextDatabase texts;
    texts.read(bytes, "fuzz.tsv");
    for (const auto& [id, text] : texts.getTexts())
        (void)texts.getText(id);

    std::size_t start = 0;
    while (start < bytes.size())
    {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0')
            ++end;
        compareLine(std::string(bytes.data() + start, end - start));
        start = end + 1;
    }
    return 0;
}
