#pragma once

#include "dialogs/Ast.h"

namespace bk {

class DialogConditionAbstract;

/// Tests one condition: script code, or whether a once-state of the condition's line is still unused.
class ConditionVisitor final : public Ast::AstVisitor
{
public:
    explicit ConditionVisitor(const DialogConditionAbstract& context);

    using Ast::AstVisitor::visit;
    void visit(const Ast::CodeCondition& node) override;
    void visit(const Ast::OnceCondition& node) override;
    void visit(const Ast::ShowOnceCondition& node) override;
    void visit(const Ast::OnceEverCondition& node) override;
    void visit(const Ast::TempOnceCondition& node) override;

    bool isAccepted() const { return m_isAccepted; }

private:
    const DialogConditionAbstract& m_context;
    bool m_isAccepted{true};
};

} // namespace bk
