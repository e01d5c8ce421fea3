// The object pack's table, and the natives that work on the current room's objects: creating objects
// and text objects, deleting them, finding one under a point and moving one to another layer.

#include "scripting/ObjectPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/TextObject.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bk {

namespace {

/// The script's alignment constants (ALIGN_LEFT ...).
constexpr std::uint64_t ScriptAlignLeft = 0x10000000;
constexpr std::uint64_t ScriptAlignCenter = 0x20000000;
constexpr std::uint64_t ScriptAlignRight = 0x40000000;
// The top bit of the low 32 bits; a script passing it as a negative number also sets every bit
// above 32.
constexpr std::uint64_t ScriptAlignTop = 0x80000000;
constexpr std::uint64_t ScriptAlignBottom = 0x01000000;
constexpr std::uint64_t HorizontalBits = ScriptAlignLeft | ScriptAlignCenter | ScriptAlignRight;
/// ALIGN_BOTTOM, ALIGN_CENTER, ALIGN_TOP and everything above 32 bits (ALIGN_TOP is negative).
constexpr std::uint64_t VerticalBits = ~std::uint64_t{0xFFFFFFFF} | ScriptAlignTop | ScriptAlignCenter | ScriptAlignBottom;
// The low 20 bits carry the maximum width: ALIGN_CENTER with 300 gives a width of 300.
constexpr std::uint64_t MaxWidthBits = 0xFFFFF;

/// The text object's horizontal flag: exactly one of the script's horizontal bits, else left.
int horizontalAlignment(std::uint64_t alignment)
{
    // Only a single horizontal bit matches a case: ALIGN_LEFT with ALIGN_RIGHT matches none and
    // becomes left, as does no bit at all.
    switch (alignment & HorizontalBits)
    {
    case ScriptAlignCenter:
        return TextObject::AlignCenter;
    case ScriptAlignRight:
        return TextObject::AlignRight;
    default:
        return TextObject::AlignLeft;
    }
}

/// The text object's vertical flag: bottom for ALIGN_BOTTOM alone, none (centred) for ALIGN_CENTER alone,
/// top for anything else.
int verticalAlignment(std::uint64_t alignment)
{
    // The mask keeps the bits above 32, so a negative ALIGN_TOP never equals one of the cases;
    // ALIGN_BOTTOM together with ALIGN_CENTER also falls through to top.
    switch (alignment & VerticalBits)
    {
    case ScriptAlignBottom:
        return TextObject::AlignBottom;
    case ScriptAlignCenter:
        return 0;
    default:
        return TextObject::AlignTop;
    }
}

void pushObject(HSQUIRRELVM v, Object* object)
{
    ScriptEngine::push(v, object);
}

} // namespace

