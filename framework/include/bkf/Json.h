#pragma once

#include <bkf/QZPackBufferStream.h>
#include <bkf/QZPackValue.h>

#include <filesystem>
#include <ios>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bkf {

/// Reader of the lenient JSON dialect of human-editable data: outer braces optional, unquoted keys,
/// optional separators, no escapes, exponents, booleans or comments; bare words read as null. It never
/// reports a syntax error.
class Json
{
public:
    /// Braces and brackets nested deeper than this read as null instead of opening a container.
    static constexpr int MaxDepth = 1000;

    /// Reads a file; null when it cannot be opened, an empty hash when it is empty.
    static QZPackValue load(const std::filesystem::path& path);
    static QZPackValue parse(std::string_view text);
    /// Reads the whole stream up to its first zero byte.
    static QZPackValue parse(std::istream& input);

    struct Token
    {
        enum Id : int
        {
            None = 0,
            NewLine = 1,
            Number = 2,
            Whitespace = 3,
            Colon = 4,
            Comma = 5,
            String = 6,
            Reserved = 7,
            StartHash = 8,
            EndHash = 9,
            StartArray = 10,
            EndArray = 11,
            End = 12,
        };

        int id{End};
        std::streampos start{0};
        std::streampos end{0};

        /// The printed name of the token id.
        std::string readToken() const;
    };

    class TokenReader
    {
    public:
        /// Walks the tokens the parser sees (it skips None, NewLine, Whitespace and Reserved). Each step
        /// seeks to the iterator's own position, so iterators do not disturb each other.
        class Iterator
        {
        public:
            Iterator(TokenReader& reader, std::streampos position);
            Iterator(const Iterator&) = default;
            Iterator& operator=(const Iterator&) = default;

            Iterator& operator++();
            Iterator operator++(int);
            const Token& operator*() const { return m_token; }
            const Token* operator->() const { return &m_token; }
            TokenReader& getReader() const { return *m_reader; }

            friend bool operator==(const Iterator& l, const Iterator& r) { return l.m_position == r.m_position; }
            friend bool operator!=(const Iterator& l, const Iterator& r) { return !(l == r); }

        private:
            TokenReader* m_reader;
            std::streampos m_position;
            Token m_token;
        };

        TokenReader() = default;

        /// Loads the whole file as the text; false (text unchanged) when it cannot be opened.
        bool load(const std::filesystem::path& path);
        void parse(const std::vector<char>& text);

        Iterator begin();
        Iterator end();

        int readTokenId();
        void readToken(Token& token);
        int readString();
        int readQuotedString();
        int readNumber();
        std::string readText(const Token& token);
        std::string readText(std::streampos position, long count);

    private:
        QZPackBufferStream m_stream;
    };
};

std::ostream& operator<<(std::ostream& stream, const Json::Token& token);

} // namespace bkf
