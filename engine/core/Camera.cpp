/*
 * Keeps the camera centre in room coordinates behind a private Impl, clamping placements to
 * optional bounds and then to the room. at and move place the centre directly and cancel a pan.
 * panTo records a start, target, duration and easing curve. update advances the elapsed time and
 * interpolates from start to target, clamping each step, until the duration is reached and the
 * target is placed through at.
 */
#include "core/Camera.h"

#include "core/Engine.h"
#include "core/Interpolations.h"
#include "world/InterpolationCurve.h"
#include "world/Room.h"

namespace bk {

struct Camera::Impl
{
    Engine* pEngine{nullptr};
    glm::vec2 at{0.0f, 0.0f};
    std::optional<bkf::Rect<int>> bounds;
    bool moving{false};
    glm::vec2 init{0.0f, 0.0f};
    glm::vec2 target{0.0f, 0.0f};
    bkf::TimeSpan elapsed;
    bkf::TimeSpan time;
    InterpolationCurve function{&Interpolations::linear};

    [[nodiscard]] Room* getRoom() const { return pEngine != nullptr ? pEngine->getRoom() : nullptr; }

    // Bounds are shifted by half the screen, so they limit the rectangle's minimum corner.
    // Example: half 640, bounds 0 to 400: value 300 gives 640 and value 1100 gives 1040.
    static int clampToBounds(int value, int half, int minimum, int maximum)
    {
        if (value < half + minimum)
            return half + minimum;
        if (value > half + maximum)
            return half + maximum;
        return value;
    }

    static float clampToRoom(int value, int half, int roomSide)
    {
        // Example: room 2000 and half 640 give upper 1360, so value 100 returns 640 and value 1500
        // returns 1360.
        int upper = roomSide - half;
        if (upper < 1)
            upper = 0;
        if (value < half)
            return static_cast<float>(half);
        if (value > upper)
            return static_cast<float>(upper);
        return static_cast<float>(value);
    }

    /// Keeps a centre inside the bounds and the room.
    [[nodiscard]] glm::vec2 clamp(glm::vec2 c) const
    {
        // Negative coordinates go to zero before the integer conversion below.
        if (c.x < 0.0f)
            c.x = 0.0f;
        if (c.y < 0.0f)
            c.y = 0.0f;
        const Room* pRoom = getRoom();
        if (pRoom == nullptr)
            return c;

        const glm::ivec2 roomSize = pRoom->getRoomSize();
        const glm::ivec2 screenSize = pRoom->getScreenSize();
        const glm::ivec2 half(screenSize.x / 2, screenSize.y / 2);
        // The conversion truncates, so with a room the clamped centre is always whole.
        int x = static_cast<int>(c.x);
        int y = static_cast<int>(c.y);
        if (bounds)
        {
            x = clampToBounds(x, half.x, bounds->min.x, bounds->max.x);
            y = clampToBounds(y, half.y, bounds->min.y, bounds->max.y);
        }
        // The room clamp comes last, so it overrides bounds that reach past the room.
        return {clampToRoom(x, half.x, roomSize.x), clampToRoom(y, half.y, roomSize.y)};
    }
};

Camera::Camera() : m_pImpl(std::make_unique<Impl>()) {}

Camera::~Camera() = default;

void Camera::setEngine(Engine* pEngine)
{
    m_pImpl->pEngine = pEngine;
}

void Camera::at(const glm::vec2& at)
{
    m_pImpl->at = m_pImpl->clamp(at);
    m_pImpl->moving = false;
    // With zero time the next update returns at once, and since moving is false nothing is placed.
    m_pImpl->time = bkf::TimeSpan::Zero;
    m_pImpl->target = m_pImpl->at;
}

void Camera::move(const glm::vec2& offset)
{
    // A pan in progress ends here, as with `at`: it would otherwise pull the camera back.
    at(m_pImpl->at + offset);
}

glm::vec2 Camera::getAt() const
{
    return m_pImpl->at;
}

bkf::Rect<float> Camera::getRect() const
{
    const Room* pRoom = m_pImpl->getRoom();
    if (pRoom == nullptr)
        return {m_pImpl->at, m_pImpl->at};
    const glm::vec2 halfScreen = glm::vec2(pRoom->getScreenSize()) / 2.0f;
    return {m_pImpl->at - halfScreen, m_pImpl->at + halfScreen};
}

void Camera::setBounds(const bkf::Rect<int>& bounds)
{
    m_pImpl->bounds = bounds;
    m_pImpl->at = m_pImpl->clamp(m_pImpl->at);
}

std::optional<bkf::Rect<int>> Camera::getBounds() const
{
    return m_pImpl->bounds;
}

void Camera::resetBounds()
{
    // The centre stays where the old bounds left it.
    m_pImpl->bounds.reset();
}

void Camera::panTo(glm::vec2 target, bkf::TimeSpan time, InterpolationMethod method)
{
    // A retarget keeps init and elapsed, so the camera continues from the current point on the
    // curve instead of restarting.
    if (!m_pImpl->moving)
    {
        m_pImpl->moving = true;
        m_pImpl->elapsed = bkf::TimeSpan::Zero;
        m_pImpl->init = m_pImpl->at;
    }
    m_pImpl->function = getInterpolationCurve(method);
    m_pImpl->target = target;
    m_pImpl->time = time;
}

bool Camera::isMoving() const
{
    return m_pImpl->moving;
}

void Camera::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    impl.elapsed += elapsed;
    // A zero duration ends here on the first step, before the division below.
    if (impl.elapsed >= impl.time)
    {
        if (impl.moving)
        {
            impl.moving = false;
            // Placing through at clamps the final target, like each interpolated step.
            at(impl.target);
        }
        return;
    }
    // Example: 0.5 s elapsed of 2 s gives t 0.25; with the linear curve, a pan from x 0 to 400
    // sits at 100 before clamping.
    const float t = impl.elapsed.getTotalSeconds() / impl.time.getTotalSeconds();
    const float f = impl.function(t);
    impl.at = impl.clamp(impl.init + f * (impl.target - impl.init));
}

} // namespace bk
