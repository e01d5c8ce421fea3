/*
 * Double dispatch for the dialog syntax tree: each accept calls the visitor overload for its own
 * class, and each default overload forwards to defaultVisit.
 */
#include "dialogs/Ast.h"

namespace bk::Ast {

// Each accept picks its visit overload by the static type of *this. No overload takes Node,
// Expression or Condition, so a new node class needs its own visit overload in AstVisitor as well
// as an accept.
void Statement::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Label::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Say::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Choice::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Code::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Goto::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void CodeCondition::accept(AstVisitor& visitor) const { visitor.visit(*this); }
// The four once-kinds carry nothing but the line from Condition; only their separate classes let
// ConditionVisitor and ConditionStateVisitor treat them differently.
void OnceCondition::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void ShowOnceCondition::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void OnceEverCondition::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void TempOnceCondition::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Shutup::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Pause::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void WaitFor::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Parrot::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Dialog::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Override::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void AllowObjects::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void WaitWhile::accept(AstVisitor& visitor) const { visitor.visit(*this); }
void Limit::accept(AstVisitor& visitor) const { visitor.visit(*this); }

// A visitor that overrides some of these overloads needs a using-declaration, as ConditionVisitor
// has, or the rest are hidden when called through the derived type.
void AstVisitor::visit(const Statement& node) { defaultVisit(node); }
void AstVisitor::visit(const Label& node) { defaultVisit(node); }
void AstVisitor::visit(const Say& node) { defaultVisit(node); }
void AstVisitor::visit(const Choice& node) { defaultVisit(node); }
void AstVisitor::visit(const Code& node) { defaultVisit(node); }
void AstVisitor::visit(const Goto& node) { defaultVisit(node); }
void AstVisitor::visit(const CodeCondition& node) { defaultVisit(node); }
void AstVisitor::visit(const OnceCondition& node) { defaultVisit(node); }
void AstVisitor::visit(const ShowOnceCondition& node) { defaultVisit(node); }
void AstVisitor::visit(const OnceEverCondition& node) { defaultVisit(node); }
void AstVisitor::visit(const TempOnceCondition& node) { defaultVisit(node); }
void AstVisitor::visit(const Shutup& node) { defaultVisit(node); }
void AstVisitor::visit(const Pause& node) { defaultVisit(node); }
void AstVisitor::visit(const WaitFor& node) { defaultVisit(node); }
void AstVisitor::visit(const Parrot& node) { defaultVisit(node); }
void AstVisitor::visit(const Dialog& node) { defaultVisit(node); }
void AstVisitor::visit(const Override& node) { defaultVisit(node); }
void AstVisitor::visit(const AllowObjects& node) { defaultVisit(node); }
void AstVisitor::visit(const WaitWhile& node) { defaultVisit(node); }
void AstVisitor::visit(const Limit& node) { defaultVisit(node); }
// Ignoring the node leaves a visitor's state unchanged on any node it does not handle; for
// ConditionVisitor, isAccepted then stays true.
void AstVisitor::defaultVisit(const Node&) {}

} // namespace bk::Ast
