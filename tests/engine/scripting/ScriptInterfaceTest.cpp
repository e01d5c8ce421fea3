// What a game's scripts find once the script engine is bound to an engine: every name of the six packs as
// a native function, the runtime's libraries, PLATFORM, and the named constants with their values.

#include <EngineTestHost.h>
#include <NativeCases.h>

#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>

#include <sqstdmath.h>
#include <sqstdstring.h>
#include <squirrel.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using Names = std::vector<std::string>;

const Names ActorNames = {
    "actorAlpha", "actorAnimationNames", "actorAnimationFlags", "actorAt", "actorBlinkRate", "actorColor",
    "actorCostume", "actorDistanceTo", "actorDistanceWithin", "actorFace", "actorHidden", "actorHideLayer",
    "actorInTrigger", "actorInWalkbox", "actorLockFacing", "actorPlayAnimation", "actorPosX", "actorPosY",
    "actorRenderOffset", "actorRoom", "actorShowLayer", "actorSlotSelectable", "actorStand", "actorStopWalking",
    "actorTalkColors", "actorTalkOffset", "actorTalking", "actorTurnTo", "actorUsePos", "actorUseWalkboxes",
    "actorVolume", "actorWalkForward", "actorWalkSpeed", "actorWalkTo", "actorWalking", "addSelectableActor",
    "createActor", "flashSelectableActor", "isActor", "isActorOnScreen", "is_actor", "isActorSelectable",
    "masterActorArray", "mumbleLine", "sayLine", "sayLineAt", "selectActor", "stopTalking", "triggerActors",
    "verbUIColors"};

const Names GeneralNames = {
    "activeVerb", "arrayShuffle", "assetExists", "cameraAt", "cameraPos", "cameraBounds", "cameraFollow",
    "cameraInRoom", "cameraPanTo", "cutscene", "cutsceneOverride", "distance", "findScreenPosition",
    "frameCounter", "in_array", "incutscene", "indialog", "int", "is_array", "is_function", "loadArray",
    "markAchievement", "markProgress", "markStat", "random", "randomfrom", "randomOdds", "randomodds",
    "randomseed", "refreshUI", "screenSize", "setVerb", "startDialog", "stopSentence", "strcount", "strcrc",
    "strfind", "strfirst", "strlast", "strlines", "strreplace", "strsplit", "translate"};

const Names ObjectNames = {
    "createObject", "createTextObject", "deleteObject", "findObjectAt", "is_object", "isInventoryOnScreen",
    "isObject", "jiggleInventory", "jiggleObject", "loopObjectState", "objectAlpha", "objectAlphaTo", "objectAt",
    "objectBumperCycle", "objectCenter", "objectColor", "objectDependentOn", "objectFPS", "objectHidden",
    "objectHotspot", "objectIcon", "objectLit", "objectMoveTo", "objectOffset", "objectOffsetTo", "objectOwner",
    "objectParallaxLayer", "objectParent", "objectPosX", "objectPosY", "objectRenderOffset", "objectRoom",
    "objectRotate", "objectRotateTo", "objectScale", "objectScaleTo", "objectScreenSpace", "objectShader",
    "objectSort", "objectState", "objectTouchable", "objectUsePos", "objectUsePosX", "objectUsePosY",
    "objectValidUsePos", "objectValidVerb", "pickupObject", "pickupReplacementObject", "playObjectState",
    "popInventory", "removeInventory", "setDefaultObject", "scale", "shakeObject", "stopObjectMotors"};

const Names RoomNames = {
    "addTrigger", "clampInWalkbox", "createLight", "defineRoom", "definePseudoRoom", "enableTrigger",
    "enterRoomFromDoor", "findRoom", "lightBrightness", "lightConeAngle", "lightConeDirection", "lightConeFalloff",
    "lightCutOffRadius", "lightHalfRadius", "lightTurnOn", "lightZRange", "masterRoomArray", "removeTrigger",
    "roomActors", "roomEffect", "roomFade", "roomLayer", "roomOverlayColor", "roomRotateTo", "roomSize",
    "walkboxHidden"};

const Names SoundNames = {
    "actorSound", "defineSound", "fadeOutSound", "isSoundPlaying", "loadSound", "loopSound", "loopObjectSound",
    "loopMusic", "masterSoundVolume", "playMusic", "playSound", "playSoundVolume", "playObjectSound",
    "soundVolume", "soundMixVolume", "musicMixVolume", "talkieMixVolume", "stopAllSounds", "stopSound"};

