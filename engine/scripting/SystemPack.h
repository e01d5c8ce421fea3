#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The system script functions: threads, waits, callbacks, input, preferences, logging and includes.
class SystemPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;

    // values, logging, dumps and script files (SystemPackValues.cpp)
    static SQInteger addFolder(HSQUIRRELVM v);
    static SQInteger chr(HSQUIRRELVM v);
    static SQInteger dumpvar(HSQUIRRELVM v);
    static SQInteger dumprt(HSQUIRRELVM v);
    static SQInteger include(HSQUIRRELVM v);
    static SQInteger is_string(HSQUIRRELVM v);
    static SQInteger is_table(HSQUIRRELVM v);
    static SQInteger ord(HSQUIRRELVM v);
    static SQInteger logEvent(HSQUIRRELVM v);
    static SQInteger logInfo(HSQUIRRELVM v);
    static SQInteger logWarning(HSQUIRRELVM v);

    // input, cursor and controllers (SystemPackInput.cpp)
    static SQInteger activeController(HSQUIRRELVM v);
    static SQInteger inputController(HSQUIRRELVM v);
    static SQInteger moveCursorTo(HSQUIRRELVM v);

    // preferences and extended commands (SystemPackPreferences.cpp)
    static SQInteger exCommand(HSQUIRRELVM v);
    static SQInteger getPrivatePref(HSQUIRRELVM v);
    static SQInteger getUserPref(HSQUIRRELVM v);
    static SQInteger setPrivatePref(HSQUIRRELVM v);
    static SQInteger setUserPref(HSQUIRRELVM v);
};

} // namespace bk
