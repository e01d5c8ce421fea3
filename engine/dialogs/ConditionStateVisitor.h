#pragma once

#include "dialogs/Ast.h"
#include "dialogs/DialogConditionState.h"

#include <optional>

namespace bk {

class DialogPlayer;

/// When once-states are recorded: as a statement passes its conditions, or as a choice is taken.
enum class DialogSelectMode : int
{
    Show = 0,
    Choose = 1,
};

/// The once-state record a condition leaves: showonce and temponce when shown, once and onceever when
/// chosen; for the player's current actor and dialog.
class ConditionStateVisitor final : public Ast::AstVisitor
{
public:
    ConditionStateVisitor(const DialogPlayer& player, DialogSelectMode mode);

    using Ast::AstVisitor::visit;
    void visit(const Ast::OnceCondition& node) override;
    void visit(const Ast::ShowOnceCondition& node) override;
    void visit(const Ast::OnceEverCondition& node) override;
    void visit(const Ast::TempOnceCondition& node) override;

    const std::optional<DialogConditionState>& getState() const { return m_state; }

private:
    void setState(int line, DialogConditionMode mode);

    const DialogPlayer& m_player;
    DialogSelectMode m_mode;
    std::optional<DialogConditionState> m_state;
};

} // namespace bk
