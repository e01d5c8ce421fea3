// Defining a room from its script table and reading its description: sheet, sizes, background
// frames, parallax layers, objects, scalings and walkboxes.

#include "world/Room.h"
#include "world/RoomImpl.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/AnimationLoader.h"
#include "world/ScriptTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace bk {
namespace {

/// Calls `visit` for every element of an array, or every member value of a hash in key order.
template <typename Visit>
void forEachItem(const bkf::QZPackValue& value, Visit visit)
{
    // Any other value, such as a scalar or null, gives no calls.
    if (!value.isArray() && !value.isHash())
        return;
    for (const bkf::QZPackValue& item : value)
        visit(item);
}

/// The "background" slot (through delegates) when it is a string.
std::optional<std::string> getBackground(const HSQOBJECT& table)
{
    HSQUIRRELVM v = ScriptTable::vm();
    // Without a VM, or when the value is not a table, the result is nullopt, which define reports
    // as a missing background.
    if (v == nullptr || sq_type(table) != OT_TABLE)
        return std::nullopt;
    ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    sq_pushstring(v, "background", -1);
    // sq_get follows delegates. A background that is present but not a string counts as missing.
    if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_STRING)
        return std::nullopt;
    const SQChar* text = nullptr;
    SQInteger size = 0;
    sq_getstringandsize(v, -1, &text, &size);
    // The size is passed explicitly, so embedded zero characters are kept.
    return std::string(text, static_cast<std::size_t>(size));
}

HSQOBJECT rootTable()
{
    HSQOBJECT root;
    // Reset first, so that without a VM the result is a null object.
    sq_resetobject(&root);
    HSQUIRRELVM v = ScriptTable::vm();
    if (v == nullptr)
        return root;
    ScriptStackGuard guard(v);
    sq_pushroottable(v);
    // No reference is added to the handle here.
    sq_getstackobj(v, -1, &root);
    return root;
}

/// Gives an object table its own "flags" slot (0) unless it has a non-null one.
void ensureFlags(const HSQOBJECT& table)
{
    if (sq_type(ScriptTable::getRaw(table, "flags")) == OT_NULL)
        ScriptTable::setInt(table, "flags", 0);
}

/// "scale@y": both read as C floats from the text's start and after the first "@" (0 when there is
/// no number); a text without "@" uses the scale for both.
Scaling parseScaling(const std::string& text)
{
    Scaling scaling;
    // strtof stops at the '@'. For example, "0.6@40" gives scale 0.6 and yPos 40, and "0.8" gives
    // 0.8 for both.
    scaling.scale = std::strtof(text.c_str(), nullptr);
    const std::size_t at = text.find('@');
    scaling.yPos = at == std::string::npos ? scaling.scale : std::strtof(text.c_str() + at + 1, nullptr);
    return scaling;
}

} // namespace

std::unique_ptr<Room> Room::define(HSQOBJECT table, const char* name)
{
    // The room exists before the background check; on any early return the unique_ptr frees it.
    auto room = std::make_unique<Room>(table);
    const std::optional<std::string> background = getBackground(table);
    if (!background) {
        logError("Can't find background entry");
        return nullptr;
    }
    // An explicit name makes a pseudo room under that name; otherwise the room is named after its
    // background.
    const std::string roomName = name != nullptr ? std::string(name) : *background;
    try {
        room->setName(roomName);
        if (roomName.empty())
            ScriptTable::setNull(table, "_key");
        else
            ScriptTable::setString(table, "_key", roomName);
        // This must be set before load, because loadObjects and createObjectsFromTable read it to
        // decide between cloning and sharing the object tables.
        room->setPseudoRoom(name != nullptr);
        room->load(background->c_str());

        // The keys of the objects from the description, so that only table slots the description
        // did not cover become new objects.
        std::unordered_map<std::string, HSQOBJECT> objects;
        for (const auto& object : room->getObjects())
            objects.emplace(object->getKey(), object->getTable());
        room->m_pImpl->createObjectsFromTable(room.get(), objects);
        // The room table is published in the root table last. After an exception it is not
        // published, although _key may already be written.
        ScriptTable::setObject(rootTable(), roomName.c_str(), table);
    } catch (const std::exception& e) {
        // a damaged description must not end the script that defines the room
        logError("Cannot define the room {}: {}", roomName, e.what());
        return nullptr;
    }
    return room;
}

