#pragma once

#include "dialogs/Token.h"

#include <bkf/QZPackBufferStream.h>

#include <functional>
#include <ios>
#include <string>
#include <vector>

namespace bk {

/// Cuts the bytes of one dialog file into tokens on demand and answers the line of a token.
///
/// Iterators are plain values: every advance first moves the reader's stream to the iterator's own
/// position, so a copy of an iterator is the parser's look-ahead and never disturbs the original.
/// Newlines are recorded as they are first read; reading the same bytes again through a look-ahead copy
/// changes nothing. Only newline tokens count: a newline
/// inside a quoted text or a condition belongs to that token. Line numbers identify the once-states that
/// savegames keep, so this count must never change.
class VornTokenReader
{
public:
    using ReadBuffer = std::function<std::vector<char>(const std::string&)>;

    class Iterator
    {
    public:
        Iterator(VornTokenReader& reader, std::streampos position);

        const Token& operator*() const { return m_token; }
        const Token* operator->() const { return &m_token; }
        Iterator& operator++();
        Iterator operator++(int);

    private:
        VornTokenReader* m_reader;
        std::streampos m_position;
        Token m_token;
    };

    VornTokenReader() = default;

    /// Reads the whole file `path` through `readBuffer` (which throws when there is no such file; the
    /// reader then keeps its empty buffer). A reader loads one file.
    void load(const std::string& path, const ReadBuffer& readBuffer);
    /// Takes the bytes of a file named `path` directly.
    void setBuffer(const std::string& path, const std::vector<char>& bytes);

    /// The name of the loaded file, for messages.
    const std::string& getPath() const { return m_path; }

    Iterator begin();
    Iterator end();

    /// The bytes of a token.
    std::string readText(const Token& token);
    std::string readText(std::streampos position, long count);

    /// The 1-based line of a token among the newlines read so far: the line the first newline behind
    /// the token's start ends; past every recorded newline, the last one's line plus 1; 0 before any.
    int getLine(const Token& token) const;

    /// Reads the next token that is not skipped (unknown characters, newlines, white space, comments).
    void readToken(Token& token);

private:
    int get();
    int peek() const { return m_stream.peek(); }
    int peekSecond();
    void recordNewLine(int offset);

    TokenId readTokenId();
    TokenId readRestOfLine(TokenId id, int previous);
    TokenId readCode();
    TokenId readDollar();
    TokenId readCondition();
    TokenId readNumber();
    TokenId readComment();
    TokenId readString();
    TokenId readIdentifier(int first);

    bkf::QZPackBufferStream m_stream;
    std::string m_path;
    /// The offsets of the newlines read so far, in file order: the newline at index i ends line i + 1.
    /// Reading only ever continues from a position already reached, so newlines are met in file order
    /// and a newline at or before the last recorded one is already known.
    std::vector<int> m_newLines;
};

} // namespace bk
