#pragma once

#include "dialogs/Ast.h"
#include "dialogs/VornTokenReader.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace bk {

/// Turns the tokens of one dialog file into a syntax tree: a recursive-descent parser without error
/// recovery. Malformed input throws std::domain_error naming the file and the line; the tree built so
/// far is released on the way out.
class VornParser
{
public:
    explicit VornParser(VornTokenReader& reader);

    std::unique_ptr<Ast::CompilationUnit> parse();

private:
    std::unique_ptr<Ast::Label> parseLabel();
    std::unique_ptr<Ast::Statement> parseStatement();
    std::unique_ptr<Ast::Expression> parseExpression();
    std::unique_ptr<Ast::Condition> parseCondition();
    std::unique_ptr<Ast::Expression> parseSayExpression();
    std::unique_ptr<Ast::Expression> parseWaitWhileExpression();
    std::unique_ptr<Ast::Expression> parseInstructionExpression();
    std::unique_ptr<Ast::Goto> parseGotoExpression();
    std::unique_ptr<Ast::Expression> parseChoiceExpression();
    std::unique_ptr<Ast::Expression> parseCodeExpression();

    /// Whether the tokens from the current one on have exactly these kinds; consumes nothing.
    bool match(std::initializer_list<TokenId> ids) const;
    /// A pause's seconds: NaN reads as 0, the rest is held to 0 to a day (with a warning).
    float readPause(const Token& operand);
    /// Takes the current token and advances.
    Token consume();
    /// A token's text without its first and last byte (quotes, brackets).
    std::string innerText(const Token& token, const char* what);
    /// " (dialog '<file>', line <n>)" for messages.
    std::string where(const Token& token);
    [[noreturn]] void fail(const std::string& message, const Token& token);

    VornTokenReader& m_reader;
    VornTokenReader::Iterator m_it;
};

} // namespace bk