void ObjectPack::registerPack() const
{
    // Both "is_object" and "isObject" name the same native, so scripts may call either.
    registerNatives({
        {"createObject", &ObjectPack::createObject},
        {"createTextObject", &ObjectPack::createTextObject},
        {"deleteObject", &ObjectPack::deleteObject},
        {"findObjectAt", &ObjectPack::findObjectAt},
        {"is_object", &ObjectPack::isObject},
        {"isInventoryOnScreen", &ObjectPack::isInventoryOnScreen},
        {"isObject", &ObjectPack::isObject},
        {"jiggleInventory", &ObjectPack::jiggleInventory},
        {"jiggleObject", &ObjectPack::jiggleObject},
        {"loopObjectState", &ObjectPack::loopObjectState},
        {"objectAlpha", &ObjectPack::objectAlpha},
        {"objectAlphaTo", &ObjectPack::objectAlphaTo},
        {"objectAt", &ObjectPack::objectAt},
        {"objectBumperCycle", &ObjectPack::objectBumperCycle},
        {"objectCenter", &ObjectPack::objectCenter},
        {"objectColor", &ObjectPack::objectColor},
        {"objectDependentOn", &ObjectPack::objectDependentOn},
        {"objectFPS", &ObjectPack::objectFPS},
        {"objectHidden", &ObjectPack::objectHidden},
        {"objectHotspot", &ObjectPack::objectHotspot},
        {"objectIcon", &ObjectPack::objectIcon},
        {"objectLit", &ObjectPack::objectLit},
        {"objectMoveTo", &ObjectPack::objectMoveTo},
        {"objectOffset", &ObjectPack::objectOffset},
        {"objectOffsetTo", &ObjectPack::objectOffsetTo},
        {"objectOwner", &ObjectPack::objectOwner},
        {"objectParallaxLayer", &ObjectPack::objectParallaxLayer},
        {"objectParent", &ObjectPack::objectParent},
        {"objectPosX", &ObjectPack::objectPosX},
        {"objectPosY", &ObjectPack::objectPosY},
        {"objectRenderOffset", &ObjectPack::objectRenderOffset},
        {"objectRoom", &ObjectPack::objectRoom},
        {"objectRotate", &ObjectPack::objectRotate},
        {"objectRotateTo", &ObjectPack::objectRotateTo},
        {"objectScale", &ObjectPack::objectScale},
        {"objectScaleTo", &ObjectPack::objectScaleTo},
        {"objectScreenSpace", &ObjectPack::objectScreenSpace},
        {"objectShader", &ObjectPack::objectShader},
        {"objectSort", &ObjectPack::objectSort},
        {"objectState", &ObjectPack::objectState},
        {"objectTouchable", &ObjectPack::objectTouchable},
        {"objectUsePos", &ObjectPack::objectUsePos},
        {"objectUsePosX", &ObjectPack::objectUsePosX},
        {"objectUsePosY", &ObjectPack::objectUsePosY},
        {"objectValidUsePos", &ObjectPack::objectValidUsePos},
        {"objectValidVerb", &ObjectPack::objectValidVerb},
        {"pickupObject", &ObjectPack::pickupObject},
        {"pickupReplacementObject", &ObjectPack::pickupReplacementObject},
        {"playObjectState", &ObjectPack::playObjectState},
        {"popInventory", &ObjectPack::popInventory},
        {"removeInventory", &ObjectPack::removeInventory},
        {"setDefaultObject", &ObjectPack::setDefaultObject},
        {"scale", &ObjectPack::scale},
        {"shakeObject", &ObjectPack::shakeObject},
        {"stopObjectMotors", &ObjectPack::stopObjectMotors},
    });
}

SQInteger ObjectPack::createObject(HSQUIRRELVM v)
{
    const SQInteger arguments = ScriptArgs::top(v) - 1;
    Room* room = engine().getRoom();
    // With no arguments an object without frames is made; every form pushes null when no room is
    // current.
    if (arguments == 0)
    {
        pushObject(v, room != nullptr ? room->createObject() : nullptr);
        return 1;
    }

    std::vector<std::string> frames;
    if (arguments == 1)
    {
        std::string frame;
        // A single argument is a frame name or else an array of frame names; anything else throws.
        if (ScriptArgs::get(v, 2, frame))
            frames.push_back(std::move(frame));
        else if (!ScriptArgs::getStrings(v, 2, frames))
            return sq_throwerror(v, "createObject called with invalid type");
        pushObject(v, room != nullptr ? room->createObject(frames) : nullptr);
        return 1;
    }

    std::string name;
    // With two arguments, slot 3 is a frame name or an array of names and slot 2 is the sheet.
    if (ScriptArgs::get(v, 3, name))
    {
        const auto dot = name.find('.');
        // Example: "door.png" makes an object from "door", and slot 2 is never read.
        if (dot != std::string::npos)
        {
            // an image of its own: the sheet is not used
            pushObject(v, room != nullptr ? room->createObject(name.substr(0, dot)) : nullptr);
            return 1;
        }
        frames.push_back(std::move(name));
    }
    else if (ScriptArgs::getType(v, 3) != OT_ARRAY)
        return sq_throwerror(v, "createObject called with invalid number of arguments");
    else if (!ScriptArgs::getStrings(v, 3, frames))
        return sq_throwerror(v, "createObject called with invalid type");

    std::string sheet;
    // The sheet is read after the frames, so a bad sheet fails only after the frames were
    // accepted.
    if (!ScriptArgs::get(v, 2, sheet))
        return ScriptArgs::fail(v, "sheet");
    pushObject(v, room != nullptr ? room->createObject(sheet, frames) : nullptr);
    return 1;
}

