#pragma once

#include <bkf/Rect.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <memory>
#include <optional>

namespace bk {

class Engine;
enum class InterpolationMethod : int;

/// The engine's view into the current room: the room position shown at the centre of the screen, kept
/// inside the room and inside optional bounds, placed at once or panned over a time with an easing
/// curve.
class Camera
{
public:
    Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    virtual ~Camera();

    /// The engine whose current room limits the camera.
    void setEngine(Engine* pEngine);

    /// Places the centre (clamped) and ends any pan.
    void at(const glm::vec2& at);
    /// Moves the centre by the delta (clamped) and ends any pan.
    void move(const glm::vec2& offset);
    [[nodiscard]] glm::vec2 getAt() const;
    /// The shown rectangle of the room; without a room an empty rectangle at the centre.
    [[nodiscard]] bkf::Rect<float> getRect() const;

    /// Limits the minimum corner of the camera rectangle and clamps the centre (a pan goes on).
    void setBounds(const bkf::Rect<int>& bounds);
    [[nodiscard]] std::optional<bkf::Rect<int>> getBounds() const;
    /// Removes the bounds; the centre is not clamped again.
    void resetBounds();

    /// Starts a pan to the target, or retargets the running one (which keeps its start and elapsed
    /// time).
    void panTo(glm::vec2 target, bkf::TimeSpan time, InterpolationMethod method);
    [[nodiscard]] bool isMoving() const;

    /// One step of the running pan.
    void update(const bkf::TimeSpan& elapsed);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
