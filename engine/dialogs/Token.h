#pragma once

#include <ios>
#include <ostream>

namespace bk {

/// The kinds of the dialog language's tokens.
enum class TokenId : int
{
    None = 0,       ///< one unknown character (logged and skipped)
    NewLine = 1,    ///< one "\n" (skipped)
    Identifier = 2, ///< an ASCII letter, then letters, digits and "_"
    WaitWhile = 3,  ///< the word "waitwhile" and the rest of its line
    Number = 4,     ///< a digit or "-", then digits, at most one ".", digits
    Whitespace = 5, ///< blanks and tabs (skipped)
    Colon = 6,
    Condition = 7,  ///< "[" up to and including the next "]"
    String = 8,     ///< a double-quoted text, quotes included
    Assign = 9,
    Comment = 10,   ///< "#" or ";" to the end of the line (skipped)
    Goto = 11,      ///< "->"
    Code = 12,      ///< "!" and the rest of the line
    Dollar = 13,    ///< "$" and the characters behind it
    End = 14,       ///< end of input, or a NUL byte
};

/// One token: its kind and the offsets of its first byte and one past its last. The text is read back
/// from the file when needed.
struct Token
{
    TokenId id{TokenId::End};
    std::streampos start{0};
    std::streampos end{0};

    /// The name of the token's kind, for logs.
    const char* readToken() const;
};

std::ostream& operator<<(std::ostream& os, const Token& token);

} // namespace bk
