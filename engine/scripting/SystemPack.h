/*
 * Declares the system pack, a PackOf<SystemPack> holding static Squirrel natives. Each native
 * takes the VM, reads arguments from stack slot 2 on and returns the number of values it pushed.
 * registerPack, defined in SystemPack.cpp, binds the script names to these members.
 */
#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The system script functions: threads, waits, callbacks, input, preferences, logging and includes.
class SystemPack final : public PackOf<SystemPack>
{
public:
    void registerPack() const override;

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
    // cursorPosX and cursorPosY scale the cursor's room position into a 1280 by 720 view and push
    // 0 without a current room.
    static SQInteger cursorPosX(HSQUIRRELVM v);
    static SQInteger cursorPosY(HSQUIRRELVM v);
    static SQInteger inputHUD(HSQUIRRELVM v);
    static SQInteger inputOff(HSQUIRRELVM v);
    static SQInteger inputOn(HSQUIRRELVM v);
    static SQInteger inputSilentOff(HSQUIRRELVM v);
    // With no argument it pushes the current input state; with one it sets it; with more it only
    // logs.
    static SQInteger inputState(HSQUIRRELVM v);
    static SQInteger inputVerbs(HSQUIRRELVM v);
    // Pushes 1 or 0 rather than a bool.
    static SQInteger isInputOn(HSQUIRRELVM v);
    // Has no effect without a current room.
    static SQInteger setAmbientLight(HSQUIRRELVM v);

    // callbacks, game time and sentences (SystemPackGame.cpp)
    static SQInteger addCallback(HSQUIRRELVM v);
    // gameTime and microTime push the same value, the game time in seconds.
    static SQInteger gameTime(HSQUIRRELVM v);
    static SQInteger microTime(HSQUIRRELVM v);
    // Verb 13 takes a dialog choice at slot 3 instead of objects.
    static SQInteger pushSentence(HSQUIRRELVM v);
    static SQInteger removeCallback(HSQUIRRELVM v);

    // preferences and extended commands (SystemPackPreferences.cpp)
    static SQInteger exCommand(HSQUIRRELVM v);
    static SQInteger getPrivatePref(HSQUIRRELVM v);
    static SQInteger getUserPref(HSQUIRRELVM v);
    static SQInteger setPrivatePref(HSQUIRRELVM v);
    static SQInteger setUserPref(HSQUIRRELVM v);

    // script threads (SystemPackThreads.cpp)
    static SQInteger startglobalthread(HSQUIRRELVM v);
    static SQInteger startthread(HSQUIRRELVM v);
    static SQInteger stopthread(HSQUIRRELVM v);
    static SQInteger threadid(HSQUIRRELVM v);
    static SQInteger threadpauseable(HSQUIRRELVM v);

    // waits (SystemPackWaits.cpp)
    static SQInteger breakhere(HSQUIRRELVM v);
    static SQInteger breaktime(HSQUIRRELVM v);
    static SQInteger breakwhileanimating(HSQUIRRELVM v);
    static SQInteger breakwhilecamera(HSQUIRRELVM v);
    static SQInteger breakwhilecutscene(HSQUIRRELVM v);
    static SQInteger breakwhiledialog(HSQUIRRELVM v);
    static SQInteger breakwhileinputoff(HSQUIRRELVM v);
    static SQInteger breakwhilesound(HSQUIRRELVM v);
    static SQInteger breakwhilerunning(HSQUIRRELVM v);
    static SQInteger breakwhiletalking(HSQUIRRELVM v);
    static SQInteger breakwhilewalking(HSQUIRRELVM v);
};

} // namespace bk