void Room::load(const char* name)
{
    // For example, background "Bridge" reads the entry "Bridge.klemp". A missing entry leaves the
    // room empty and logs no error, and define carries on.
    const std::string file = std::string(name) + ".klemp";
    logTrace("Load room {}", file);
    const auto* settings = Locator<EngineSettings>::get();
    if (!settings->hasEntry(file))
        return;
    const bkf::QZPackValue value = settings->readEntry(file);

    Impl& impl = *m_pImpl;
    impl.sheetName = value["sheet"].getString();
    impl.screenHeight = value["height"].getInt();
    const glm::vec2 size = parsePos(value["roomsize"].getString());
    impl.roomSize = {truncateToInt(size.x), truncateToInt(size.y)};
    // The sheet must be loaded before any frame lookups, which every loader below relies on.
    impl.spriteSheet.load(impl.sheetName);

    impl.loadBackgrounds(value);
    impl.loadLayers(value);
    impl.loadObjects(value);
    impl.loadScalings(value);
    // Walkboxes come last; reading them also drops any path finder built earlier.
    impl.loadWalkboxes(value);
}

void Room::Impl::loadBackgrounds(const bkf::QZPackValue& value)
{
    const bkf::QZPackValue fullscreenValue = value["fullscreen"];
    // A missing key keeps the current fullscreen value.
    if (!fullscreenValue.isNull())
        fullscreen = fullscreenValue.getInt();
    RoomLayer& layer = layerAt(0);
    layer.setTexture(spriteSheet.getTextureName());
    // For example, a screen 180 high over a room 144 high gives an offset of 36.
    const int offset = room->getScreenSize().y - roomSize.y;

    const auto addTile = [&](const std::string& frameName) {
        SpriteSheetItem tile;
        tile.name = "background";
        tile.frame = spriteSheet.getRect(frameName);
        tile.spriteSourceSize = spriteSheet.getSpriteSourceSize(frameName);
        tile.sourceSize = spriteSheet.getSourceSize(frameName);
        layer.tiles.push_back(tile);
        layer.height = roomSize.y;
        layer.yOffset = offset;
        return tile.frame.max.x - tile.frame.min.x;
    };
    const bkf::QZPackValue backgroundValue = value["background"];
    if (backgroundValue.isString()) {
        addTile(backgroundValue.getString());
    } else if (backgroundValue.isArray()) {
        // The widths are summed in long long. The room is widened to the sum, capped at the int
        // maximum, when the sum is larger: two 320-wide frames in a room declared 400 wide make it
        // 640.
        long long width = 0;
        for (const bkf::QZPackValue& item : backgroundValue)
            width += addTile(item.getString());
        if (width > roomSize.x)
            roomSize.x = static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
    }
}

void Room::Impl::loadLayers(const bkf::QZPackValue& value)
{
    const bkf::QZPackValue layersValue = value["layers"];
    if (layersValue.isNull())
        return;
    const glm::ivec2 screenSize = room->getScreenSize();
    const std::string textureName = spriteSheet.getTextureName();
    forEachItem(layersValue, [&](const bkf::QZPackValue& entry) {
        // Entries with the same zsort share one layer, and their tiles are appended to it.
        const int z = entry["zsort"].getInt();
        RoomLayer& layer = layerAt(z);
        layer.height = roomSize.y;
        layer.yOffset = screenSize.y - roomSize.y;
        layer.setTexture(textureName);
        layer.zsort = z;

        const bkf::QZPackValue names = entry["name"];
        // A single frame name or an array of frame names is accepted.
        if (names.isArray()) {
            for (const bkf::QZPackValue& frame : names)
                layer.tiles.push_back(spriteSheet.getItem(frame.getString()));
        } else {
            layer.tiles.push_back(spriteSheet.getItem(names.getString()));
        }

        const bkf::QZPackValue parallax = entry["parallax"];
        // A string is read as an x,y pair; a number sets only the horizontal factor, and the
        // vertical one becomes 1.
        if (parallax.isString())
            layer.parallax = parsePos(parallax.getString());
        else
            layer.parallax = {static_cast<float>(parallax.getDouble()), 1.0f};
    });
}

