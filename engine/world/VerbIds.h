#pragma once

namespace bk {

/// The verb ids and noun flags the verb sentence, the mouse handling and the sentence line act on (the
/// scripts know them by these names).
namespace VerbIds {
constexpr int VERB_WALKTO = 1;
constexpr int VERB_LOOKAT = 2;
constexpr int VERB_TALKTO = 3;
constexpr int VERB_PICKUP = 4;
constexpr int VERB_OPEN = 5;
constexpr int VERB_CLOSE = 6;
constexpr int VERB_PUSH = 7;
constexpr int VERB_PULL = 8;
constexpr int VERB_GIVE = 9;
constexpr int VERB_USE = 10;

constexpr int DOOR_LEFT = 0x140;
constexpr int DOOR_RIGHT = 0x240;
constexpr int DOOR_BACK = 0x440;
constexpr int DOOR_FRONT = 0x840;
constexpr int GIVEABLE = 0x1000;
constexpr int TALKABLE = 0x2000;
constexpr int FEMALE = 0x80000;
constexpr int MALE = 0x100000;
constexpr int PERSON = 0x200000;

constexpr int USE_WITH = 0x2;
constexpr int USE_ON = 0x4;
constexpr int FAR_LOOK = 0x8;
constexpr int USE_IN = 0x20;
constexpr int REACH_HIGH = 0x8000;
constexpr int REACH_MED = 0x10000;
constexpr int REACH_LOW = 0x20000;
} // namespace VerbIds

} // namespace bk
