#pragma once

// The syntax tree of one dialog file: labels holding statements, each an optional expression and its
// bracketed conditions. Ownership is strictly downward; a node's accept calls the visitor's visit for
// its own class and never visits its children.

#include <memory>
#include <string>
#include <vector>

namespace bk::Ast {

class AstVisitor;

class Node
{
public:
    virtual ~Node() = default;
    virtual void accept(AstVisitor& visitor) const = 0;
};

class Expression : public Node
{
};

class Condition : public Node
{
public:
    explicit Condition(int lineNumber) : line(lineNumber) {}
    int line; ///< 1-based line of the condition in the file: part of a once-state's identity
};

class Statement final : public Node
{
public:
    void accept(AstVisitor& visitor) const override;
    std::unique_ptr<Expression> expression;
    std::vector<std::unique_ptr<Condition>> conditions;
};

class Label final : public Node
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string name;
    std::vector<std::unique_ptr<Statement>> statements;
};

class Goto final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string label;
};

class Say final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string actor;
    std::string text;
};

class Choice final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    int number{0};
    std::string text; ///< without quotes, or a whole "$" reference
    std::unique_ptr<Goto> gotoExpression;
};

class Code final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string code;
};

class Shutup final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
};

class Pause final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    float time{0}; ///< seconds
};

class WaitFor final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string actor;
};

class Parrot final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    bool active{true};
};

class Dialog final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string actor;
};

class Override final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string label;
};

class AllowObjects final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    bool allow{true};
};

class WaitWhile final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    std::string condition;
};

class Limit final : public Expression
{
public:
    void accept(AstVisitor& visitor) const override;
    int max{0};
};

class CodeCondition final : public Condition
{
public:
    using Condition::Condition;
    void accept(AstVisitor& visitor) const override;
    std::string code;
};

class OnceCondition final : public Condition
{
public:
    using Condition::Condition;
    void accept(AstVisitor& visitor) const override;
};

class ShowOnceCondition final : public Condition
{
public:
    using Condition::Condition;
    void accept(AstVisitor& visitor) const override;
};

class OnceEverCondition final : public Condition
{
public:
    using Condition::Condition;
    void accept(AstVisitor& visitor) const override;
};

class TempOnceCondition final : public Condition
{
public:
    using Condition::Condition;
    void accept(AstVisitor& visitor) const override;
};

/// A parsed file: its labels in file order. Labels may share a name.
class CompilationUnit
{
public:
    virtual ~CompilationUnit() = default;
    std::vector<std::unique_ptr<Label>> labels;
};

/// Every visit calls defaultVisit, which does nothing: a visitor overrides only the nodes it handles.
class AstVisitor
{
public:
    virtual ~AstVisitor() = default;
    virtual void visit(const Statement& node);
    virtual void visit(const Label& node);
    virtual void visit(const Say& node);
    virtual void visit(const Choice& node);
    virtual void visit(const Code& node);
    virtual void visit(const Goto& node);
    virtual void visit(const CodeCondition& node);
    virtual void visit(const OnceCondition& node);
    virtual void visit(const ShowOnceCondition& node);
    virtual void visit(const OnceEverCondition& node);
    virtual void visit(const TempOnceCondition& node);
    virtual void visit(const Shutup& node);
    virtual void visit(const Pause& node);
    virtual void visit(const WaitFor& node);
    virtual void visit(const Parrot& node);
    virtual void visit(const Dialog& node);
    virtual void visit(const Override& node);
    virtual void visit(const AllowObjects& node);
    virtual void visit(const WaitWhile& node);
    virtual void visit(const Limit& node);
    virtual void defaultVisit(const Node& node);
};

} // namespace bk::Ast
