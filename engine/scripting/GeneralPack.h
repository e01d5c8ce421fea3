#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

#include <array>
#include <cstdint>

namespace bk {

class Engine;

/// The general script functions: camera, game state, cutscenes, dialogs, data, strings, random numbers and values.
class GeneralPack final : public PackOf<GeneralPack>
{
public:
    void registerPack() const override;

    /// The table of `strcrc`, filled by `registerPack`: with T the standard CRC-32 table, entry i ^ 0xff
    /// holds T[i] ^ 0xff000000, so that the checksum needs no initial and final inversion.
    static inline std::array<std::uint32_t, 256> g_CRCTab{};
    /// Fills `g_CRCTab`.
    static void fillCrcTable();

    // camera, distances and screen positions (GeneralPackCamera.cpp)
    static SQInteger cameraAt(HSQUIRRELVM v);
    static SQInteger cameraBounds(HSQUIRRELVM v);
    static SQInteger cameraFollow(HSQUIRRELVM v);
    static SQInteger cameraInRoom(HSQUIRRELVM v);
    static SQInteger cameraPanTo(HSQUIRRELVM v);
    static SQInteger cameraPos(HSQUIRRELVM v);
    static SQInteger distance(HSQUIRRELVM v);
    static SQInteger findScreenPosition(HSQUIRRELVM v);
    static SQInteger screenSize(HSQUIRRELVM v);

    // verbs, sentences, cutscenes, dialogs and texts (GeneralPackGame.cpp)
    static SQInteger activeVerb(HSQUIRRELVM v);
    static SQInteger cutscene(HSQUIRRELVM v);
    static SQInteger cutsceneOverride(HSQUIRRELVM v);
    static SQInteger frameCounter(HSQUIRRELVM v);
    static SQInteger incutscene(HSQUIRRELVM v);
    static SQInteger indialog(HSQUIRRELVM v);
    static SQInteger setVerb(HSQUIRRELVM v);
    static SQInteger startDialog(HSQUIRRELVM v);
    static SQInteger stopSentence(HSQUIRRELVM v);
    static SQInteger translate(HSQUIRRELVM v);

    // game data, texts and achievements (GeneralPackData.cpp)
    static SQInteger assetExists(HSQUIRRELVM v);
    static SQInteger loadArray(HSQUIRRELVM v);
    static SQInteger markAchievement(HSQUIRRELVM v);
    static SQInteger markProgress(HSQUIRRELVM v);
    static SQInteger markStat(HSQUIRRELVM v);
    static SQInteger refreshUI(HSQUIRRELVM v);

    // strings (GeneralPackStrings.cpp)
    static SQInteger strcount(HSQUIRRELVM v);
    static SQInteger strcrc(HSQUIRRELVM v);
    static SQInteger strfind(HSQUIRRELVM v);
    static SQInteger strfirst(HSQUIRRELVM v);
    static SQInteger strlast(HSQUIRRELVM v);
    static SQInteger strlines(HSQUIRRELVM v);
    static SQInteger strreplace(HSQUIRRELVM v);
    static SQInteger strsplit(HSQUIRRELVM v);

    // random numbers (GeneralPackRandom.cpp)
    static SQInteger random(HSQUIRRELVM v);
    static SQInteger randomfrom(HSQUIRRELVM v);
    static SQInteger randomOdds(HSQUIRRELVM v);
    static SQInteger randomseed(HSQUIRRELVM v);
    static SQInteger arrayShuffle(HSQUIRRELVM v);

    // values (GeneralPackValues.cpp)
    static SQInteger in_array(HSQUIRRELVM v);
    static SQInteger int_(HSQUIRRELVM v);
    static SQInteger is_array(HSQUIRRELVM v);
    static SQInteger is_function(HSQUIRRELVM v);
};

} // namespace bk
