// The system pack's natives for user and private preferences and the extended engine commands.

#include "scripting/SystemPack.h"

#include "core/Engine.h"
#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptConstants.h"
#include "services/AchievementManager.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/SoundDefinition.h"
#include "services/SoundManager.h"

#include <bkf/QZPackValue.h>

#include <cstring>
#include <string>

namespace bk {

namespace {

/// The extended commands the engine carries out; every other number is only logged.
enum ExCommand : SQInteger
{
    ExAllowSaveGames = 1,
    ExButtonHoverSound = 4,
    ExAutosave = 8,
    ExAutosaveState = 9,
    ExShowOptions = 11,
    ExForceTalkieText = 13,
};

/// Pushes a stored value by its kind: a string, an integer or a real; null for anything else.
void pushStoredValue(HSQUIRRELVM v, const bkf::QZPackValue& value)
{
    // Strings are tested first, then integers, then reals, so a value answers by the first kind it
    // reports; a hash, an array or a null pushes null.
    if (value.isString())
    {
        const std::string text = value.getString();
        // The length is passed explicitly, so the pushed string keeps every byte of `text`,
        // embedded zero bytes included.
        sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    }
    else if (value.isInteger())
        sq_pushinteger(v, value.getInt());
    else if (value.isDouble())
        sq_pushfloat(v, static_cast<SQFloat>(value.getDouble()));
    else
        sq_pushnull(v);
}

/// The script name of an extended command ("EX_RESTART"), or null when no constant has that number.
const char* exCommandName(SQInteger command)
{
    // A linear scan of the whole constant table; the prefix test skips constants of other groups
    // that share the number, and the first match wins.
    for (std::size_t i = 0; i < ScriptConstantCount; ++i)
    {
        const auto& constant = ScriptConstantTable[i];
        if (constant.value == command && std::strncmp(constant.name, "EX_", 3) == 0)
            return constant.name;
    }
    return nullptr;
}

// Logs the command by its script name when the table has one, otherwise by its number, and does
// nothing else.
void logCommandNotImplemented(SQInteger command)
{
    if (const char* name = exCommandName(command))
        logError("TODO: exCommand {}: not implemented", name);
    else
        logError("TODO: exCommand {}: not implemented", command);
}

} // namespace

SQInteger SystemPack::getUserPref(HSQUIRRELVM v)
{
    std::string key;
    // The key is required; without a string at position 2 the call fails naming the argument.
    if (!ScriptArgs::get(v, 2, key))
        return ScriptArgs::fail(v, "key");
    bkf::QZPackValue defaultValue;
    // The default is optional: with only the key it stays null, so an absent key then answers
    // null.
    if (ScriptArgs::top(v) >= 3)
        ScriptArgs::get(v, 3, defaultValue); // a kind that no store holds gives null
    // The store answers the stored value or the default, and pushStoredValue pushes it by its
    // kind.
    pushStoredValue(v, requireService<Preferences>("preferences").getUserPreferenceCore(key, defaultValue));
    return 1;
}

SQInteger SystemPack::setUserPref(HSQUIRRELVM v)
{
    std::string key;
    if (!ScriptArgs::get(v, 2, key))
        return ScriptArgs::fail(v, "key");
    auto& preferences = requireService<Preferences>("preferences");
    bkf::QZPackValue value;
    // When the third argument cannot be read as a stored value, the key is removed instead of set.
    if (ScriptArgs::get(v, 3, value))
        preferences.setUserPreference(key, value);
    else
        preferences.removeUserPreference(key);
    return 0;
}

SQInteger SystemPack::getPrivatePref(HSQUIRRELVM v)
{
    std::string key;
    if (!ScriptArgs::get(v, 2, key))
        return ScriptArgs::fail(v, "key");
    bkf::QZPackValue value = requireService<AchievementManager>("achievement manager").getPrivatePreference(key);
    // pushStoredValue cannot push a hash or an array, so such a value is logged and replaced by
    // null before the null test.
    if (value.isHash() || value.isArray())
    {
        // "save.dat" is outside data: a hash or an array there answers as an absent key
        logWarn("Cannot convert this type to squirrel: private preference {}", key);
        value = bkf::QZPackValue();
    }
    if (value.isNull())
    {
        // Without exactly three arguments nothing is returned; with three, the caller's default at
        // position 3 is pushed back unchanged, whatever its kind.
        if (ScriptArgs::top(v) != 3)
            return 0;
        sq_push(v, 3);
        return 1;
    }
    pushStoredValue(v, value);
    return 1;
}

SQInteger SystemPack::setPrivatePref(HSQUIRRELVM v)
{
    std::string key;
    if (!ScriptArgs::get(v, 2, key))
        return ScriptArgs::fail(v, "key");
    bkf::QZPackValue value;
    if (ScriptArgs::get(v, 3, value)) // other kinds are ignored
        requireService<AchievementManager>("achievement manager").setPrivatePreference(key, value);
    return 0;
}

SQInteger SystemPack::exCommand(HSQUIRRELVM v)
{
    SQInteger command = 0;
    if (!ScriptArgs::get(v, 2, command))
        return sq_throwerror(v, "Failed to get command");
    // Only the six ExCommand numbers do anything; any other number is logged and the call still
    // returns nothing.
    switch (command)
    {
    case ExAllowSaveGames:
    case ExAutosaveState:
    {
        // Both commands read the same flag at position 3; a missing or unreadable flag raises an
        // error before the engine is touched.
        bool enabled = false;
        if (!ScriptArgs::get(v, 3, enabled))
            return sq_throwerror(v, "Failed to get enabled");
        if (command == ExAllowSaveGames)
            engine().allowSaveGames(enabled);
        else
            engine().setAutoSave(enabled);
        return 0;
    }
    case ExAutosave:
        engine().saveAutomatically();
        return 0;
    case ExShowOptions:
        engine().showOptions(true);
        return 0;
    case ExButtonHoverSound:
    {
        // The sound definition at position 3 is moved into the sound manager as its hover sound.
        std::shared_ptr<SoundDefinition> definition;
        if (!ScriptArgs::get(v, 3, definition))
            return sq_throwerror(v, "failed to get sound for EX_BUTTON_HOVER_SOUND");
        requireService<SoundManager>("sound manager").setSoundHover(std::move(definition));
        return 0;
    }
    case ExForceTalkieText:
    {
        bool enabled = false;
        if (!ScriptArgs::get(v, 3, enabled))
            return sq_throwerror(v, "Failed to get enabled");
        // The flag is stored as a temporary preference, 1 for true and 0 for false.
        requireService<Preferences>("preferences")
            .setTempPreference(TempPreferenceNames::ForceTalkieText, enabled ? 1 : 0);
        return 0;
    }
    default:
        logCommandNotImplemented(command);
        return 0;
    }
}

} // namespace bk
