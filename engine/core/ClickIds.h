#pragma once

namespace bk {

/// The verb ids and entity flags that the engine's mouse handling and sentence line act on (the
/// scripts know them by these names).
namespace ClickIds {
constexpr int VERB_WALKTO = 1;
constexpr int VERB_LOOKAT = 2;
constexpr int VERB_TALKTO = 3;
constexpr int VERB_GIVE = 9;

constexpr int DOOR_LEFT = 0x140;
constexpr int DOOR_RIGHT = 0x240;
constexpr int DOOR_BACK = 0x440;
constexpr int DOOR_FRONT = 0x840;
constexpr int GIVEABLE = 0x1000;
constexpr int TALKABLE = 0x2000;
} // namespace ClickIds

} // namespace bk
