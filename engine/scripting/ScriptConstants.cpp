/*
 * Defines the ordered table of name and value pairs that ScriptEngine's constructor registers, one
 * by one, as constants of the VM's const table, together with its element count. Many names share
 * a value: 0 and 1 recur across groups, and BUTTON_START and BUTTON_BACK are equal. Object flags
 * and verbs take their numbers from VerbIds, so scripts and world code use the same values. LINUX
 * reads ScriptPlatform, the value the constructor also stores in the root-table integer PLATFORM,
 * so a script comparing PLATFORM with LINUX finds them equal.
 */
#include "scripting/ScriptConstants.h"

#include "world/VerbIds.h"

#include <iterator>

namespace bk {

namespace {

// Bit patterns are written in hexadecimal; ALIGN_TOP is the 32-bit pattern 0x80000000.
constexpr std::int32_t bits(std::uint32_t pattern) { return static_cast<std::int32_t>(pattern); }

} // namespace

// Each entry is written with sq_newslot into the const table in this order, so a name listed twice
// would end with its later value. ALIGN_TOP goes through bits because 0x80000000 is above the
// largest int32_t, so it is stored as a negative int32_t. The constructor widens it to SQInteger,
// and it stays negative there.
const ScriptConstant ScriptConstantTable[] = {
    {1, "ALL"},
    {0, "HERE"},
    {4, "GONE"},
    {0, "OFF"},
    {1, "ON"},
    {0, "FULL"},
    {1, "EMPTY"},
    {1, "OPEN"},
    {0, "CLOSED"},
    {0, "FALSE"},
    {1, "TRUE"},
    // controllers
    {1, "MOUSE"},
    {2, "CONTROLLER"},
    {3, "DIRECTDRIVE"},
    {4, "TOUCH"},
    {5, "REMOTE"},
    // fades
    {0, "FADE_IN"},
    {1, "FADE_OUT"},
    {2, "FADE_WOBBLE"},
    {3, "FADE_WOBBLE_TO_SEPIA"},
    // facings
    {4, "FACE_FRONT"},
    {8, "FACE_BACK"},
    {2, "FACE_LEFT"},
    {1, "FACE_RIGHT"},
    {16, "FACE_FLIP"},
    // use directions
    {4, "DIR_FRONT"},
    {8, "DIR_BACK"},
    {2, "DIR_LEFT"},
    {1, "DIR_RIGHT"},
    // interpolations
    {0, "LINEAR"},
    {1, "EASE_IN"},
    {2, "EASE_INOUT"},
    {3, "EASE_OUT"},
    {4, "SLOW_EASE_IN"},
    {5, "SLOW_EASE_OUT"},
    {0x100, "LOOPING"},
    {0x200, "SWING"},
    // text alignment
    {0x10000000, "ALIGN_LEFT"},
    {0x20000000, "ALIGN_CENTER"},
    {0x40000000, "ALIGN_RIGHT"},
    {bits(0x80000000u), "ALIGN_TOP"},
    {0x01000000, "ALIGN_BOTTOM"},
    {0x200000, "LESS_SPACING"},
    // extended commands (there is no command 5)
    {1, "EX_ALLOW_SAVEGAMES"},
    {2, "EX_POP_CHARACTER_SELECTION"},
    {3, "EX_CAMERA_TRACKING"},
    {4, "EX_BUTTON_HOVER_SOUND"},
    {6, "EX_RESTART"},
    {7, "EX_IDLE_TIME"},
    {8, "EX_AUTOSAVE"},
    {9, "EX_AUTOSAVE_STATE"},
    {10, "EX_DISABLE_SAVESYSTEM"},
    {11, "EX_SHOW_OPTIONS"},
    {12, "EX_OPTIONS_MUSIC"},
    {13, "EX_FORCE_TALKIE_TEXT"},
    {0, "GRASS_BACKANDFORTH"},
    // object flags
    {0x40, "DOOR"},
    {VerbIds::DOOR_LEFT, "DOOR_LEFT"},
    {VerbIds::DOOR_RIGHT, "DOOR_RIGHT"},
    {VerbIds::DOOR_BACK, "DOOR_BACK"},
    {VerbIds::DOOR_FRONT, "DOOR_FRONT"},
    {VerbIds::FAR_LOOK, "FAR_LOOK"},
    {VerbIds::USE_WITH, "USE_WITH"},
    {VerbIds::USE_ON, "USE_ON"},
    {VerbIds::USE_IN, "USE_IN"},
    {VerbIds::GIVEABLE, "GIVEABLE"},
    {VerbIds::TALKABLE, "TALKABLE"},
    {0x4000, "IMMEDIATE"},
    {VerbIds::FEMALE, "FEMALE"},
    {VerbIds::MALE, "MALE"},
    {VerbIds::PERSON, "PERSON"},
    {VerbIds::REACH_HIGH, "REACH_HIGH"},
    {VerbIds::REACH_MED, "REACH_MED"},
    {VerbIds::REACH_LOW, "REACH_LOW"},
    {0x40000, "REACH_NONE"},
    // verbs
    {VerbIds::VERB_CLOSE, "VERB_CLOSE"},
    {VerbIds::VERB_GIVE, "VERB_GIVE"},
    {VerbIds::VERB_LOOKAT, "VERB_LOOKAT"},
    {VerbIds::VERB_OPEN, "VERB_OPEN"},
    {VerbIds::VERB_PICKUP, "VERB_PICKUP"},
    {VerbIds::VERB_PULL, "VERB_PULL"},
    {VerbIds::VERB_PUSH, "VERB_PUSH"},
    {VerbIds::VERB_TALKTO, "VERB_TALKTO"},
    {VerbIds::VERB_USE, "VERB_USE"},
    {VerbIds::VERB_WALKTO, "VERB_WALKTO"},
    {13, "VERB_DIALOG"},
    {1, "VERBFLAG_INSTANT"},
    {0, "NO"},
    {1, "YES"},
    // selectability
    {0, "UNSELECTABLE"},
    {1, "SELECTABLE"},
    {2, "TEMP_UNSELECTABLE"},
    {3, "TEMP_SELECTABLE"},
    // platforms
    {1, "MAC"},
    {2, "WIN"},
    {ScriptPlatform, "LINUX"},
    {4, "XBOX"},
    {5, "IOS"},
    {6, "ANDROID"},
    {7, "SWITCH"},
    {8, "PS4"},
    // room effects
    {0, "EFFECT_NONE"},
    {1, "EFFECT_SEPIA"},
    {2, "EFFECT_EGA"},
    {3, "EFFECT_VHS"},
    {4, "EFFECT_GHOST"},
    {5, "EFFECT_BLACKANDWHITE"},
    // keys (the key codes the engine hands to a room's "pressedKey")
    {0x40000052, "KEY_UP"},
    {0x4000004F, "KEY_RIGHT"},
    {0x40000051, "KEY_DOWN"},
    {0x40000050, "KEY_LEFT"},
    {0x40000059, "KEY_PAD1"},
    {0x4000005A, "KEY_PAD2"},
    {0x4000005B, "KEY_PAD3"},
    {0x4000005C, "KEY_PAD4"},
    {0x4000005D, "KEY_PAD5"},
    {0x4000005E, "KEY_PAD6"},
    {0x4000005F, "KEY_PAD7"},
    {0x40000060, "KEY_PAD8"},
    {0x40000061, "KEY_PAD9"},
    // controller buttons (START and BACK share one value)
    {1000, "BUTTON_A"},
    {1001, "BUTTON_B"},
    {1002, "BUTTON_X"},
    {1003, "BUTTON_Y"},
    {1004, "BUTTON_START"},
    {1004, "BUTTON_BACK"},
    // input state bits
    {1, "UI_INPUT_ON"},
    {2, "UI_INPUT_OFF"},
    {4, "UI_VERBS_ON"},
    {8, "UI_VERBS_OFF"},
    {0x40, "UI_CURSOR_ON"},
    {0x80, "UI_CURSOR_OFF"},
    {0x10, "UI_HUDOBJECTS_ON"},
    {0x20, "UI_HUDOBJECTS_OFF"},
    {2, "WAITING_FOR_CHOICE"},
};

// std::size works here because this file sees the array's bound. Other files see only the extern
// count, and the constructor's registration loop uses that count as its limit.
const std::size_t ScriptConstantCount = std::size(ScriptConstantTable);

} // namespace bk
