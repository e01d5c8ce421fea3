#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

/// The translated texts of the current language: text id to wide text, read from a ".tsv" text table.
class TextDatabase
{
public:
    /// One line of a text table read as an entry: decimal digits at the start, white space, then the
    /// text up to the end of the line (which must hold no line terminator: CR, LF, U+2028, U+2029). Ids too large
    /// for an unsigned long saturate, then are cut to int.
    struct Entry
    {
        int id{0};
        std::wstring text;
    };
    [[nodiscard]] static std::optional<Entry> parseLine(std::wstring_view line);

    /// Reads the table file (a loose file wins over the packs) into a new table and puts it in place of
    /// the old one. A missing file logs a warning and keeps the old table (false); a line that is not
    /// UTF-8 is skipped with a warning; a trailing carriage return is dropped from each line.
    bool load(const std::string& name);
    /// The table file of a language: "MarrowfenText_" + language + ".tsv".
    [[nodiscard]] static std::string tableName(const std::string& language);
    /// Loads the table of a language as `load` does; once it is in place, the texts are in that language.
    bool loadLanguage(const std::string& language);
    /// The language of the table in place; empty until a table was loaded by its language.
    [[nodiscard]] const std::string& getLanguage() const { return m_language; }
    /// Puts the table read from a text table's bytes in place of the old one; `name` names it in warnings.
    void read(const std::vector<char>& bytes, const std::string& name);

    /// The text of the id with every backslash-quote as a quote; a missing id logs an error and gives "".
    [[nodiscard]] std::wstring getText(int id) const;
    /// "@" followed by a number: the text of that id; any other text widened from UTF-8.
    [[nodiscard]] std::wstring getText(const std::string& text) const;

    [[nodiscard]] const std::map<int, std::wstring>& getTexts() const { return m_texts; }

private:
    std::map<int, std::wstring> m_texts;
    std::string m_language;
};

} // namespace bk