const Names SystemNames = {
    "activeController", "addCallback", "addFolder", "breakhere", "breaktime", "breakwhileanimating",
    "breakwhilecamera", "breakwhilecutscene", "breakwhiledialog", "breakwhileinputoff", "breakwhilesound",
    "breakwhilerunning", "breakwhiletalking", "breakwhilewalking", "chr", "cursorPosX", "cursorPosY", "dumpvar",
    "dumprt", "exCommand", "gameTime", "getPrivatePref", "getUserPref", "include", "inputHUD", "inputOff",
    "inputOn", "inputSilentOff", "inputState", "isInputOn", "is_string", "is_table", "ord", "inputController",
    "inputVerbs", "logEvent", "logInfo", "logWarning", "microTime", "moveCursorTo", "pushSentence",
    "removeCallback", "setAmbientLight", "setPrivatePref", "setUserPref", "startglobalthread", "startthread",
    "stopthread", "threadid", "threadpauseable"};

/// The named constants and their values.
const std::map<std::string, SQInteger> Constants = {
    {"ALL", 1}, {"HERE", 0}, {"GONE", 4}, {"OFF", 0}, {"ON", 1}, {"FULL", 0}, {"EMPTY", 1}, {"OPEN", 1},
    {"CLOSED", 0}, {"FALSE", 0}, {"TRUE", 1},
    {"MOUSE", 1}, {"CONTROLLER", 2}, {"DIRECTDRIVE", 3}, {"TOUCH", 4}, {"REMOTE", 5},
    {"FADE_IN", 0}, {"FADE_OUT", 1}, {"FADE_WOBBLE", 2}, {"FADE_WOBBLE_TO_SEPIA", 3},
    {"FACE_FRONT", 4}, {"FACE_BACK", 8}, {"FACE_LEFT", 2}, {"FACE_RIGHT", 1}, {"FACE_FLIP", 16},
    {"DIR_FRONT", 4}, {"DIR_BACK", 8}, {"DIR_LEFT", 2}, {"DIR_RIGHT", 1},
    {"LINEAR", 0}, {"EASE_IN", 1}, {"EASE_INOUT", 2}, {"EASE_OUT", 3}, {"SLOW_EASE_IN", 4}, {"SLOW_EASE_OUT", 5},
    {"LOOPING", 0x100}, {"SWING", 0x200},
    {"ALIGN_LEFT", 0x10000000}, {"ALIGN_CENTER", 0x20000000}, {"ALIGN_RIGHT", 0x40000000},
    {"ALIGN_TOP", -2147483648LL}, {"ALIGN_BOTTOM", 0x01000000}, {"LESS_SPACING", 0x200000},
    {"EX_ALLOW_SAVEGAMES", 1}, {"EX_POP_CHARACTER_SELECTION", 2}, {"EX_CAMERA_TRACKING", 3},
    {"EX_BUTTON_HOVER_SOUND", 4}, {"EX_RESTART", 6}, {"EX_IDLE_TIME", 7}, {"EX_AUTOSAVE", 8},
    {"EX_AUTOSAVE_STATE", 9}, {"EX_DISABLE_SAVESYSTEM", 10}, {"EX_SHOW_OPTIONS", 11}, {"EX_OPTIONS_MUSIC", 12},
    {"EX_FORCE_TALKIE_TEXT", 13},
    {"GRASS_BACKANDFORTH", 0},
    {"DOOR", 0x40}, {"DOOR_LEFT", 0x140}, {"DOOR_RIGHT", 0x240}, {"DOOR_BACK", 0x440}, {"DOOR_FRONT", 0x840},
    {"FAR_LOOK", 8}, {"USE_WITH", 2}, {"USE_ON", 4}, {"USE_IN", 0x20}, {"GIVEABLE", 0x1000}, {"TALKABLE", 0x2000},
    {"IMMEDIATE", 0x4000}, {"FEMALE", 0x80000}, {"MALE", 0x100000}, {"PERSON", 0x200000}, {"REACH_HIGH", 0x8000},
    {"REACH_MED", 0x10000}, {"REACH_LOW", 0x20000}, {"REACH_NONE", 0x40000},
    {"VERB_CLOSE", 6}, {"VERB_GIVE", 9}, {"VERB_LOOKAT", 2}, {"VERB_OPEN", 5}, {"VERB_PICKUP", 4}, {"VERB_PULL", 8},
    {"VERB_PUSH", 7}, {"VERB_TALKTO", 3}, {"VERB_USE", 10}, {"VERB_WALKTO", 1}, {"VERB_DIALOG", 13},
    {"VERBFLAG_INSTANT", 1},
    {"NO", 0}, {"YES", 1},
    {"UNSELECTABLE", 0}, {"SELECTABLE", 1}, {"TEMP_UNSELECTABLE", 2}, {"TEMP_SELECTABLE", 3},
    {"MAC", 1}, {"WIN", 2}, {"LINUX", 3}, {"XBOX", 4}, {"IOS", 5}, {"ANDROID", 6}, {"SWITCH", 7}, {"PS4", 8},
    {"EFFECT_NONE", 0}, {"EFFECT_SEPIA", 1}, {"EFFECT_EGA", 2}, {"EFFECT_VHS", 3}, {"EFFECT_GHOST", 4},
    {"EFFECT_BLACKANDWHITE", 5},
    {"KEY_UP", 0x40000052}, {"KEY_RIGHT", 0x4000004F}, {"KEY_DOWN", 0x40000051}, {"KEY_LEFT", 0x40000050},
    {"KEY_PAD1", 0x40000059}, {"KEY_PAD2", 0x4000005A}, {"KEY_PAD3", 0x4000005B}, {"KEY_PAD4", 0x4000005C},
    {"KEY_PAD5", 0x4000005D}, {"KEY_PAD6", 0x4000005E}, {"KEY_PAD7", 0x4000005F}, {"KEY_PAD8", 0x40000060},
    {"KEY_PAD9", 0x40000061},
    {"BUTTON_A", 1000}, {"BUTTON_B", 1001}, {"BUTTON_X", 1002}, {"BUTTON_Y", 1003}, {"BUTTON_START", 1004},
    {"BUTTON_BACK", 1004},
    {"UI_INPUT_ON", 1}, {"UI_INPUT_OFF", 2}, {"UI_VERBS_ON", 4}, {"UI_VERBS_OFF", 8}, {"UI_CURSOR_ON", 0x40},
    {"UI_CURSOR_OFF", 0x80}, {"UI_HUDOBJECTS_ON", 0x10}, {"UI_HUDOBJECTS_OFF", 0x20},
    {"WAITING_FOR_CHOICE", 2}};

