#pragma once

#include "dialogs/Ast.h"
#include "dialogs/DialogConditionAbstract.h"
#include "dialogs/DialogConditionState.h"
#include "dialogs/DialogContextAbstract.h"
#include "dialogs/DialogFiles.h"
#include "dialogs/DialogState.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bk {

class DialogScriptAbstract;

/// The player's own states; the public `bk::DialogState` maps them to None, Active and WaitingForChoice.
enum class DialogPlayerState : int
{
    None = 0,               ///< no label: no dialog, or the dialog is over
    Start = 1,              ///< a label was just selected
    Running = 2,            ///< executing statements
    WaitingForChoice = 3,   ///< choices are offered
    WaitingForFunction = 4, ///< waiting for the wait function of a statement
    WaitingForParrot = 5,   ///< waiting while the actor says the chosen line
};

/// Interprets one dialog at a time: selects a label, executes its statements one per step, offers the
/// choice statements in nine slots, waits on what the statements started, follows gotos and the chosen
/// choices and keeps the once-states of conditions. It sees the game only through `DialogScriptAbstract`.
///
/// A goto runs its target label within the same step. A dialog whose labels keep selecting each other
/// without waiting ends after `MaxLabelSelections` selections in one step. A script that starts another
/// dialog from inside a step ends the interrupted pass; the old tree lives until the outermost step
/// returns.
class DialogPlayer final : public DialogContextAbstract, public DialogConditionAbstract
{
public:
    static constexpr int SlotCount = 9;
    static constexpr int MaxLabelSelections = 256;
    using Slots = std::array<const Ast::Statement*, SlotCount>;

    explicit DialogPlayer(DialogScriptAbstract& script, DialogFiles files = DialogFiles::fromEngineSettings());
    ~DialogPlayer() override;

    /// Loads and parses dialog + ".bvorn" and selects the label. A missing file (std::logic_error) or a
    /// malformed one (std::domain_error) leaves the player as it was.
    void start(const std::string& actor, const std::string& dialog, const std::string& label);
    /// One step; called once per engine update.
    void update();
    /// Takes the n-th offered choice (1-based, counting only filled slots in slot order).
    void choose(int n);
    /// Ends the dialog at once, wherever it is: no choices, nothing waited for; the once-states stay.
    void stop();

    DialogState getState() const;
    DialogPlayerState getPlayerState() const { return m_state; }
    const Slots& getSlots() const { return m_slots; }
    /// The actor key: whose once-states count and who parrots a chosen line.
    const std::string& getActor() const { return m_actor; }
    const std::string& getDialogName() const { return m_dialogName; }
    bool isParrot() const { return m_parrot; }
    bool isAllowObjects() const { return m_allowObjects; }
    int getLimit() const { return m_limit; }
    const std::string& getOverride() const { return m_override; }

    /// The once-state records, in recording order; savegames read and replace them.
    const std::vector<DialogConditionState>& getStates() const { return m_states; }
    void setStates(std::vector<DialogConditionState> states) { m_states = std::move(states); }

    // the context operations
    void allowObjects(bool allow) override;
    void dialog(const std::string& actor) override;
    void execute(const std::string& code) override;
    void gotoLabel(const std::string& label) override;
    void limit(int max) override;
    void override(const std::string& label) override;
    void parrot(bool active) override;
    std::function<bool()> pause(bkf::TimeSpan time) override;
    std::function<bool()> say(const std::string& actor, const std::string& text) override;
    void shutup() override;
    std::function<bool()> waitFor(const std::string& actor) override;
    std::function<bool()> waitWhile(const std::string& condition) override;

    // the condition operations
    bool isOnce(int line) const override;
    bool isShowOnce(int line) const override;
    bool isOnceEver(int line) const override;
    bool isTempOnce(int line) const override;
    bool executeCondition(const std::string& code) const override;

private:
    class StepScope;

    void resetState();
    void selectLabel(const std::string& name);
    void running();
    void run(const Ast::Statement& statement);
    bool acceptConditions(const Ast::Statement& statement);
    void addChoice(const Ast::Statement& statement, const Ast::Choice& choice);
    bool gotoNextLabel();
    void endDialog();
    void clearChoices();
    bool choicesReady() const;
    bool hasState(DialogConditionMode mode, int line, bool anyActor) const;
    /// Runs one step, ending the dialog when something in it throws.
    template <typename Step>
    void guarded(const char* what, Step&& step);

    DialogScriptAbstract& m_script;
    DialogFiles m_files;
    std::string m_dialogName;
    std::unique_ptr<Ast::CompilationUnit> m_unit;
    Slots m_slots{};
    const Ast::Label* m_label{nullptr};
    int m_index{0};
    DialogPlayerState m_state{DialogPlayerState::None};
    std::string m_actor;
    bool m_parrot{true};
    bool m_allowObjects{false};
    int m_limit{6};
    std::string m_override;
    std::function<bool()> m_waitFunction;
    std::vector<DialogConditionState> m_states;
    std::string m_nextLabel;

    // guards of the steps: nesting depth, label selections in the outermost step, the number of the
    // started dialog (a nested start changes it) and the trees replaced while a step still walks them
    int m_depth{0};
    int m_selections{0};
    unsigned m_generation{0};
    std::vector<std::unique_ptr<Ast::CompilationUnit>> m_retiredUnits;
};

} // namespace bk
