/*
 * Splits a byte buffer into JSON-like tokens on demand. readTokenId classifies one token at the
 * current stream position, and readToken skips layout tokens until it reaches a meaningful one.
 * Iterator seeks the shared stream to its own saved position before each read, so several
 * iterators can walk one buffer. readText pulls a token's bytes back out and restores the stream
 * position afterwards.
 */
#include <bkf/Json.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace bkf {

namespace {

bool isAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// The C library's isspace in the "C" locale.
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string Json::Token::readToken() const
{
    // Indexed by token id; ids without a display name print as "?".
    static const char* const names[] = {"None", "NewLine", "Number", "Whitespace", "Colon", "?",  "String",
                                        "?",    "{",       "}",      "[",          "]",     "End"};
    // Ids outside the table also print as "?".
    if (id < 0 || id >= static_cast<int>(std::size(names)))
        return "?";
    return names[id];
}

std::ostream& operator<<(std::ostream& stream, const Json::Token& token)
{
    return stream << token.readToken();
}

Json::TokenReader::Iterator::Iterator(TokenReader& reader, std::streampos position)
    : m_reader(&reader), m_position(position)
{
    // Construction reads the token at the position right away, so an iterator always holds a
    // token.
    ++*this;
}

Json::TokenReader::Iterator& Json::TokenReader::Iterator::operator++()
{
    // The seek comes first because other iterators and readText share the stream; the next read
    // then starts where this token ended.
    m_reader->m_stream.seek(static_cast<int>(m_position));
    m_reader->readToken(m_token);
    m_position = m_token.end;
    return *this;
}

Json::TokenReader::Iterator Json::TokenReader::Iterator::operator++(int)
{
    Iterator old = *this;
    ++*this;
    return old;
}

bool Json::TokenReader::load(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input.is_open())
        return false;
    // The whole file is read into memory, and tokens are read from that buffer afterwards.
    std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    m_stream = QZPackBufferStream(std::move(text));
    return true;
}

void Json::TokenReader::parse(const std::vector<char>& text)
{
    m_stream.setBuffer(text);
}

Json::TokenReader::Iterator Json::TokenReader::begin()
{
    return Iterator(*this, 0);
}

Json::TokenReader::Iterator Json::TokenReader::end()
{
    return Iterator(*this, m_stream.getLength());
}

int Json::TokenReader::readTokenId()
{
    // An exhausted stream and a NUL byte both give End, which readToken never skips, so scanning
    // stops there.
    if (m_stream.eof())
        return Token::End;
    char c = 0;
    m_stream.read(&c, 1);
    switch (c)
    {
    case '\0':
        return Token::End;
    case ' ':
    case '\t':
        // A run that starts with a space or tab also absorbs following spaces, tabs, carriage
        // returns, vertical tabs and form feeds, but stops before a newline so the newline stays
        // its own token.
        while (m_stream.peek() != -1 && m_stream.peek() != '\n' && isSpace(m_stream.peek()))
            m_stream.ignore(1, -1);
        return Token::Whitespace;
    case '\n':
        return Token::NewLine;
    case '"':
        return readQuotedString();
    case ',':
        return Token::Comma;
    case ':':
        return Token::Colon;
    case '{':
        return Token::StartHash;
    case '}':
        return Token::EndHash;
    case '[':
        return Token::StartArray;
    case ']':
        return Token::EndArray;
    default:
        // A lone '-' also counts as a number; strtol turns its text into 0.
        if (c == '-' || isDigit(c))
            return readNumber();
        if (isAsciiLetter(c))
            return readString();
        // Any other byte, including a '\r' that starts a token, is None and gets skipped.
        return Token::None;
    }
}

void Json::TokenReader::readToken(Token& token)
{
    for (;;)
    {
        const int start = m_stream.tell();
        const int id = readTokenId();
        // Loops until it reads a token that carries meaning; layout tokens and unknown bytes are
        // dropped.
        if (id != Token::None && id != Token::NewLine && id != Token::Whitespace && id != Token::Reserved)
        {
            token.id = id;
            token.start = start;
            token.end = m_stream.tell();
            return;
        }
    }
}

int Json::TokenReader::readString()
{
    // Bare words are letters only, so "null" is one token but "a1" splits into a word and a
    // number.
    while (isAsciiLetter(m_stream.peek()))
        m_stream.ignore(1, -1);
    return Token::String;
}

int Json::TokenReader::readQuotedString()
{
    // Skips ahead to the next '"', giving a backslash before it no special handling.
    m_stream.ignore(std::numeric_limits<long>::max(), '"');
    return Token::String;
}

int Json::TokenReader::readNumber()
{
    // Reads digits, then at most one '.' and its digits: "-12.5x" yields "-12.5", and an exponent
    // such as "e5" is left for the next token.
    while (isDigit(m_stream.peek()))
        m_stream.ignore(1, -1);
    if (m_stream.peek() == '.')
    {
        m_stream.ignore(1, -1);
        while (isDigit(m_stream.peek()))
            m_stream.ignore(1, -1);
    }
    return Token::Number;
}

std::string Json::TokenReader::readText(const Token& token)
{
    return readText(token.start, static_cast<long>(token.end - token.start));
}

std::string Json::TokenReader::readText(std::streampos position, long count)
{
    const int length = m_stream.getLength();
    const auto start = static_cast<std::streamoff>(position);
    // Out-of-range requests give an empty string: with length 10, start 8 and count 3, the range
    // runs past the end.
    if (count <= 0 || start < 0 || start > length || count > length - start)
        return {};
    // The position is restored afterwards, so reading text between token reads leaves the stream
    // where it was.
    const int saved = m_stream.tell();
    std::string text(static_cast<std::size_t>(count), '\0');
    m_stream.seek(static_cast<int>(start));
    m_stream.read(text.data(), text.size());
    m_stream.seek(saved);
    return text;
}

} // namespace bkf
