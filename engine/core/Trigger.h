#pragma once

#include <string>

namespace bk {

/// Something that fires on demand unless disabled: a room trigger while an actor stands inside an
/// object's hotspot, a sound trigger of an animation frame. Once disabled it stays disabled.
class Trigger
{
public:
    virtual ~Trigger() = default;
    [[nodiscard]] virtual std::string getName() = 0;

    /// Fires when enabled; nothing otherwise.
    void trig()
    {
        if (m_enabled)
            trigCore();
    }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void disable() { m_enabled = false; }

protected:
    virtual void trigCore() = 0;

private:
    bool m_enabled{true};
};

} // namespace bk
