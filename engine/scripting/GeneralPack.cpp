/*
 * Registers the general-purpose script natives: camera, cutscene and dialog control, random
 * numbers, string helpers and stats. Before registering, it fills the global CRC table.
 */
#include "scripting/GeneralPack.h"

namespace bk {

// Each entry is i shifted right eight times through the reflected CRC-32 polynomial. It is stored
// at index i ^ 0xff with its top byte inverted. For example, i = 0 gives entry 0, stored at index
// 255 as 0xff000000.
void GeneralPack::fillCrcTable()
{
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1u) != 0 ? (entry >> 1) ^ 0xedb88320u : entry >> 1;
        // Every index from 0 to 255 is written once, because i ^ 0xff is a permutation of that
        // range. A second registration therefore rewrites the same values.
        g_CRCTab[i ^ 0xffu] = entry ^ 0xff000000u;
    }
}

void GeneralPack::registerPack() const
{
    fillCrcTable();
    // "randomOdds" and "randomodds" map to the same native, so scripts may use either spelling.
    // "int" maps to int_, because `int` is a C++ keyword.
    registerNatives({
        {"activeVerb", &GeneralPack::activeVerb},
        {"arrayShuffle", &GeneralPack::arrayShuffle},
        {"assetExists", &GeneralPack::assetExists},
        {"cameraAt", &GeneralPack::cameraAt},
        {"cameraPos", &GeneralPack::cameraPos},
        {"cameraBounds", &GeneralPack::cameraBounds},
        {"cameraFollow", &GeneralPack::cameraFollow},
        {"cameraInRoom", &GeneralPack::cameraInRoom},
        {"cameraPanTo", &GeneralPack::cameraPanTo},
        {"cutscene", &GeneralPack::cutscene},
        {"cutsceneOverride", &GeneralPack::cutsceneOverride},
        {"distance", &GeneralPack::distance},
        {"findScreenPosition", &GeneralPack::findScreenPosition},
        {"frameCounter", &GeneralPack::frameCounter},
        {"in_array", &GeneralPack::in_array},
        {"incutscene", &GeneralPack::incutscene},
        {"indialog", &GeneralPack::indialog},
        {"int", &GeneralPack::int_},
        {"is_array", &GeneralPack::is_array},
        {"is_function", &GeneralPack::is_function},
        {"loadArray", &GeneralPack::loadArray},
        {"markAchievement", &GeneralPack::markAchievement},
        {"markProgress", &GeneralPack::markProgress},
        {"markStat", &GeneralPack::markStat},
        {"random", &GeneralPack::random},
        {"randomfrom", &GeneralPack::randomfrom},
        {"randomOdds", &GeneralPack::randomOdds},
        {"randomodds", &GeneralPack::randomOdds},
        {"randomseed", &GeneralPack::randomseed},
        {"refreshUI", &GeneralPack::refreshUI},
        {"screenSize", &GeneralPack::screenSize},
        {"setVerb", &GeneralPack::setVerb},
        {"startDialog", &GeneralPack::startDialog},
        {"stopSentence", &GeneralPack::stopSentence},
        {"strcount", &GeneralPack::strcount},
        {"strcrc", &GeneralPack::strcrc},
        {"strfind", &GeneralPack::strfind},
        {"strfirst", &GeneralPack::strfirst},
        {"strlast", &GeneralPack::strlast},
        {"strlines", &GeneralPack::strlines},
        {"strreplace", &GeneralPack::strreplace},
        {"strsplit", &GeneralPack::strsplit},
        {"translate", &GeneralPack::translate},
    });
}

} // namespace bk
