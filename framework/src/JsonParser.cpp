/*
 * Turns the token stream of a Json::TokenReader into a QZPackValue tree. Parser walks the reader's
 * iterators with one token of lookahead, building hashes, arrays, numbers and strings, and stops
 * nesting at Json::MaxDepth. The three Json entry points differ only in where the bytes come from:
 * a file, a string, or a stream cut at its first NUL byte.
 */
#include <bkf/Json.h>

#include "StreamBytes.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace bkf {

namespace {

using Token = Json::Token;
using TokenReader = Json::TokenReader;

/// Reads one document from the tokens of a reader.
class Parser
{
public:
    explicit Parser(TokenReader& reader) : m_reader(reader), m_it(reader.begin()), m_end(reader.end()) {}

    QZPackValue document()
    {
        // A document that opens with '{' is read as one value; otherwise the tokens are read as
        // the members of a top-level hash without braces, e.g. "a: 1, b: 2" gives a hash with keys
        // a and b.
        if (m_it->id == Token::StartHash)
        {
            if (m_it == m_end)
                return QZPackValue();
            return value(0);
        }
        QZPackValue result(detail::QZPackValueType::Hash);
        members(result, 1);
        return result;
    }

private:
    bool atEnd() const { return m_it == m_end; }

    /// Reads members until a closing brace or the end, then steps over that token.
    void members(QZPackValue& hash, int depth)
    {
        while (m_it->id != Token::EndHash && !atEnd())
        {
            // Keys lose their surrounding quotes; a bare word stays as written.
            std::string key = m_reader.readText(*m_it);
            if (!key.empty() && key.front() == '"' && key.back() == '"')
                key = key.size() >= 2 ? key.substr(1, key.size() - 2) : std::string();
            ++m_it;
            ++m_it; // the colon's place, whatever stands there
            QZPackValue member = value(depth);
            // A repeated key overwrites the earlier value.
            hash[key] = std::move(member);
            if (m_it->id == Token::Comma)
                ++m_it;
        }
        ++m_it;
    }

    /// Reads one value at the current token, which it always consumes.
    QZPackValue value(int depth)
    {
        const Token token = *m_it;
        switch (token.id)
        {
        case Token::Number:
        {
            ++m_it;
            const std::string text = m_reader.readText(token);
            // A '.' decides the type: "2.5" becomes a double, "2" an int.
            if (text.find('.') != std::string::npos)
                return QZPackValue(std::strtod(text.c_str(), nullptr));
            const long number = std::strtol(text.c_str(), nullptr, 10);
            // The parsed long is narrowed through a 32-bit unsigned value, so only its low 32 bits
            // survive.
            return QZPackValue(static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(number))));
        }
        case Token::String:
        {
            ++m_it;
            const std::string text = m_reader.readText(token);
            // Quoted text loses its quotes, and escape sequences stay as written; a bare word such
            // as true or null gives an empty value.
            if (!text.empty() && text.front() == '"' && text.back() == '"')
                return QZPackValue(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
            return QZPackValue();
        }
        case Token::StartHash:
        {
            ++m_it;
            // Past the depth limit the brace is consumed but an empty value is returned.
            if (depth >= Json::MaxDepth)
                return QZPackValue();
            QZPackValue hash(detail::QZPackValueType::Hash);
            members(hash, depth + 1);
            return hash;
        }
        case Token::StartArray:
        {
            ++m_it;
            if (depth >= Json::MaxDepth)
                return QZPackValue();
            QZPackValue array(detail::QZPackValueType::Array);
            while (m_it->id != Token::EndArray && !atEnd())
            {
                array.push_back(value(depth + 1));
                if (m_it->id == Token::Comma)
                    ++m_it;
            }
            ++m_it;
            return array;
        }
        // Any other token, such as a stray colon or closing bracket, is skipped and yields an
        // empty value.
        default:
            ++m_it;
            return QZPackValue();
        }
    }

    TokenReader& m_reader;
    TokenReader::Iterator m_it;
    TokenReader::Iterator m_end;
};

QZPackValue parseDocument(TokenReader& reader)
{
    return Parser(reader).document();
}

} // namespace

QZPackValue Json::load(const std::filesystem::path& path)
{
    TokenReader reader;
    // A file that cannot be opened gives an empty value rather than an error.
    if (!reader.load(path))
        return QZPackValue();
    return parseDocument(reader);
}

QZPackValue Json::parse(std::string_view text)
{
    TokenReader reader;
    reader.parse(std::vector<char>(text.begin(), text.end()));
    return parseDocument(reader);
}

QZPackValue Json::parse(std::istream& input)
{
    // from the start when the stream can seek, else from where it stands
    input.clear();
    input.seekg(0);
    input.clear();
    std::vector<char> bytes = readStreamBytes(input);
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // Bytes from the first NUL onward are dropped, so "{}" followed by a NUL and more text
        // parses as "{}".
        if (bytes[i] == '\0')
        {
            bytes.resize(i);
            break;
        }
    }
    TokenReader reader;
    reader.parse(bytes);
    return parseDocument(reader);
}

} // namespace bkf
