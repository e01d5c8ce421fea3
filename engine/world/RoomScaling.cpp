/*
 * Maps a room height to an actor scale by walking the stored points in order.
 */
#include "world/RoomScaling.h"

namespace bk {

float RoomScaling::getScaling(float y) const
{
    if (m_scalings.empty())
        return 1.0f;
    for (std::size_t i = 0; i < m_scalings.size(); ++i) {
        const Scaling& point = m_scalings[i];
        if (y < point.yPos) {
            if (i == 0)
                return point.scale;
            // y(i - 1) <= y < y(i): never a division by zero
            const Scaling& previous = m_scalings[i - 1];
            // For example, points (0.5 at 20) and (1.0 at 120) with y = 70 give 0.5 + 50/100 × 0.5
            // = 0.75.
            return previous.scale + (y - previous.yPos) / (point.yPos - previous.yPos) * (point.scale - previous.scale);
        }
    }
    return m_scalings.back().scale;
}

} // namespace bk
