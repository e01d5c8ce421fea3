/*
 * Renders a dialog syntax tree as text by walking it as a visitor. of() runs a fresh dump over
 * each label of the unit. A label writes ':name' and then visits its statements. A statement
 * writes one indented line: its expression, then its conditions, all appended in visit order to
 * the one m_text buffer. Two trees that print the same text therefore match label for label and
 * statement for statement.
 */
#pragma once

// The syntax tree of a dialog as text, one statement a line, for comparing trees in tests.

#include "dialogs/Ast.h"

#include "TestNames.h"

#include <string>

namespace brelk::testing {

class AstDump : public bk::Ast::AstVisitor
{
public:
    // Each call builds its own dump, so text from one unit never carries into the next. A unit
    // with no labels yields an empty string.
    static std::string of(const bk::Ast::CompilationUnit& unit)
    {
        AstDump dump;
        for (const auto& label : unit.labels)
            label->accept(dump);
        return dump.m_text;
    }

    void visit(const bk::Ast::Label& node) override
    {
        m_text += ":" + node.name + "\n";
        for (const auto& statement : node.statements)
            statement->accept(*this);
    }
    void visit(const bk::Ast::Statement& node) override
    {
        // The leading space sets statement lines apart from ':' label lines. A statement without
        // an expression prints '-' so its line is never blank.
        m_text += " ";
        if (node.expression)
            node.expression->accept(*this);
        else
            m_text += "-";
        // Conditions go on the same line after the expression, so a statement and its guards
        // compare as one line.
        for (const auto& condition : node.conditions)
            condition->accept(*this);
        m_text += "\n";
    }
    void visit(const bk::Ast::Say& node) override { m_text += "say " + node.actor + " '" + node.text + "'"; }
    void visit(const bk::Ast::Choice& node) override
    {
        // The number, the quoted text and the goto all share one line, e.g. "choice 1 'Hello' goto
        // hello".
        m_text += "choice " + std::to_string(node.number) + " '" + node.text + "' ";
        node.gotoExpression->accept(*this);
    }
    void visit(const bk::Ast::Code& node) override { m_text += "code '" + node.code + "'"; }
    void visit(const bk::Ast::Goto& node) override { m_text += "goto " + node.label; }
    void visit(const bk::Ast::Shutup&) override { m_text += "shutup"; }
    void visit(const bk::Ast::Pause& node) override { m_text += "pause " + shortestText(node.time); }
    void visit(const bk::Ast::WaitFor& node) override { m_text += "waitfor '" + node.actor + "'"; }
    void visit(const bk::Ast::Parrot& node) override { m_text += node.active ? "parrot on" : "parrot off"; }
    void visit(const bk::Ast::Dialog& node) override { m_text += "dialog '" + node.actor + "'"; }
    void visit(const bk::Ast::Override& node) override { m_text += "override '" + node.label + "'"; }
    void visit(const bk::Ast::AllowObjects& node) override
    {
        m_text += node.allow ? "allowobjects on" : "allowobjects off";
    }
    void visit(const bk::Ast::WaitWhile& node) override { m_text += "waitwhile '" + node.condition + "'"; }
    void visit(const bk::Ast::Limit& node) override { m_text += "limit " + std::to_string(node.max); }
    void visit(const bk::Ast::CodeCondition& node) override { condition("code '" + node.code + "'", node); }
    void visit(const bk::Ast::OnceCondition& node) override { condition("once", node); }
    void visit(const bk::Ast::ShowOnceCondition& node) override { condition("showonce", node); }
    void visit(const bk::Ast::OnceEverCondition& node) override { condition("onceever", node); }
    void visit(const bk::Ast::TempOnceCondition& node) override { condition("temponce", node); }

private:
    void condition(const std::string& text, const bk::Ast::Condition& node)
    {
        m_text += " [" + text + "@" + std::to_string(node.line) + "]";
    }

    // Holds the whole dump. Every visit appends to it, and of() returns it once all labels are
    // visited.
    std::string m_text;
};

} // namespace brelk::testing
