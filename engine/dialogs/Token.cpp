/*
 * Gives token kinds readable names and prints a token as its byte range and kind, for log
 * messages.
 */
#include "dialogs/Token.h"

namespace bk {

const char* Token::readToken() const
{
    // WaitWhile and Dollar have no case here and print as "?", as any value outside the enum does.
    switch (id)
    {
    case TokenId::None:
        return "None";
    case TokenId::NewLine:
        return "NewLine";
    case TokenId::Identifier:
        return "Identifier";
    case TokenId::Number:
        return "Number";
    case TokenId::Whitespace:
        return "Whitespace";
    case TokenId::Colon:
        return "Colon";
    case TokenId::Condition:
        return "Condition";
    case TokenId::String:
        return "String";
    case TokenId::Assign:
        return "Assign";
    case TokenId::Comment:
        return "Comment";
    case TokenId::Goto:
        return "Goto";
    case TokenId::Code:
        return "Code";
    case TokenId::End:
        return "End";
    default:
        return "?";
    }
}

std::ostream& operator<<(std::ostream& os, const Token& token)
{
    // The positions are cast to long long so their numeric offsets are printed, e.g. "[4,9]
    // Identifier".
    return os << "[" << static_cast<long long>(token.start) << "," << static_cast<long long>(token.end) << "] "
              << token.readToken();
}

} // namespace bk
