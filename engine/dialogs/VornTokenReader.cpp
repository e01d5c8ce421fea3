/*
 * Scans one dialog file's bytes into tokens on demand. Each iterator advance seeks the shared
 * stream to that iterator's position, reads one token that is not skipped by dispatching on its
 * first character, and keeps the position where the stream stopped. Newlines met while scanning
 * are appended to m_newLines, which getLine binary-searches to turn a token's offset into a line.
 * Token text is not stored; readText seeks back and reads the bytes on request.
 */
#include "dialogs/VornTokenReader.h"

#include "services/Logger.h"

#include <algorithm>

namespace bk {

namespace {

bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
/// White space that continues a run of blanks: blank, tab, vertical tab, form feed, carriage return.
bool isRunSpace(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Turns a stream position into the int offset used by the buffer stream's seek and by the newline
// table.
int toInt(std::streampos position) { return static_cast<int>(static_cast<std::streamoff>(position)); }

} // namespace

VornTokenReader::Iterator::Iterator(VornTokenReader& reader, std::streampos position)
    : m_reader(&reader), m_position(position)
{
}

VornTokenReader::Iterator& VornTokenReader::Iterator::operator++()
{
    // Seeks first because another iterator or readText may have moved the shared stream since this
    // iterator last read.
    m_reader->m_stream.seek(toInt(m_position));
    m_reader->readToken(m_token);
    m_position = m_reader->m_stream.tell();
    return *this;
}

VornTokenReader::Iterator VornTokenReader::Iterator::operator++(int)
{
    Iterator previous = *this;
    ++*this;
    return previous;
}

void VornTokenReader::load(const std::string& path, const ReadBuffer& readBuffer)
{
    setBuffer(path, readBuffer(path));
}

void VornTokenReader::setBuffer(const std::string& path, const std::vector<char>& bytes)
{
    m_stream.setBuffer(bytes);
    m_path = path;
}

VornTokenReader::Iterator VornTokenReader::begin()
{
    // Advancing once from 0 leaves begin holding the first token and its position just past that
    // token.
    Iterator it(*this, 0);
    ++it;
    return it;
}

VornTokenReader::Iterator VornTokenReader::end()
{
    // Advancing from the buffer's length reads End, so end holds an End token.
    Iterator it(*this, m_stream.getLength());
    ++it;
    return it;
}

std::string VornTokenReader::readText(const Token& token)
{
    return readText(token.start, static_cast<long>(token.end - token.start));
}

std::string VornTokenReader::readText(std::streampos position, long count)
{
    std::string text;
    const int start = toInt(position);
    // Out-of-range or empty requests give an empty string; e.g. start 5 and count 4 on a 7-byte
    // buffer give "".
    if (count <= 0 || start < 0 || start > m_stream.getLength() || count > m_stream.getLength() - start)
        return text;
    m_stream.seek(start);
    text.resize(static_cast<std::size_t>(count));
    m_stream.read(text.data(), text.size());
    return text;
}

int VornTokenReader::getLine(const Token& token) const
{
    if (m_newLines.empty())
        return 0;
    // the first newline behind the token's start ends its line
    const auto next = std::upper_bound(m_newLines.begin(), m_newLines.end(), toInt(token.start));
    return static_cast<int>(next - m_newLines.begin()) + 1;
}

void VornTokenReader::readToken(Token& token)
{
    for (;;)
    {
        // The start is taken after skipped tokens, so a token never includes leading white space
        // or comments.
        const int start = m_stream.tell();
        const TokenId id = readTokenId();
        switch (id)
        {
        case TokenId::None:
        case TokenId::NewLine:
        case TokenId::Whitespace:
        case TokenId::Comment:
            continue;
        default:
            token.id = id;
            token.start = start;
            token.end = m_stream.tell();
            return;
        }
    }
}

int VornTokenReader::get()
{
    if (m_stream.eof())
        return -1;
    char c = 0;
    m_stream.read(&c, 1);
    // The cast through unsigned char keeps bytes above 127 positive, so -1 means only the end of
    // input.
    return static_cast<unsigned char>(c);
}

int VornTokenReader::peekSecond()
{
    // Reads two bytes and seeks back; -1 when fewer than two bytes remain.
    const int position = m_stream.tell();
    int second = -1;
    if (get() >= 0)
        second = get();
    m_stream.seek(position);
    return second;
}

void VornTokenReader::recordNewLine(int offset)
{
    // Skips offsets already recorded, as when a look-ahead copy rereads the same bytes.
    if (m_newLines.empty() || offset > m_newLines.back())
        m_newLines.push_back(offset);
}

TokenId VornTokenReader::readTokenId()
{
    const int c = get();
    if (c < 0)
        return TokenId::End;
    switch (c)
    {
    case '\0':
        // The stream stays on the NUL, so that every later read ends there too.
        m_stream.seek(m_stream.tell() - 1);
        return TokenId::End;
    case ' ':
    case '\t':
        // Only a blank or a tab starts a run; a carriage return on its own is an unknown
        // character, logged and skipped.
        while (peek() >= 0 && isRunSpace(peek()))
            get();
        return TokenId::Whitespace;
    case '\n':
        // tell is already past the newline, so minus 1 is the newline's own offset.
        recordNewLine(m_stream.tell() - 1);
        return TokenId::NewLine;
    case '!':
        return readCode();
    case '"':
        return readString();
    case '#':
    case ';':
        return readComment();
    case '$':
        return readDollar();
    case ':':
        return TokenId::Colon;
    case '=':
        return TokenId::Assign;
    case '[':
        return readCondition();
    case '-':
        // "->" is a goto; any other "-" begins a number, even when no digit follows.
        if (peek() == '>')
        {
            get();
            return TokenId::Goto;
        }
        return readNumber();
    default:
        break;
    }
    if (isAsciiDigit(c))
        return readNumber();
    if (isAsciiLetter(c))
        return readIdentifier(c);
    logError("unknown character: {}", static_cast<char>(c));
    return TokenId::None;
}

TokenId VornTokenReader::readRestOfLine(TokenId id, int previous)
{
    for (;;)
    {
        const int c = peek();
        if (c < 0 || c == '\n' || c == '\0')
            break;
        // A condition written after a blank stays a token of its own; 'a [ b ]' and 'a[b]' stay inside.
        if (c == '[' && previous == ' ' && peekSecond() != ' ')
            break;
        get();
        previous = c;
    }
    return id;
}

TokenId VornTokenReader::readCode() { return readRestOfLine(TokenId::Code, '!'); }

TokenId VornTokenReader::readDollar()
{
    for (;;)
    {
        const int c = peek();
        // Ends at "[", a blank, NUL, a newline or the end of input, but not at a tab.
        if (c < 0 || c == '[' || c == ' ' || c == '\0' || c == '\n')
            return TokenId::Dollar;
        get();
    }
}

TokenId VornTokenReader::readCondition()
{
    for (;;)
    {
        const int c = get();
        // Without a closing bracket the condition runs to the end of input.
        if (c < 0 || c == ']')
            return TokenId::Condition;
    }
}

TokenId VornTokenReader::readNumber()
{
    while (isAsciiDigit(peek()))
        get();
    if (peek() == '.')
    {
        get();
        while (isAsciiDigit(peek()))
            get();
    }
    return TokenId::Number;
}

TokenId VornTokenReader::readComment()
{
    while (peek() >= 0 && peek() != '\n')
        get();
    return TokenId::Comment;
}

TokenId VornTokenReader::readString()
{
    for (;;)
    {
        const int c = get();
        // There is no escape: the next quote ends the text, or the end of input does.
        if (c < 0 || c == '"')
            return TokenId::String;
    }
}

TokenId VornTokenReader::readIdentifier(int first)
{
    static constexpr char WaitWhileWord[] = "waitwhile";
    std::size_t length = 1;
    // Tracks whether the identifier still matches "waitwhile"; e.g. "wait" fails the final length
    // check, and "waitwhiles" fails the length limit on its tenth character.
    bool waitWhile = first == WaitWhileWord[0];
    for (;;)
    {
        const int c = peek();
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            break;
        get();
        waitWhile = waitWhile && length < sizeof WaitWhileWord - 1 && c == WaitWhileWord[length];
        ++length;
    }
    if (waitWhile && length == sizeof WaitWhileWord - 1)
        return readRestOfLine(TokenId::WaitWhile, WaitWhileWord[length - 1]);
    return TokenId::Identifier;
}

} // namespace bk
