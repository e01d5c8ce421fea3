/*
 * Interprets a parsed dialog tree one step at a time. start parses a file into a new tree and
 * selects a label. selectLabel and running then walk that label's statements: they filter them by
 * conditions, collect choice statements into nine slots and execute the rest until one returns a
 * wait function, choices are ready or the labels run out. update polls the stored wait function.
 * choose records the chosen line's once-states and then either follows its goto or first lets the
 * actor say the line. Script calls can re-enter the player, so each step runs inside a StepScope
 * and checks m_generation after every outward call, abandoning the pass when a nested start or
 * stop has changed it.
 */
#include "dialogs/DialogPlayer.h"

#include "dialogs/ConditionStateVisitor.h"
#include "dialogs/ConditionVisitor.h"
#include "services/Logger.h"
#include "dialogs/DialogScriptAbstract.h"
#include "dialogs/ExpressionVisitor.h"
#include "dialogs/VornParser.h"
#include "dialogs/VornTokenReader.h"

#include <algorithm>
#include <exception>

namespace bk {

/// Marks a step of the player (start, update, choose, a goto); the outermost one resets the count of
/// label selections when it begins and releases the trees a nested start replaced when it ends.
class DialogPlayer::StepScope
{
public:
    explicit StepScope(DialogPlayer& player) : m_player(player)
    {
        // Only the outermost scope resets the selection count, so gotos and nested starts inside a
        // step share that step's limit of 256 selections.
        if (m_player.m_depth++ == 0)
            m_player.m_selections = 0;
    }
    ~StepScope()
    {
        // Replaced trees are freed only once no step is left, since an outer running() may still
        // hold a label and a statement inside them.
        if (--m_player.m_depth == 0)
            m_player.m_retiredUnits.clear();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    DialogPlayer& m_player;
};

template <typename Step>
void DialogPlayer::guarded(const char* what, Step&& step)
{
    // Any std::exception thrown by the step is logged with the dialog name and ends the dialog, so
    // the failure stops inside the player's step.
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        logError("Dialog {}: {} failed: {}", m_dialogName, what, e.what());
        endDialog();
    }
}

DialogPlayer::DialogPlayer(DialogScriptAbstract& script, DialogFiles files)
    : m_script(script), m_files(std::move(files))
{
}

DialogPlayer::~DialogPlayer() = default;

void DialogPlayer::start(const std::string& actor, const std::string& dialog, const std::string& label)
{
    // parse into a tree of our own first: a file that fails leaves the running dialog untouched
    std::unique_ptr<Ast::CompilationUnit> unit;
    {
        VornTokenReader reader;
        // Parsing happens before the scope and outside guarded, so its exceptions reach the caller
        // while the running dialog, its state and its tree are still unchanged.
        reader.load(dialog + ".bvorn", m_files.readBuffer);
        unit = VornParser(reader).parse();
    }

    StepScope scope(*this);
    // The label is copied before resetState clears m_override, because the caller may pass a
    // reference into the player's own strings, such as getOverride().
    const std::string startLabel = label;
    resetState();
    m_actor = actor;
    m_dialogName = dialog;
    if (m_unit)
        m_retiredUnits.push_back(std::move(m_unit));
    m_unit = std::move(unit);
    // Outer steps compare against this number and stop their pass once it changes.
    ++m_generation;
    guarded("start", [&] { selectLabel(startLabel); });
}

void DialogPlayer::update()
{
    StepScope scope(*this);
    guarded("update", [&] {
        switch (m_state)
        {
        case DialogPlayerState::Start:
        case DialogPlayerState::Running:
            running();
            break;
        case DialogPlayerState::WaitingForFunction:
        case DialogPlayerState::WaitingForParrot:
        {
            // the wait function is moved out while it runs: a script it calls may start another dialog
            const unsigned generation = m_generation;
            std::function<bool()> waitFunction = std::move(m_waitFunction);
            m_waitFunction = nullptr;
            const bool isOver = !waitFunction || waitFunction();
            // If a nested start or stop happened during the wait function, the moved-out function
            // is dropped and the new dialog is left alone.
            if (generation != m_generation)
                return;
            if (!isOver)
            {
                // The wait is not over, so the function goes back to be polled on the next update.
                m_waitFunction = std::move(waitFunction);
                return;
            }
            // A statement's wait ends by stepping past that statement, and the next update resumes
            // running from there. A parrot wait instead selects the chosen line's goto label
            // within this step.
            if (m_state == DialogPlayerState::WaitingForFunction)
            {
                ++m_index;
                m_state = DialogPlayerState::Running;
            }
            else
            {
                selectLabel(m_nextLabel);
            }
            break;
        }
        case DialogPlayerState::None:
        case DialogPlayerState::WaitingForChoice:
            break;
        }
    });
}

void DialogPlayer::choose(int n)
{
    StepScope scope(*this);
    if (m_state != DialogPlayerState::WaitingForChoice || n < 1)
        return;
    const Ast::Statement* chosen = nullptr;
    int count = 0;
    // n counts only filled slots: with slots 2 and 5 filled, n = 2 picks slot 5.
    for (const auto* slot : m_slots)
    {
        if (slot != nullptr && ++count == n)
        {
            chosen = slot;
            break;
        }
    }
    if (chosen == nullptr)
        return;
    const auto* choice = dynamic_cast<const Ast::Choice*>(chosen->expression.get());
    if (choice == nullptr)
        return;

    // The chosen statement's Choose-mode once-states are recorded before its goto runs.
    for (const auto& condition : chosen->conditions)
    {
        ConditionStateVisitor visitor(*this, DialogSelectMode::Choose);
        condition->accept(visitor);
        if (visitor.getState())
            m_states.push_back(*visitor.getState());
    }

    const std::string label = choice->gotoExpression ? choice->gotoExpression->label : std::string();
    guarded("choose", [&] {
        // With parrot off, the goto label runs at once.
        if (!m_parrot)
        {
            selectLabel(label);
            return;
        }
        // The state and the next label are set before say, because say may run script that starts
        // or stops a dialog. The generation check keeps the returned wait function only if this
        // dialog is still the current one.
        m_state = DialogPlayerState::WaitingForParrot;
        m_nextLabel = label;
        const unsigned generation = m_generation;
        auto waitFunction = m_script.say(m_actor, choice->text);
        if (generation == m_generation)
            m_waitFunction = std::move(waitFunction);
    });
}

DialogState DialogPlayer::getState() const
{
    // Indexed by the DialogPlayerState value, so Start, Running and both waits all show as Active.
    static constexpr DialogState PublicStates[] = {DialogState::None,   DialogState::Active,
                                                   DialogState::Active, DialogState::WaitingForChoice,
                                                   DialogState::Active, DialogState::Active};
    return PublicStates[static_cast<int>(m_state)];
}

void DialogPlayer::allowObjects(bool allow) { m_allowObjects = allow; }
void DialogPlayer::dialog(const std::string& actor) { m_actor = actor; }
void DialogPlayer::execute(const std::string& code) { m_script.execute(code); }

void DialogPlayer::gotoLabel(const std::string& label)
{
    StepScope scope(*this);
    selectLabel(label);
}

void DialogPlayer::limit(int max) { m_limit = max; }
void DialogPlayer::override(const std::string& label) { m_override = label; }
void DialogPlayer::parrot(bool active) { m_parrot = active; }
std::function<bool()> DialogPlayer::pause(bkf::TimeSpan time) { return m_script.pause(time); }

std::function<bool()> DialogPlayer::say(const std::string& actor, const std::string& text)
{
    return m_script.say(actor, text);
}

void DialogPlayer::shutup() { m_script.shutup(); }
std::function<bool()> DialogPlayer::waitFor(const std::string& actor) { return m_script.waitFor(actor); }

std::function<bool()> DialogPlayer::waitWhile(const std::string& condition)
{
    return m_script.waitWhile(condition);
}

// Each once check is true while no record of its mode exists for this line, dialog and actor.
// OnceEver ignores the actor, so one actor's record counts for every actor.
bool DialogPlayer::isOnce(int line) const { return !hasState(DialogConditionMode::Once, line, false); }
bool DialogPlayer::isShowOnce(int line) const { return !hasState(DialogConditionMode::ShowOnce, line, false); }
bool DialogPlayer::isOnceEver(int line) const { return !hasState(DialogConditionMode::OnceEver, line, true); }
bool DialogPlayer::isTempOnce(int line) const { return !hasState(DialogConditionMode::TempOnce, line, false); }
bool DialogPlayer::executeCondition(const std::string& code) const { return m_script.executeCondition(code); }

bool DialogPlayer::hasState(DialogConditionMode mode, int line, bool anyActor) const
{
    return std::any_of(m_states.begin(), m_states.end(), [&](const DialogConditionState& state) {
        return state.mode == mode && state.line == line && state.dialog == m_dialogName &&
               (anyActor || state.actor == m_actor);
    });
}

void DialogPlayer::resetState()
{
    // Parrot, limit and override return to their defaults on every start. TempOnce records are
    // dropped, while all other records are kept across dialogs.
    m_parrot = true;
    m_limit = 6;
    m_override.clear();
    m_states.erase(std::remove_if(m_states.begin(), m_states.end(),
                                  [](const DialogConditionState& state) {
                                      return state.mode == DialogConditionMode::TempOnce;
                                  }),
                   m_states.end());
}

void DialogPlayer::selectLabel(const std::string& name)
{
    logTrace("select label {}", name);
    // A cycle of labels that never waits ends after 256 selections within one step.
    if (++m_selections > MaxLabelSelections)
    {
        logError("Dialog {} selected more than {} labels without waiting: it ends", m_dialogName,
                         MaxLabelSelections);
        clearChoices();
        endDialog();
        return;
    }

    const Ast::Label* found = nullptr;
    if (m_unit)
    {
        const auto& labels = m_unit->labels;
        // The search runs from the back, so when two labels share a name the later one wins.
        const auto it = std::find_if(labels.rbegin(), labels.rend(), [&](const auto& l) { return l->name == name; });
        if (it != labels.rend())
            found = it->get();
    }
    // The index and the choices are reset before the lookup, so an unknown label ends the dialog
    // with nothing offered.
    m_index = 0;
    clearChoices();
    if (found == nullptr)
    {
        endDialog();
        return;
    }
    m_label = found;
    m_state = DialogPlayerState::Start;
    // The new label runs at once, within the same step.
    running();
}

void DialogPlayer::running()
{
    if (m_label == nullptr)
    {
        m_state = DialogPlayerState::None;
        return;
    }
    // A label with no statements left continues with the label that follows it.
    if (m_index >= static_cast<int>(m_label->statements.size()))
    {
        gotoNextLabel();
        return;
    }

    const unsigned generation = m_generation;
    m_state = DialogPlayerState::Running;
    // a goto replaces the label and index while its statement runs: they are read again every time
    while (m_label != nullptr && m_index < static_cast<int>(m_label->statements.size()) &&
           m_state == DialogPlayerState::Running)
    {
        const Ast::Statement& statement = *m_label->statements[static_cast<std::size_t>(m_index)];
        const bool accepted = acceptConditions(statement);
        if (generation != m_generation)
            return; // a script started another dialog
        if (!accepted)
        {
            ++m_index;
            continue;
        }
        // Accepted choice statements are collected and passed over, never run.
        if (const auto* choice = dynamic_cast<const Ast::Choice*>(statement.expression.get()))
        {
            addChoice(statement, *choice);
            ++m_index;
            continue;
        }
        // The first accepted non-choice statement after one or more choices stops the pass and
        // offers them. That statement is not run, and m_index stays on it.
        if (choicesReady())
        {
            m_state = DialogPlayerState::WaitingForChoice;
            return;
        }
        run(statement);
        if (generation != m_generation)
            return;
        // The index is not advanced here; update advances it once the wait is over.
        if (m_state == DialogPlayerState::WaitingForFunction)
            break;
        ++m_index;
    }

    // Choices collected up to the label's end are offered. Otherwise a pass that left Running (a
    // wait, a goto whose label already ran, an ended dialog) stops here, and a label that simply
    // ran out continues with the next one.
    if (choicesReady())
    {
        m_state = DialogPlayerState::WaitingForChoice;
        return;
    }
    if (m_state != DialogPlayerState::Running)
        return;
    gotoNextLabel();
}

void DialogPlayer::run(const Ast::Statement& statement)
{
    if (!statement.expression)
        return;
    const unsigned generation = m_generation;
    ExpressionVisitor visitor(*this);
    statement.expression->accept(visitor);
    if (generation != m_generation)
        return;
    // A statement that started something to wait on makes the player wait for it before moving on.
    if (visitor.getWaitFunction())
    {
        m_waitFunction = std::move(visitor.getWaitFunction());
        m_state = DialogPlayerState::WaitingForFunction;
    }
}

bool DialogPlayer::acceptConditions(const Ast::Statement& statement)
{
    const unsigned generation = m_generation;
    // Every condition is tested before any is recorded, so a rejected statement leaves no
    // Show-mode once-state. The first false condition, or a generation change, rejects the
    // statement.
    for (const auto& condition : statement.conditions)
    {
        ConditionVisitor visitor(*this);
        condition->accept(visitor);
        if (generation != m_generation || !visitor.isAccepted())
            return false;
    }
    for (const auto& condition : statement.conditions)
    {
        ConditionStateVisitor visitor(*this, DialogSelectMode::Show);
        condition->accept(visitor);
        if (visitor.getState())
            m_states.push_back(*visitor.getState());
    }
    return true;
}

void DialogPlayer::addChoice(const Ast::Statement& statement, const Ast::Choice& choice)
{
    const int number = choice.number;
    // Numbers outside 1 to 9 are logged and dropped.
    if (number < 1 || number > SlotCount)
    {
        logWarn("Choice {} of dialog {} is not offered: choices are numbered 1 to {}", number,
                        m_dialogName, SlotCount);
        return;
    }
    const auto filled = std::count_if(m_slots.begin(), m_slots.end(), [](const auto* s) { return s != nullptr; });
    // A filled slot keeps its first choice, and nothing more is added once the filled slots reach
    // m_limit. With the default limit of 6, a seventh accepted choice is dropped.
    if (m_slots[static_cast<std::size_t>(number - 1)] != nullptr || filled >= m_limit)
        return;
    logTrace("Add choice {}", choice.text);
    m_slots[static_cast<std::size_t>(number - 1)] = &statement;
}

bool DialogPlayer::gotoNextLabel()
{
    if (m_unit)
    {
        const auto& labels = m_unit->labels;
        // The current label is found by its address, and the following label is selected by name,
        // so selectLabel's search from the back decides which label of that name runs. If no label
        // follows, the dialog ends.
        const auto it = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.get() == m_label; });
        if (it != labels.end() && std::next(it) != labels.end())
        {
            selectLabel((*std::next(it))->name);
            return true;
        }
    }
    endDialog();
    return false;
}

void DialogPlayer::endDialog()
{
    // The slots are left as they are; the callers clear them where needed.
    m_state = DialogPlayerState::None;
    m_label = nullptr;
}

void DialogPlayer::stop()
{
    ++m_generation; // a step still running on the old dialog stops there
    // The wait function, the pending parrot label and the offered choices go as well, while the
    // once-state records stay.
    m_waitFunction = nullptr;
    m_nextLabel.clear();
    clearChoices();
    endDialog();
}

void DialogPlayer::clearChoices() { m_slots.fill(nullptr); }

bool DialogPlayer::choicesReady() const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto* s) { return s != nullptr; });
}

} // namespace bk
