#pragma once

#include "dialogs/DialogScriptAbstract.h"

namespace bk {

class Engine;

/// The engine's side of the dialog player: dialog statements make the engine's actors and objects
/// speak or animate, run script code and evaluate script conditions. Every wait function it returns
/// is self-contained.
class EngineDialogScript final : public DialogScriptAbstract
{
public:
    explicit EngineDialogScript(Engine& engine);
    ~EngineDialogScript() override;

    /// Over once the engine's game time has advanced by the span.
    std::function<bool()> pause(bkf::TimeSpan time) override;
    /// "^(name)" makes an actor play the animation without holding the dialog; "$expression" says the
    /// expression's text; anything else is said as it stands. Waits while the speaker talks.
    std::function<bool()> say(const std::string& actor, const std::string& text) override;
    void shutup() override;
    /// Holds nothing.
    std::function<bool()> waitFor(const std::string& actor) override;
    /// Over at the first poll at which the condition is false.
    std::function<bool()> waitWhile(const std::string& condition) override;
    void execute(const std::string& code) override;
    /// An actor's key tests whether that actor is the current one; anything else is script.
    bool executeCondition(const std::string& code) const override;

private:
    Engine* m_pEngine;
};

} // namespace bk
