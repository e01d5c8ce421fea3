/*
 * Sends each expression node to the matching call of the dialog context. Only say, pause, waitfor
 * and waitwhile store a wait function; the other visits leave m_waitFunction as it was, so a
 * visitor reused across statements would still hold an earlier function.
 */
#include "dialogs/ExpressionVisitor.h"

#include "dialogs/DialogContextAbstract.h"

namespace bk {

ExpressionVisitor::ExpressionVisitor(DialogContextAbstract& context) : m_context(context) {}

void ExpressionVisitor::visit(const Ast::Say& node) { m_waitFunction = m_context.say(node.actor, node.text); }
void ExpressionVisitor::visit(const Ast::Code& node) { m_context.execute(node.code); }
void ExpressionVisitor::visit(const Ast::Goto& node) { m_context.gotoLabel(node.label); }
void ExpressionVisitor::visit(const Ast::Shutup&) { m_context.shutup(); }

void ExpressionVisitor::visit(const Ast::Pause& node)
{
    m_waitFunction = m_context.pause(bkf::TimeSpan::interval(node.time, 1000));
}

void ExpressionVisitor::visit(const Ast::WaitFor& node) { m_waitFunction = m_context.waitFor(node.actor); }
void ExpressionVisitor::visit(const Ast::Parrot& node) { m_context.parrot(node.active); }
void ExpressionVisitor::visit(const Ast::Dialog& node) { m_context.dialog(node.actor); }
void ExpressionVisitor::visit(const Ast::Override& node) { m_context.override(node.label); }
void ExpressionVisitor::visit(const Ast::AllowObjects& node) { m_context.allowObjects(node.allow); }
void ExpressionVisitor::visit(const Ast::WaitWhile& node) { m_waitFunction = m_context.waitWhile(node.condition); }
void ExpressionVisitor::visit(const Ast::Limit& node) { m_context.limit(node.max); }

} // namespace bk
