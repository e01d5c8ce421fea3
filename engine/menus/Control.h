#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

namespace bk {

class Engine;

/// A widget of the menus: hover, click, a hover sound and a short shake when the pointer enters it.
/// Geometry is in the 1280 x 720 screen; the owner passes the pointer there.
///
/// A click is the update that sees the left button up over the control after an update that saw it
/// down there; the button is only looked at while the pointer is over the control.
class Control : public bkf::Drawable
{
public:
    enum State : int
    {
        Normal = 0,
        Hovered = 1,
        Disabled = 2,
    };

    explicit Control(bool enabled);
    ~Control() override;

    virtual void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer);
    /// Whether the point of the 1280 x 720 screen hits the control.
    [[nodiscard]] virtual bool contains(const glm::vec2& point) const = 0;

    /// Keeps the engine, then lets the control load what it shows.
    void setEngine(Engine* pEngine);
    [[nodiscard]] Engine* getEngine() const { return m_pEngine; }
    [[nodiscard]] int getState() const { return m_state; }
    [[nodiscard]] const glm::vec2& getShakeOffset() const { return m_shakeOffset; }
    [[nodiscard]] bool isShaking() const { return m_shaking; }

protected:
    virtual void onClick() {}
    /// The state changed between normal and hovered.
    virtual void onStateChanged() {}
    virtual void onEngineSet() {}

    /// Whether the engine's left mouse button is down in this update (up without an engine).
    [[nodiscard]] bool isLeftButtonDown() const;

    Engine* m_pEngine{nullptr};
    int m_state{Normal};
    glm::vec2 m_shakeOffset{0.0f, 0.0f};

private:
    void startHover();

    bool m_lastLeftButton{false};
    float m_shakeTime{0.0f};
    bool m_shaking{false};
};

} // namespace bk
