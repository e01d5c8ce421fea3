/*
 * Builds the tree of one dialog file by recursive descent over the reader's token iterator. A file
 * is a list of labels, each a colon and a name followed by statements up to the next colon or the
 * end; a statement is an optional expression followed by any number of bracketed conditions.
 * Operands are read back as text through the reader. Hard errors throw through fail, while stray
 * tokens and out-of-range pauses are logged and skipped or clamped.
 */
#include "dialogs/VornParser.h"

#include "services/Logger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace bk {

namespace {

/// The longest pause a dialog may ask for, in seconds (a day).
constexpr float MaxPauseSeconds = 86400.f;

/// A decimal integer as strtol reads it, saturated to the int range; no number gives 0.
int readInt(const std::string& text)
{
    // long may be wider than int, hence the clamps; e.g. "99999999999" gives INT_MAX where long
    // has 64 bits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

/// A new node with one field set.
template <typename Node, typename Value>
std::unique_ptr<Ast::Expression> makeNode(Value Node::*field, Value value)
{
    // The node is default-constructed and only the given member is set, e.g.
    // makeNode(&Ast::Pause::time, 1.5f).
    auto node = std::make_unique<Node>();
    (*node).*field = std::move(value);
    return node;
}

} // namespace

float VornParser::readPause(const Token& operand)
{
    // Characters after the number are ignored, and text without a number gives 0.
    const float time = std::strtof(m_reader.readText(operand).c_str(), nullptr);
    // NaN is checked first because it fails both range comparisons below and would otherwise pass
    // through unchanged.
    if (std::isnan(time))
    {
        logWarn("A pause of {} seconds reads as 0{}", time, where(operand));
        return 0;
    }
    if (time < 0 || time > MaxPauseSeconds)
    {
        const float clamped = time < 0 ? 0.f : MaxPauseSeconds;
        logWarn("A pause of {} seconds reads as {}{}", time, clamped, where(operand));
        return clamped;
    }
    return time;
}

VornParser::VornParser(VornTokenReader& reader) : m_reader(reader), m_it(reader.begin()) {}

std::unique_ptr<Ast::CompilationUnit> VornParser::parse()
{
    auto unit = std::make_unique<Ast::CompilationUnit>();
    // parseLabel consumes at least two tokens, so this loop always advances.
    while (m_it->id != TokenId::End)
        unit->labels.push_back(parseLabel());
    return unit;
}

std::unique_ptr<Ast::Label> VornParser::parseLabel()
{
    auto label = std::make_unique<Ast::Label>();
    // The first token is taken as the colon without checking its kind, and the next one as the
    // label's name.
    consume(); // the colon
    label->name = m_reader.readText(consume());
    // parseStatement consumes at least one token on each call, so this loop ends.
    while (m_it->id != TokenId::Colon && m_it->id != TokenId::End)
    {
        if (auto statement = parseStatement())
            label->statements.push_back(std::move(statement));
    }
    return label;
}

std::unique_ptr<Ast::Statement> VornParser::parseStatement()
{
    auto statement = std::make_unique<Ast::Statement>();
    statement->expression = parseExpression();
    while (m_it->id == TokenId::Condition)
        statement->conditions.push_back(parseCondition());
    // A statement may consist of conditions alone, without an expression.
    if (statement->expression || !statement->conditions.empty())
        return statement;

    // A token that begins no statement (a text, a "$" reference or "=" where a statement is expected).
    const Token skipped = consume();
    logWarn("Skipped a {} token that begins no statement{}", skipped.readToken(), where(skipped));
    return nullptr;
}

std::unique_ptr<Ast::Expression> VornParser::parseExpression()
{
    // The three-token look-ahead tells a say line (actor, colon, text) from an instruction that
    // also begins with an identifier; it must come before the Identifier case below, which would
    // otherwise take it.
    if (match({TokenId::Identifier, TokenId::Colon, TokenId::String}))
        return parseSayExpression();
    switch (m_it->id)
    {
    case TokenId::WaitWhile:
        return parseWaitWhileExpression();
    case TokenId::Identifier:
        return parseInstructionExpression();
    case TokenId::Goto:
        return parseGotoExpression();
    case TokenId::Number:
        return parseChoiceExpression();
    case TokenId::Code:
        return parseCodeExpression();
    default:
        return nullptr;
    }
}

std::unique_ptr<Ast::Condition> VornParser::parseCondition()
{
    const Token token = consume();
    const std::string text = innerText(token, "condition");
    // asked only now, so that the newline ending the condition's line is already known
    const int line = m_reader.getLine(token);
    // Keywords are compared with the inner text exactly: "[once]" gives a once condition, while "[
    // once ]" becomes a code condition with the text " once ".
    if (text == "once")
        return std::make_unique<Ast::OnceCondition>(line);
    if (text == "showonce")
        return std::make_unique<Ast::ShowOnceCondition>(line);
    if (text == "onceever")
        return std::make_unique<Ast::OnceEverCondition>(line);
    if (text == "temponce")
        return std::make_unique<Ast::TempOnceCondition>(line);
    auto condition = std::make_unique<Ast::CodeCondition>(line);
    condition->code = text;
    return condition;
}

std::unique_ptr<Ast::Expression> VornParser::parseSayExpression()
{
    auto say = std::make_unique<Ast::Say>();
    say->actor = m_reader.readText(consume());
    consume(); // the colon
    // The quotes are removed: "hello" in quotes gives hello.
    say->text = innerText(consume(), "say");
    return say;
}

std::unique_ptr<Ast::Expression> VornParser::parseWaitWhileExpression()
{
    static constexpr std::size_t ConditionStart = 10; // behind "waitwhile" and one separating byte
    const Token token = consume();
    const std::string text = m_reader.readText(token);
    // A token of just "waitwhile" has 9 bytes and fails; "waitwhile x" gives the condition "x".
    if (text.size() < ConditionStart)
        fail("A waitwhile needs a condition", token);
    auto waitWhile = std::make_unique<Ast::WaitWhile>();
    waitWhile->condition = text.substr(ConditionStart);
    return waitWhile;
}

std::unique_ptr<Ast::Expression> VornParser::parseInstructionExpression()
{
    const Token wordToken = consume();
    const std::string word = m_reader.readText(wordToken);
    // an optional operand is taken only when the next token is of its kind, whatever line it is on
    const auto optionalOperand = [this](TokenId id) -> std::optional<std::string> {
        if (m_it->id != id)
            return std::nullopt;
        return m_reader.readText(consume());
    };
    const auto operandText = [&](TokenId id) { return optionalOperand(id).value_or(""); };

    if (word == "shutup")
        return std::make_unique<Ast::Shutup>();
    // pause takes the next token as its seconds, whatever its kind.
    if (word == "pause")
        return makeNode(&Ast::Pause::time, readPause(consume()));
    if (word == "waitfor")
        return makeNode(&Ast::WaitFor::actor, operandText(TokenId::Identifier));
    if (word == "parrot")
    {
        const auto operand = optionalOperand(TokenId::Identifier);
        // No operand means on; otherwise only the lowercase word "yes" turns it on, and any other
        // word turns it off.
        return makeNode(&Ast::Parrot::active, !operand || *operand == "yes");
    }
    if (word == "dialog")
        return makeNode(&Ast::Dialog::actor, operandText(TokenId::Identifier));
    if (word == "override")
        return makeNode(&Ast::Override::label, operandText(TokenId::Identifier));
    if (word == "allowobjects")
    {
        const auto operand = optionalOperand(TokenId::Identifier);
        // Here the operand is compared with uppercase "YES"; no operand allows objects.
        return makeNode(&Ast::AllowObjects::allow, !operand || *operand == "YES");
    }
    if (word == "limit")
        return makeNode(&Ast::Limit::max, readInt(operandText(TokenId::Number)));
    fail("Unknown instruction: " + word, wordToken);
}

std::unique_ptr<Ast::Goto> VornParser::parseGotoExpression()
{
    auto gotoExpression = std::make_unique<Ast::Goto>();
    consume(); // the arrow
    // The token after the arrow is the label name, whatever its kind.
    gotoExpression->label = m_reader.readText(consume());
    return gotoExpression;
}

std::unique_ptr<Ast::Expression> VornParser::parseChoiceExpression()
{
    auto choice = std::make_unique<Ast::Choice>();
    choice->number = readInt(m_reader.readText(consume()));
    const Token text = consume();
    // A "$" token is kept whole, "$" included; any other token loses its first and last byte. A
    // goto must follow the text.
    choice->text = text.id == TokenId::Dollar ? m_reader.readText(text) : innerText(text, "choice");
    choice->gotoExpression = parseGotoExpression();
    return choice;
}

std::unique_ptr<Ast::Expression> VornParser::parseCodeExpression()
{
    auto code = std::make_unique<Ast::Code>();
    // Drops the leading "!" so only the code remains.
    code->code = m_reader.readText(consume()).substr(1);
    return code;
}

bool VornParser::match(std::initializer_list<TokenId> ids) const
{
    // Works on a copy of the iterator: the reader's stream moves, but m_it does not.
    auto it = m_it;
    bool first = true;
    for (const TokenId id : ids)
    {
        if (!first)
            ++it;
        first = false;
        if (it->id != id)
            return false;
    }
    return true;
}

Token VornParser::consume()
{
    // The post-increment returns the old token after the iterator has already read the next one.
    return *m_it++;
}

std::string VornParser::innerText(const Token& token, const char* what)
{
    const std::string text = m_reader.readText(token);
    // An End token or a token without bytes throws; a one-byte token, such as a lone quote at the
    // end of input, gives "".
    if (token.id == TokenId::End || text.empty())
        fail(std::string("The text of a ") + what + " is missing", token);
    if (text.size() < 2)
        return {};
    return text.substr(1, text.size() - 2);
}

std::string VornParser::where(const Token& token)
{
    // a file without newlines has one line
    const int line = std::max(1, m_reader.getLine(token));
    return " (dialog '" + m_reader.getPath() + "', line " + std::to_string(line) + ")";
}

void VornParser::fail(const std::string& message, const Token& token)
{
    throw std::domain_error(message + where(token));
}

} // namespace bk
