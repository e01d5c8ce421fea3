/*
 * Declares ObjectPack, the final PackOf<ObjectPack> whose static functions are native script calls
 * on objects, each taking the Squirrel VM and returning an SQInteger, with registerPack overriding
 * the base. A typical call reads its arguments from stack slot 2 on through ScriptArgs. It returns
 * 1 after pushing a result, 0 when it only acts, or the result of ScriptArgs::fail for a missing
 * or mistyped argument. Some are getter and setter at once and choose by how many arguments
 * arrive, such as objectHotspot, objectState and objectTouchable. Many accept any Entity, so
 * actors pass as well as objects, while others insist on an Object.
 */
#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The script functions of objects: creation, state, hotspots, motion, look and inventory.
class ObjectPack final : public PackOf<ObjectPack>
{
public:
    void registerPack() const override;

    // creation and deletion in the current room (ObjectPack.cpp)
    static SQInteger createObject(HSQUIRRELVM v);
    static SQInteger createTextObject(HSQUIRRELVM v);
    static SQInteger deleteObject(HSQUIRRELVM v);
    static SQInteger findObjectAt(HSQUIRRELVM v);
    static SQInteger objectParallaxLayer(HSQUIRRELVM v);

    // queries (ObjectPackQueries.cpp)
    static SQInteger isObject(HSQUIRRELVM v);
    // True only when the object belongs to the current actor and sits among the eight slots shown
    // from that actor's scroll offset, four per row.
    static SQInteger isInventoryOnScreen(HSQUIRRELVM v);
    static SQInteger objectCenter(HSQUIRRELVM v);
    static SQInteger objectOwner(HSQUIRRELVM v);
    static SQInteger objectPosX(HSQUIRRELVM v);
    static SQInteger objectPosY(HSQUIRRELVM v);
    static SQInteger objectRoom(HSQUIRRELVM v);
    static SQInteger objectTouchable(HSQUIRRELVM v);
    static SQInteger objectUsePosX(HSQUIRRELVM v);
    static SQInteger objectUsePosY(HSQUIRRELVM v);
    static SQInteger objectValidUsePos(HSQUIRRELVM v);
    static SQInteger objectValidVerb(HSQUIRRELVM v);

    // hotspot, use position, layering and relations (ObjectPackPlacement.cpp)
    static SQInteger objectDependentOn(HSQUIRRELVM v);
    static SQInteger objectHotspot(HSQUIRRELVM v);
    static SQInteger objectParent(HSQUIRRELVM v);
    static SQInteger objectScreenSpace(HSQUIRRELVM v);
    static SQInteger objectSort(HSQUIRRELVM v);
    static SQInteger objectUsePos(HSQUIRRELVM v);

    // inventory and the default object (ObjectPackInventory.cpp)
    static SQInteger jiggleInventory(HSQUIRRELVM v);
    static SQInteger pickupObject(HSQUIRRELVM v);
    static SQInteger pickupReplacementObject(HSQUIRRELVM v);
    static SQInteger popInventory(HSQUIRRELVM v);
    static SQInteger removeInventory(HSQUIRRELVM v);
    static SQInteger setDefaultObject(HSQUIRRELVM v);

    // states and look (ObjectPackStates.cpp)
    static SQInteger loopObjectState(HSQUIRRELVM v);
    static SQInteger objectAlpha(HSQUIRRELVM v);
    static SQInteger objectColor(HSQUIRRELVM v);
    static SQInteger objectFPS(HSQUIRRELVM v);
    static SQInteger objectHidden(HSQUIRRELVM v);
    static SQInteger objectIcon(HSQUIRRELVM v);
    static SQInteger objectLit(HSQUIRRELVM v);
    static SQInteger objectShader(HSQUIRRELVM v);
    static SQInteger objectState(HSQUIRRELVM v);
    static SQInteger playObjectState(HSQUIRRELVM v);

    // position, transform and motors (ObjectPackMotion.cpp)
    static SQInteger jiggleObject(HSQUIRRELVM v);
    static SQInteger objectAlphaTo(HSQUIRRELVM v);
    static SQInteger objectAt(HSQUIRRELVM v);
    static SQInteger objectBumperCycle(HSQUIRRELVM v);
    static SQInteger objectMoveTo(HSQUIRRELVM v);
    static SQInteger objectOffset(HSQUIRRELVM v);
    static SQInteger objectOffsetTo(HSQUIRRELVM v);
    static SQInteger objectRenderOffset(HSQUIRRELVM v);
    static SQInteger objectRotate(HSQUIRRELVM v);
    static SQInteger objectRotateTo(HSQUIRRELVM v);
    static SQInteger objectScale(HSQUIRRELVM v);
    static SQInteger objectScaleTo(HSQUIRRELVM v);
    // Sets the scale just as objectScale does, but checks the scale argument before the object.
    static SQInteger scale(HSQUIRRELVM v);
    static SQInteger shakeObject(HSQUIRRELVM v);
    static SQInteger stopObjectMotors(HSQUIRRELVM v);
};

} // namespace bk