SQInteger ObjectPack::createTextObject(HSQUIRRELVM v)
{
    std::string fontName;
    if (!ScriptArgs::get(v, 2, fontName))
        return ScriptArgs::fail(v, "fontName");
    Room* room = engine().getRoom();
    if (room == nullptr)
    {
        // Without a room, null is pushed and the text arguments are never read.
        sq_pushnull(v);
        return 1;
    }
    TextObject* text = room->createTextObject(fontName);

    // the text object exists from here on, whatever the other arguments hold
    std::string value;
    if (!ScriptArgs::get(v, 3, value))
        return ScriptArgs::fail(v, "text");
    text->setText(value);
    // Alignment is read only with exactly three arguments; otherwise the text object keeps its
    // default alignment and width.
    if (ScriptArgs::top(v) == 4)
    {
        SQInteger alignment = 0;
        if (!ScriptArgs::get(v, 4, alignment))
            return ScriptArgs::fail(v, "alignment");
        const auto bits = static_cast<std::uint64_t>(alignment);
        // Example: ALIGN_RIGHT with ALIGN_BOTTOM and 400 gives AlignRight | AlignBottom and a
        // maximum width of 400.
        text->alignment = horizontalAlignment(bits) | verticalAlignment(bits);
        text->maxWidth = static_cast<int>(bits & MaxWidthBits);
    }
    pushObject(v, text);
    return 1;
}

SQInteger ObjectPack::deleteObject(HSQUIRRELVM v)
{
    Object* object = nullptr;
    // A missing object or no current room makes this a silent no-op rather than an error.
    if (!ScriptArgs::get(v, 2, object) || engine().getRoom() == nullptr)
        return 0;
    // the object's own room deletes it (the current room for the objects in sight): a room never holds a
    // pointer to another room's object, which that room may delete first
    if (Room* room = object->getRoom())
        room->deleteObject(*object);
    return 0;
}

SQInteger ObjectPack::findObjectAt(HSQUIRRELVM v)
{
    int x = 0;
    if (!ScriptArgs::get(v, 2, x))
        return ScriptArgs::fail(v, "x");
    int y = 0;
    if (!ScriptArgs::get(v, 3, y))
        return ScriptArgs::fail(v, "y");
    Room* room = engine().getRoom();
    if (room == nullptr)
    {
        sq_pushnull(v);
        return 1;
    }

    // the room keeps its objects in ascending z-order from now on; equal z-orders keep their order
    auto& objects = room->getObjects();
    const auto byZOrder = [](const std::unique_ptr<Object>& a, const std::unique_ptr<Object>& b) {
        return a->getZOrder() < b->getZOrder();
    };
    // The sort is skipped when the order already holds, so repeated calls do not reorder ties.
    if (!std::is_sorted(objects.begin(), objects.end(), byZOrder))
        std::stable_sort(objects.begin(), objects.end(), byZOrder);

    // The first match in ascending z-order wins, so of overlapping objects the lowest z-order is
    // returned.
    for (const auto& object : objects)
    {
        const bkf::Rect<int> hotspot = object->getRealHotspot();
        // The hotspot's maximum edges are excluded: a hotspot from x 10 to 20 misses x 20.
        const bool inside = hotspot.min.x <= x && x < hotspot.max.x && hotspot.min.y <= y && y < hotspot.max.y;
        // Hidden objects are skipped, so one behind them can still be found.
        if (inside && object->isVisible())
        {
            pushObject(v, object.get());
            return 1;
        }
    }
    sq_pushnull(v);
    return 1;
}

SQInteger ObjectPack::objectParallaxLayer(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    int layer = 0;
    if (!ScriptArgs::get(v, 3, layer))
        return ScriptArgs::fail(v, "layer number");
    // as for deleteObject: the object changes layers within its own room
    Room* room = object->getRoom();
    // Nothing happens without a current room or when the object has no room; the call still
    // returns nothing without an error.
    if (engine().getRoom() != nullptr && room != nullptr)
        room->setAsParallaxLayer(object, layer);
    return 0;
}

} // namespace bk
