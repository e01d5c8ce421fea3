#pragma once

#include <string>
#include <vector>

namespace bk {

/// One point of a room scaling: the scale of an actor standing at that room height.
struct Scaling
{
    float scale{1.0f};
    float yPos{0.0f};
};

/// How large actors are drawn at each height of a room, chosen by a trigger object's name (empty:
/// the room's default).
class RoomScaling
{
public:
    /// The scale at room height y: the first point's scale below it, the last one's above it, and
    /// linear between the two points around y.
    [[nodiscard]] float getScaling(float y) const;
    [[nodiscard]] std::vector<Scaling>& getScalings() { return m_scalings; }
    [[nodiscard]] const std::vector<Scaling>& getScalings() const { return m_scalings; }
    [[nodiscard]] const std::string& getName() const { return m_trigger; }
    void setTrigger(const std::string& trigger) { m_trigger = trigger; }

private:
    std::string m_trigger;
    std::vector<Scaling> m_scalings;
};

} // namespace bk
