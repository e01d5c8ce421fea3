#pragma once

#include "dialogs/Ast.h"

#include <functional>

namespace bk {

class DialogContextAbstract;

/// Executes one statement's expression on a dialog context and keeps the wait function of the
/// expressions that wait (pause, say, waitfor, waitwhile). Choices are not executed here.
class ExpressionVisitor final : public Ast::AstVisitor
{
public:
    explicit ExpressionVisitor(DialogContextAbstract& context);

    using Ast::AstVisitor::visit;
    void visit(const Ast::Say& node) override;
    void visit(const Ast::Code& node) override;
    void visit(const Ast::Goto& node) override;
    void visit(const Ast::Shutup& node) override;
    void visit(const Ast::Pause& node) override;
    void visit(const Ast::WaitFor& node) override;
    void visit(const Ast::Parrot& node) override;
    void visit(const Ast::Dialog& node) override;
    void visit(const Ast::Override& node) override;
    void visit(const Ast::AllowObjects& node) override;
    void visit(const Ast::WaitWhile& node) override;
    void visit(const Ast::Limit& node) override;

    /// The wait function of a waiting expression; empty otherwise.
    std::function<bool()>& getWaitFunction() { return m_waitFunction; }

private:
    DialogContextAbstract& m_context;
    std::function<bool()> m_waitFunction;
};

} // namespace bk
