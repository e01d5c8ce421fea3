#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The script functions of actors: creation, costumes, animation, facing, walking, speech and the actor
/// slots.
class ActorPack final : public PackOf<ActorPack>
{
public:
    void registerPack() const override;

    /// Looks the key up (delegates included) in the table just below it on the stack and reads the value
    /// as an integer; 0 on success, -1 when the key is absent or the value is no number. The stack is left
    /// as it was.
    static SQInteger readFieldInt(HSQUIRRELVM v, const SQChar* key, SQInteger& value);

    // creation and queries (ActorPack.cpp)
    static SQInteger createActor(HSQUIRRELVM v);
    static SQInteger isActor(HSQUIRRELVM v);
    static SQInteger masterActorArray(HSQUIRRELVM v);
    static SQInteger actorRoom(HSQUIRRELVM v);
    static SQInteger actorPosX(HSQUIRRELVM v);
    static SQInteger actorPosY(HSQUIRRELVM v);
    static SQInteger actorDistanceTo(HSQUIRRELVM v);
    static SQInteger actorDistanceWithin(HSQUIRRELVM v);
    static SQInteger actorInTrigger(HSQUIRRELVM v);
    static SQInteger triggerActors(HSQUIRRELVM v);
    static SQInteger actorInWalkbox(HSQUIRRELVM v);
    static SQInteger isActorOnScreen(HSQUIRRELVM v);
    static SQInteger actorWalking(HSQUIRRELVM v);
    static SQInteger actorAnimationFlags(HSQUIRRELVM v);

    // placement, walking and facing (ActorPackWalk.cpp)
    static SQInteger actorAt(HSQUIRRELVM v);
    static SQInteger actorWalkTo(HSQUIRRELVM v);
    static SQInteger actorWalkForward(HSQUIRRELVM v);
    static SQInteger actorStopWalking(HSQUIRRELVM v);
    static SQInteger actorWalkSpeed(HSQUIRRELVM v);
    static SQInteger actorUseWalkboxes(HSQUIRRELVM v);
    static SQInteger actorUsePos(HSQUIRRELVM v);
    static SQInteger actorFace(HSQUIRRELVM v);
    static SQInteger actorTurnTo(HSQUIRRELVM v);
    static SQInteger actorLockFacing(HSQUIRRELVM v);

    // animation and appearance (ActorPackLook.cpp)
    static SQInteger actorCostume(HSQUIRRELVM v);
    static SQInteger actorAnimationNames(HSQUIRRELVM v);
    static SQInteger actorPlayAnimation(HSQUIRRELVM v);
    static SQInteger actorStand(HSQUIRRELVM v);
    static SQInteger actorHideLayer(HSQUIRRELVM v);
    static SQInteger actorShowLayer(HSQUIRRELVM v);
    static SQInteger actorBlinkRate(HSQUIRRELVM v);
    static SQInteger actorColor(HSQUIRRELVM v);
    static SQInteger actorAlpha(HSQUIRRELVM v);
    static SQInteger actorHidden(HSQUIRRELVM v);
    static SQInteger actorRenderOffset(HSQUIRRELVM v);
    static SQInteger actorVolume(HSQUIRRELVM v);

    // speech (ActorPackSpeech.cpp)
    static SQInteger actorTalking(HSQUIRRELVM v);
    static SQInteger sayLine(HSQUIRRELVM v);
    static SQInteger mumbleLine(HSQUIRRELVM v);
    static SQInteger sayLineAt(HSQUIRRELVM v);
    static SQInteger stopTalking(HSQUIRRELVM v);
    static SQInteger actorTalkColors(HSQUIRRELVM v);
    static SQInteger actorTalkOffset(HSQUIRRELVM v);

    // actor slots and their verb colours (ActorPackSlots.cpp)
    static SQInteger selectActor(HSQUIRRELVM v);
    static SQInteger addSelectableActor(HSQUIRRELVM v);
    static SQInteger actorSlotSelectable(HSQUIRRELVM v);
    static SQInteger isActorSelectable(HSQUIRRELVM v);
    static SQInteger flashSelectableActor(HSQUIRRELVM v);
    static SQInteger verbUIColors(HSQUIRRELVM v);
};

} // namespace bk