/// Each slot of the table on top of the stack: its key and the type of its value.
std::map<std::string, SQObjectType> slotsOf(HSQUIRRELVM v)
{
    std::map<std::string, SQObjectType> slots;
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        const SQChar* key = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(v, -2, &key)))
            slots.emplace(key, sq_gettype(v, -1));
        sq_pop(v, 2);
    }
    sq_pop(v, 1);
    return slots;
}

/// The root table of a VM with nothing but the runtime's libraries the script engine opens.
std::map<std::string, SQObjectType> libraryRoot()
{
    HSQUIRRELVM v = sq_open(1024);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    auto slots = slotsOf(v);
    sq_pop(v, 1);
    sq_close(v);
    return slots;
}

TEST(ScriptInterfaceTest, TheRootTableHoldsEveryNameOfTheSixPacksBesidesTheLibrariesAndThePlatform)
{
    EngineTestOptions options;
    options.prelude = false;
    EngineTestHost host(options);
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    sq_pushroottable(v);
    std::map<std::string, SQObjectType> root = slotsOf(v);

    struct Pack
    {
        const char* name;
        const Names& names;
        std::size_t count;
    };
    std::set<std::string> all;
    for (const Pack& pack : {Pack{"Actor", ActorNames, 50}, Pack{"General", GeneralNames, 43},
                             Pack{"Object", ObjectNames, 55}, Pack{"Room", RoomNames, 26},
                             Pack{"Sound", SoundNames, 19}, Pack{"System", SystemNames, 50}})
    {
        SCOPED_TRACE(pack.name);
        EXPECT_EQ(pack.names.size(), pack.count);
        for (const std::string& name : pack.names)
        {
            EXPECT_TRUE(all.insert(name).second) << name << " is listed twice";
            const auto it = root.find(name);
            if (it == root.end())
            {
                ADD_FAILURE() << name << " is missing";
                continue;
            }
            EXPECT_EQ(it->second, OT_NATIVECLOSURE) << name;
            root.erase(it);
        }
    }
    EXPECT_EQ(all.size(), 243u);

    const auto platform = root.find("PLATFORM");
    ASSERT_NE(platform, root.end());
    EXPECT_EQ(platform->second, OT_INTEGER);
    EXPECT_EQ(NativeCases::evaluate("PLATFORM"), "3");
    root.erase(platform);

    for (const auto& [name, type] : libraryRoot())
    {
        const auto it = root.find(name);
        if (it != root.end() && it->second == type)
            root.erase(it);
    }
    for (const auto& [name, type] : root)
        ADD_FAILURE() << "the root table also holds " << name;
}

TEST(ScriptInterfaceTest, TheConstantTableListsTheNamedConstantsWithTheirValues)
{
    EngineTestHost host;
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    sq_pushconsttable(v);
    std::map<std::string, SQInteger> found;
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        const SQChar* key = nullptr;
        SQInteger value = 0;
        EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
        if (SQ_SUCCEEDED(sq_getstring(v, -2, &key)) && SQ_SUCCEEDED(sq_getinteger(v, -1, &value)))
            found.emplace(key, value);
        sq_pop(v, 2);
    }
    EXPECT_EQ(Constants.size(), 135u);
    EXPECT_EQ(found, Constants);
    EXPECT_EQ(NativeCases::evaluate("local n = 0; foreach (k, v in getconsttable()) ++n; return n"), "135");
}

} // namespace
} // namespace brelk::testing
