// The general pack's natives for game data files, achievements and the stubs of platform services.

#include "scripting/GeneralPack.h"

#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "services/AchievementManager.h"
#include "services/EngineSettings.h"
#include "services/Logger.h"
#include "services/Util.h"

#include <bkf/QZPackBufferStream.h>

#include <string>

namespace bk {

namespace {

const std::string EarnedAchievements = "earnedAchievements";

void pushString(HSQUIRRELVM v, const std::string& text)
{
    sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
}

} // namespace

SQInteger GeneralPack::assetExists(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "filename");
    sq_pushbool(v, requireService<EngineSettings>("engine settings").hasEntry(name) ? SQTrue : SQFalse);
    return 1;
}

SQInteger GeneralPack::loadArray(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return sq_throwerror(v, "Failed to get filename");
    const auto& settings = requireService<EngineSettings>("engine settings");
    std::string localised = name;
    checkLanguage(localised);
    // a name found nowhere throws the settings' not-found error
    bkf::QZPackBufferStream stream(settings.readBuffer(settings.hasEntry(localised) ? localised : name));
    sq_newarray(v, 0);
    std::string line;
    bool more = true;
    while (more)
    {
        more = getLine(stream, line);
        // the line that reaches the end of the data counts too unless it is empty (a pack entry's
        // closing zero byte, or a last line break, leaves an empty one)
        if (more || !line.empty())
        {
            pushString(v, line);
            sq_arrayappend(v, -2);
        }
    }
    return 1;
}

SQInteger GeneralPack::markAchievement(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "name");
    const SQInteger arguments = ScriptArgs::top(v) - 1;
    if (arguments == 3)
    {
        // a number that cannot be read counts as 0
        SQInteger current = 0;
        SQInteger total = 0;
        ScriptArgs::get(v, 3, current);
        ScriptArgs::get(v, 4, total);
        if (current != total)
            return 0;
    }
    else if (arguments != 1)
    {
        logError("TODO: markAchievement not implemented");
        return 0;
    }
    auto& achievements = requireService<AchievementManager>("achievement manager");
    // the list is appended to as it is: an achievement marked twice appears twice
    const auto earned = achievements.getPrivatePreference(EarnedAchievements);
    const std::string list = (earned.isString() ? earned.getString() : std::string()) + "|" + name;
    achievements.setPrivatePreference(EarnedAchievements, bkf::QZPackValue(list));
    return 0;
}

SQInteger GeneralPack::markProgress(HSQUIRRELVM)
{
    logError("TODO: markProgress: not implemented");
    return 0;
}

SQInteger GeneralPack::markStat(HSQUIRRELVM)
{
    logError("TODO: markStat: not implemented");
    return 0;
}

SQInteger GeneralPack::refreshUI(HSQUIRRELVM)
{
    logError("TODO: refreshUI: not implemented");
    return 0;
}

} // namespace bk
