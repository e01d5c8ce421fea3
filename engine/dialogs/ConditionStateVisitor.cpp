/*
 * Turns one visited condition into a once-state record; a condition of the other mode, or a code
 * condition, leaves getState empty.
 */
#include "dialogs/ConditionStateVisitor.h"

#include "dialogs/DialogPlayer.h"

namespace bk {

ConditionStateVisitor::ConditionStateVisitor(const DialogPlayer& player, DialogSelectMode mode)
    : m_player(player), m_mode(mode)
{
}

void ConditionStateVisitor::visit(const Ast::OnceCondition& node)
{
    if (m_mode == DialogSelectMode::Choose)
        setState(node.line, DialogConditionMode::Once);
}

void ConditionStateVisitor::visit(const Ast::ShowOnceCondition& node)
{
    if (m_mode == DialogSelectMode::Show)
        setState(node.line, DialogConditionMode::ShowOnce);
}

void ConditionStateVisitor::visit(const Ast::OnceEverCondition& node)
{
    if (m_mode == DialogSelectMode::Choose)
        setState(node.line, DialogConditionMode::OnceEver);
}

void ConditionStateVisitor::visit(const Ast::TempOnceCondition& node)
{
    if (m_mode == DialogSelectMode::Show)
        setState(node.line, DialogConditionMode::TempOnce);
}

void ConditionStateVisitor::setState(int line, DialogConditionMode mode)
{
    // Actor and dialog are read from the player when the condition is visited, so the record
    // belongs to whichever actor and dialog are current then. A later matching condition replaces
    // the earlier record.
    m_state = DialogConditionState{mode, m_player.getActor(), m_player.getDialogName(), line};
}

} // namespace bk
