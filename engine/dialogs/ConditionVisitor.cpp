/*
 * Evaluates one condition against a DialogConditionAbstract context, leaving the answer in
 * isAccepted.
 */
#include "dialogs/ConditionVisitor.h"

#include "dialogs/DialogConditionAbstract.h"

namespace bk {

ConditionVisitor::ConditionVisitor(const DialogConditionAbstract& context) : m_context(context) {}

// Each visit overwrites m_isAccepted, so a visitor reused for several conditions keeps only the
// last result; a visitor that has visited none still answers true.
void ConditionVisitor::visit(const Ast::CodeCondition& node) { m_isAccepted = m_context.executeCondition(node.code); }
void ConditionVisitor::visit(const Ast::OnceCondition& node) { m_isAccepted = m_context.isOnce(node.line); }
void ConditionVisitor::visit(const Ast::ShowOnceCondition& node) { m_isAccepted = m_context.isShowOnce(node.line); }
void ConditionVisitor::visit(const Ast::OnceEverCondition& node) { m_isAccepted = m_context.isOnceEver(node.line); }
void ConditionVisitor::visit(const Ast::TempOnceCondition& node) { m_isAccepted = m_context.isTempOnce(node.line); }

} // namespace bk
