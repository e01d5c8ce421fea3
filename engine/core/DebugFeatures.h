#pragma once

#include <bkf/TimeSpan.h>

namespace bk {

/// Process-wide switches and measurements that the debug tools show and edit.
struct DebugFeatures
{
    /// The sentence line adds the mouse position in the room.
    static inline bool showCursorPosition{false};
    /// The sentence line adds the hovered entity's key.
    static inline bool showHoveredObject{false};
    /// Texts built while it is on draw their bounds too.
    static inline bool showTextBounds{false};
    /// Duration of the last engine update.
    static inline bkf::TimeSpan _updateTime;
    /// Duration of the last rendered frame.
    static inline bkf::TimeSpan _renderTime;
};

} // namespace bk
