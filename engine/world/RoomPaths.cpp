#include "world/Room.h"

#include "world/RoomScaling.h"

// Stand-ins until the room's walkboxes and scalings are read from its description: every walk is a
// straight line and every actor is drawn at scale 1.

namespace bk {

std::vector<glm::vec2> Room::calculatePath(const glm::vec2& start, const glm::vec2& end) const
{
    return {start, end};
}

const RoomScaling& Room::getRoomScaling() const
{
    static const RoomScaling none;
    return none;
}

} // namespace bk