void Room::Impl::loadObjects(const bkf::QZPackValue& value)
{
    const bkf::QZPackValue entries = value["objects"];
    const HSQOBJECT root = rootTable();
    forEachItem(entries, [&](const bkf::QZPackValue& entry) {
        const std::string objectName = entry["name"].getString();
        std::unique_ptr<Object> object;
        // The room table's slot with the object's name supplies its script table when there is
        // one.
        const HSQOBJECT slot = ScriptTable::getRaw(table, objectName.c_str());
        if (sq_type(slot) == OT_TABLE) {
            if (pseudoRoom) {
                HSQOBJECT clone = ScriptTable::clone(slot);
                object = std::make_unique<Object>(clone);
                ScriptTable::release(clone);
            } else {
                object = std::make_unique<Object>(slot);
            }
            if (const std::optional<bool> touchable = ScriptTable::getBool(object->getTable(), "initTouchable"))
                object->setTouchable(*touchable);
        } else {
            // An object with no script table is untouchable and takes its name from the
            // description.
            object = std::make_unique<Object>();
            object->setTouchable(false);
            object->setName(objectName);
        }
        const HSQOBJECT& objectTable = object->getTable();
        // Only real rooms make their objects reachable by name from the root table.
        if (!pseudoRoom)
            ScriptTable::setObject(root, objectName.c_str(), objectTable);
        ScriptTable::setObject(table, objectName.c_str(), objectTable);
        ensureFlags(objectTable);
        // The room table becomes the delegate, so slots missing from the object are looked up in
        // the room.
        ScriptTable::setDelegate(objectTable, table);
        object->setKey(objectName);

        const bkf::QZPackValue parent = entry["parent"];
        // This first pass finds only parents already in objects, meaning earlier entries or
        // objects already present.
        if (parent.isString()) {
            const std::string parentName = parent.getString();
            const auto it = std::find_if(objects.begin(), objects.end(), [&parentName](const auto& other) {
                return other->getName() == parentName;
            });
            if (it != objects.end())
                object->setParent(it->get());
        }

        object->setZOrder(entry["zsort"].getInt());
        const glm::vec2 position = parsePos(entry["pos"].getString());
        const glm::vec2 usePosition = parsePos(entry["usepos"].getString());
        object->setUseDirection(toDirection(entry["usedir"].getString()));
        object->setHotspot(parseRect(entry["hotspot"].getString()));
        // The type checks run in order and the last match wins: an entry marked both prop and
        // trigger becomes a Trigger.
        if (entry["prop"].isInteger() && entry["prop"].getInt() == 1)
            object->setType(ObjectType::Prop);
        if (entry["spot"].isInteger() && entry["spot"].getInt() == 1)
            object->setType(ObjectType::Spot);
        if (entry["trigger"].isInteger() && entry["trigger"].getInt() == 1)
            object->setType(ObjectType::Trigger);
        object->setPosition(position);
        object->setUsePosition(usePosition);

        const bkf::QZPackValue animations = entry["animations"];
        if (animations.isArray()) {
            std::vector<Animation> parsed = AnimationLoader::parseAnimations(*object, animations, spriteSheet);
            auto& anims = object->getAnims();
            anims.insert(anims.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
            // The initial state index is set only when the description gives animations.
            object->setStateAnimIndex(ScriptTable::getInt(object->getTable(), "initState").value_or(0));
        }

        object->setRoom(room);
        // Every object joins layer 0 whatever its zsort; the layer orders them by z-order when it
        // draws.
        layerAt(0).addEntity(*object);
        objects.push_back(std::move(object));
    });

    // parents named before their objects are listed
    for (const auto& object : objects) {
        const std::string objectName = object->getName();
        const bkf::QZPackValue* found = nullptr;
        // For each object, the first entry with the object's name is used, found by walking the
        // entries again.
        forEachItem(entries, [&](const bkf::QZPackValue& entry) {
            if (found == nullptr && entry["name"].getString() == objectName)
                found = &entry;
        });
        if (found == nullptr)
            continue;
        const bkf::QZPackValue parent = (*found)["parent"];
        if (parent.isNull())
            continue;
        const std::string parentName = parent.getString();
        const auto it = std::find_if(objects.begin(), objects.end(),
                                     [&parentName](const auto& other) { return other->getName() == parentName; });
        if (it != objects.end())
            object->setParent(it->get());
    }

    // std::sort is not stable, so objects of equal z-order end up in no set order.
    std::sort(objects.begin(), objects.end(),
              [](const auto& a, const auto& b) { return a->getZOrder() > b->getZOrder(); });
}

void Room::Impl::loadScalings(const bkf::QZPackValue& value)
{
    const bkf::QZPackValue scaling = value["scaling"];
    // Either an array of strings, which gives one scaling without a trigger, or an array of
    // hashes, which gives one scaling per trigger.
    if (scaling.isArray() && scaling.size() > 0) {
        if (scaling[0].isString()) {
            RoomScaling loaded;
            for (const bkf::QZPackValue& item : scaling)
                loaded.getScalings().push_back(parseScaling(item.getString()));
            scalings.push_back(std::move(loaded));
        } else if (scaling[0].isHash()) {
            for (const bkf::QZPackValue& entry : scaling) {
                RoomScaling loaded;
                loaded.setTrigger(entry["trigger"].getString());
                // Each point of a trigger's scaling may be a string, or an array of strings whose
                // points are all appended.
                forEachItem(entry["scaling"], [&loaded](const bkf::QZPackValue& item) {
                    if (item.isString()) {
                        loaded.getScalings().push_back(parseScaling(item.getString()));
                    } else if (item.isArray()) {
                        for (const bkf::QZPackValue& point : item)
                            loaded.getScalings().push_back(parseScaling(point.getString()));
                    }
                });
                scalings.push_back(std::move(loaded));
            }
        }
    }
    // There is always at least one scaling; the default one has no points, so its getScaling gives
    // 1.
    if (scalings.empty())
        scalings.emplace_back();
}

void Room::Impl::loadWalkboxes(const bkf::QZPackValue& value)
{
    forEachItem(value["walkboxes"], [this](const bkf::QZPackValue& entry) {
        std::vector<glm::ivec2> points;
        const bkf::QZPackValue polygon = entry["polygon"];
        // An entry without a polygon string still adds a walkbox with no points.
        if (polygon.isString())
            parsePolygon(polygon.getString(), points);
        bkf::Walkbox walkbox(std::move(points));
        const bkf::QZPackValue walkboxName = entry["name"];
        if (walkboxName.isString())
            walkbox.setName(walkboxName.getString());
        walkboxes.push_back(std::move(walkbox));
    });
    // Both are dropped so that the next path request rebuilds them from the walkboxes just read.
    pathFinder.reset();
    mergedWalkboxes.clear();
}

bool Room::Impl::createObjectsFromTable(Room* pRoom, std::unordered_map<std::string, HSQOBJECT>& known)
{
    const HSQOBJECT root = rootTable();
    for (const auto& [key, value] : ScriptTable::getSlots(table)) {
        // Only table-valued slots whose keys are not yet known become objects.
        if (sq_type(value) != OT_TABLE || known.find(key) != known.end())
            continue;
        std::unique_ptr<Object> object;
        if (pseudoRoom) {
            HSQOBJECT clone = ScriptTable::clone(value);
            object = std::make_unique<Object>(clone);
            ScriptTable::release(clone);
        } else {
            object = std::make_unique<Object>(value);
            ScriptTable::setObject(root, key.c_str(), object->getTable());
        }
        const HSQOBJECT& objectTable = object->getTable();
        // Unlike loadObjects, the initial state is set here even without animations.
        object->setStateAnimIndex(ScriptTable::getInt(objectTable, "initState").value_or(0));
        if (const std::optional<bool> touchable = ScriptTable::getBool(objectTable, "initTouchable"))
            object->setTouchable(*touchable);
        ensureFlags(objectTable);
        ScriptTable::setDelegate(objectTable, table);
        object->setRoom(pRoom);
        object->setKey(key);
        ScriptTable::setObject(table, key.c_str(), objectTable);
        known.emplace(key, objectTable);
        objects.push_back(std::move(object));
    }
    // The result is always true.
    return true;
}

} // namespace bk
