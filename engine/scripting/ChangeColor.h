#pragma once

#include "core/TimeFunction.h"

#include <bkf/Color.h>
#include <bkf/TimeSpan.h>

#include <functional>

namespace bk {

class Room;

/// Moves a room's overlay colour from a start colour to an end colour over a duration. Each step shows
/// the colour the previous step computed; the end colour is shown exactly when the time is up.
class ChangeColor : public TimeFunction
{
public:
    /// The room is not owned (rooms live as long as the engine).
    ChangeColor(Room* room, const bkf::TimeSpan& duration, const bkf::Color& start, const bkf::Color& end);
    ~ChangeColor() override;

    [[nodiscard]] bool isElapsed() override;
    void operator()(const bkf::TimeSpan& elapsed) override;
    void onElapsed() override;

private:
    Room* m_pRoom;
    /// While set, the change never ends (never set by the scripts).
    bool m_repeat{false};
    std::function<float(float)> m_interpolation;
    bkf::Color m_delta;
    bkf::Color m_start;
    bkf::Color m_end;
    bkf::Color m_current;
};

} // namespace bk
