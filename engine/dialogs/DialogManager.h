#pragma once

#include "dialogs/DialogState.h"

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <string>

namespace bk {

class Engine;

/// The choice display and the glue to the dialog player, owned by the engine.
class DialogManager : public bkf::Drawable
{
public:
    DialogManager();
    ~DialogManager() override;

    void setEngine(Engine* pEngine) { m_pEngine = pEngine; }
    /// The mouse in the 1280 x 720 view.
    void setMousePosition(const glm::vec2& pos) { m_mousePos = pos; }
    /// Starts the dialog (its name without ".bvorn") at the node for the actor.
    void start(const std::string& actor, const std::string& name, const std::string& node);
    /// Takes the visible choice n (1 to 9).
    void choose(int choice);
    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] DialogState getState() const { return m_state; }

private:
    Engine* m_pEngine{nullptr};
    glm::vec2 m_mousePos{0.0f, 0.0f};
    DialogState m_state{DialogState::None};
};

} // namespace bk
