/*
 * Declares the room pack. Its script functions are static natives spread over three source files
 * and listed by registerPack. Each native reads its arguments from stack value 2 on and reaches
 * the engine through the inherited engine(). It returns how many values it pushed, or the negative
 * result of ScriptArgs::fail.
 */
#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The script functions of rooms: definition, entering, layers, walkboxes, effects, fades, triggers and lights.
class RoomPack final : public PackOf<RoomPack>
{
public:
    // Binds every native below to its script name. A native throws at its engine() call while the
    // pack's engine pointer is unset.
    void registerPack() const override;

    // rooms from their descriptions, walkboxes (RoomPackDescriptions.cpp)
    static SQInteger clampInWalkbox(HSQUIRRELVM v);
    // Both push the new room's table, or null when no room was defined.
    static SQInteger defineRoom(HSQUIRRELVM v);
    static SQInteger definePseudoRoom(HSQUIRRELVM v);
    static SQInteger walkboxHidden(HSQUIRRELVM v);

    // rooms (RoomPack.cpp)
    static SQInteger enableTrigger(HSQUIRRELVM v);
    static SQInteger addTrigger(HSQUIRRELVM v);
    static SQInteger removeTrigger(HSQUIRRELVM v);
    static SQInteger enterRoomFromDoor(HSQUIRRELVM v);
    static SQInteger findRoom(HSQUIRRELVM v);
    static SQInteger masterRoomArray(HSQUIRRELVM v);
    static SQInteger roomActors(HSQUIRRELVM v);
    static SQInteger roomEffect(HSQUIRRELVM v);
    static SQInteger roomFade(HSQUIRRELVM v);
    static SQInteger roomLayer(HSQUIRRELVM v);
    static SQInteger roomOverlayColor(HSQUIRRELVM v);
    static SQInteger roomRotateTo(HSQUIRRELVM v);
    static SQInteger roomSize(HSQUIRRELVM v);

    // lights (RoomPackLights.cpp)
    static SQInteger createLight(HSQUIRRELVM v);
    static SQInteger lightBrightness(HSQUIRRELVM v);
    static SQInteger lightConeAngle(HSQUIRRELVM v);
    static SQInteger lightConeDirection(HSQUIRRELVM v);
    static SQInteger lightConeFalloff(HSQUIRRELVM v);
    static SQInteger lightCutOffRadius(HSQUIRRELVM v);
    static SQInteger lightHalfRadius(HSQUIRRELVM v);
    static SQInteger lightTurnOn(HSQUIRRELVM v);
    static SQInteger lightZRange(HSQUIRRELVM v);
};

} // namespace bk
