#include "world/Room.h"
#include "world/RoomImpl.h"

#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Animation.h"
#include "world/LightingShader.h"
#include "world/Object.h"
#include "world/ResourceManager.h"
#include "world/RoomLayer.h"
#include "world/ScriptTable.h"
#include "world/SpriteSheet.h"
#include "world/TextObject.h"

#include <bkf/PathFinder.h>
#include <bkf/RenderStates.h>
#include <bkf/Texture.h>
#include <bkf/Transform.h>

#include <algorithm>

namespace bk {


// Every layer is asked because an entity added with a z outside -3..5 may sit in a created layer.
void Room::Impl::removeFromLayers(Entity& entity)
{
    for (auto& [z, layer] : layers)
        layer->removeEntity(entity);
}

// Layers hold raw pointers to entities, so they drop the entity before the owning unique_ptr is
// destroyed. An entity the room does not own is only taken out of layers and queue.
void Room::Impl::eraseObject(Entity* entity)
{
    removeFromLayers(*entity);
    // a queued deletion must not outlive the object: a later object could take its place in memory
    deletionQueue.erase(std::remove(deletionQueue.begin(), deletionQueue.end(), entity), deletionQueue.end());
    const auto it = std::find_if(objects.begin(), objects.end(),
                                 [entity](const std::unique_ptr<Object>& o) { return o.get() == entity; });
    if (it != objects.end())
        objects.erase(it);
}

RoomLayer& Room::Impl::layerAt(int z)
{
    // operator[] inserts an empty slot for an unknown z; it is filled at once so no null layer
    // stays in the map.
    auto& layer = layers[z];
    if (!layer) {
        layer = std::make_unique<RoomLayer>();
        layer->zsort = z;
    }
    return *layer;
}

Room::Room(HSQOBJECT table) : ScriptObject(Locator<EntityManager>::get()->newRoomId()), m_pImpl(std::make_unique<Impl>())
{
    // the room holds its own reference: a script may overwrite the slot that published the table
    m_pImpl->table = table;
    ScriptTable::addRef(m_pImpl->table);
    m_pImpl->room = this;
    m_pImpl->spriteSheet.setTextureManager(Locator<ResourceManager>::get());
    // The nine standard layers -3..5 exist from construction, which is why getLayer finds them
    // without roomLayer.
    for (int z = -3; z <= 5; ++z) {
        auto layer = std::make_unique<RoomLayer>();
        layer->zsort = z;
        m_pImpl->layers.emplace(z, std::move(layer));
    }
    ScriptTable::setInt(m_pImpl->table, "_id", getId());
}

Room::~Room()
{
    // the layers point at the objects: they go first
    m_pImpl->layers.clear();
    // The path finder is reset before the objects go, and the table reference taken in the
    // constructor is released last.
    m_pImpl->pathFinder.reset();
    m_pImpl->objects.clear();
    ScriptTable::release(m_pImpl->table);
}

const std::string& Room::getName() const
{
    return m_pImpl->name;
}

void Room::setName(const std::string& name)
{
    m_pImpl->name = name;
}

std::vector<std::unique_ptr<Object>>& Room::getObjects()
{
    return m_pImpl->objects;
}

const std::vector<std::unique_ptr<Object>>& Room::getObjects() const
{
    return m_pImpl->objects;
}

HSQOBJECT& Room::getTable()
{
    return m_pImpl->table;
}

const HSQOBJECT& Room::getTable() const
{
    return m_pImpl->table;
}

glm::ivec2 Room::getRoomSize() const
{
    return m_pImpl->roomSize;
}

void Room::setRoomSize(const glm::ivec2& size)
{
    m_pImpl->roomSize = size;
}

int Room::getScreenHeight() const
{
    return m_pImpl->screenHeight;
}

void Room::setScreenHeight(int height)
{
    m_pImpl->screenHeight = height;
}

int Room::getFullscreen() const
{
    return m_pImpl->fullscreen;
}

void Room::setFullscreen(int fullscreen)
{
    m_pImpl->fullscreen = fullscreen;
}

// With fullscreen 1, a 1280x720 room and height 0 give 1280x720; a nonzero height replaces only y.
glm::ivec2 Room::getScreenSize() const
{
    const glm::ivec2 roomSize = m_pImpl->roomSize;
    const int height = m_pImpl->screenHeight;
    if (m_pImpl->fullscreen == 1)
        return {roomSize.x, height != 0 ? height : roomSize.y};
    // Other heights are scaled by 180/128: height 200 gives y = 281 (281.25 truncated), then x =
    // 281 * 1.7777778, truncated to 499.
    switch (height) {
    case 0:
        return roomSize;
    case 128:
        return {320, 180};
    case 172:
        return {428, 240};
    case 256:
        return {640, 360};
    default: {
        const auto y = static_cast<int>(static_cast<float>(height) * 180.0f * 0.0078125f);
        const auto x = static_cast<int>(static_cast<float>(y) * 1.7777778f);
        return {x, y};
    }
    }
}

const SpriteSheet& Room::getSpriteSheet() const
{
    return m_pImpl->spriteSheet;
}

SpriteSheet& Room::getSpriteSheet()
{
    return m_pImpl->spriteSheet;
}

void Room::setAmbientLight(const bkf::Color& color)
{
    m_pImpl->ambientLight = color;
}

bkf::Color Room::getAmbientLight() const
{
    return m_pImpl->ambientLight;
}

void Room::setOverlayColor(const bkf::Color& color)
{
    m_pImpl->overlayColor = color;
}

bkf::Color Room::getOverlayColor() const
{
    return m_pImpl->overlayColor;
}

void Room::setEffect(int effect)
{
    m_pImpl->effect = effect;
}

int Room::getEffect() const
{
    return m_pImpl->effect;
}

void Room::setRotation(float degrees)
{
    m_pImpl->rotation = degrees;
}

float Room::getRotation() const
{
    return m_pImpl->rotation;
}

void Room::setPseudoRoom(bool pseudo)
{
    m_pImpl->pseudoRoom = pseudo;
}

bool Room::isPseudoRoom() const
{
    return m_pImpl->pseudoRoom;
}

RoomLayer* Room::getLayer(int z)
{
    const auto it = m_pImpl->layers.find(z);
    // Unlike roomLayer and setAsParallaxLayer, this lookup never creates a layer.
    return it == m_pImpl->layers.end() ? nullptr : it->second.get();
}

const std::map<int, std::unique_ptr<RoomLayer>, CmpLayer>& Room::getLayers() const
{
    return m_pImpl->layers;
}

void Room::roomLayer(int z, bool visible)
{
    m_pImpl->layerAt(z).visible = visible;
}

void Room::setAsParallaxLayer(Entity* entity, int z)
{
    if (!entity)
        return;
    // Removing first keeps an entity in one layer only, even when it is moved to the layer it is
    // already in.
    m_pImpl->removeFromLayers(*entity);
    m_pImpl->layerAt(z).addEntity(*entity);
}

void Room::removeEntity(Entity* entity)
{
    if (entity)
        m_pImpl->eraseObject(entity);
}

void Room::addObject(std::unique_ptr<Object> object)
{
    object->setRoom(this);
    object->setTemporary(true);
    object->setZOrder(1);
    // The layer gets the pointer before the unique_ptr moves into objects; the address stays the
    // same after the move.
    setAsParallaxLayer(object.get(), 0);
    m_pImpl->objects.push_back(std::move(object));
}

Object* Room::createObject()
{
    auto object = std::make_unique<Object>();
    Object* result = object.get();
    addObject(std::move(object));
    return result;
}

Object* Room::createObject(const std::string& image)
{
    std::string name = image;
    checkLanguage(name);
    const std::string textureName = name + ".png";
    // The texture is fetched before any object exists, so a throw here adds nothing to the room. A
    // null texture gives a 0x0 frame.
    const std::shared_ptr<bkf::Texture> texture = Locator<ResourceManager>::get()->getTexture(textureName);
    const glm::ivec2 size = texture ? texture->getSize() : glm::ivec2(0, 0);
    Animation animation;
    animation.name = "state0";
    animation.texture = textureName;
    SpriteSheetItem frame;
    frame.name = "state0";
    // One frame covering the whole image, with no trimming, so source and sprite source sizes
    // equal the image size.
    frame.frame = bkf::Rect<int>({0, 0}, size);
    frame.spriteSourceSize = frame.frame;
    frame.sourceSize = size;
    animation.frames.push_back(frame);

    auto object = std::make_unique<Object>();
    object->getAnims().push_back(std::move(animation));
    object->setAnimation("state0");
    Object* result = object.get();
    addObject(std::move(object));
    return result;
}

Object* Room::createObject(const std::string& sheet, const std::vector<std::string>& frames)
{
    // The sheet is fetched first, so a failing read throws before the room changes. Each frame
    // name goes through checkLanguage before getItem.
    const SpriteSheet& spriteSheet = Locator<ResourceManager>::get()->getSpriteSheet(sheet);
    Animation animation;
    animation.name = "state0";
    animation.texture = spriteSheet.getTextureName();
    for (const std::string& frameName : frames) {
        std::string name = frameName;
        checkLanguage(name);
        animation.frames.push_back(spriteSheet.getItem(name));
    }

    auto object = std::make_unique<Object>();
    object->getAnims().push_back(std::move(animation));
    object->setStateAnimIndex(0);
    Object* result = object.get();
    addObject(std::move(object));
    return result;
}

Object* Room::createObject(const std::vector<std::string>& frames)
{
    return createObject(m_pImpl->sheetName, frames);
}

// This path does not go through addObject: it sets only the font, the room and layer 0, then the
// room takes ownership.
TextObject* Room::createTextObject(const std::string& fontName)
{
    std::string file = fontName + ".fnt";
    if (!Locator<EngineSettings>::get()->hasEntry(file))
        file = fontName + "Font.fnt";
    bkf::FntFont& font = Locator<ResourceManager>::get()->getFntFont(file);
    auto object = std::make_unique<TextObject>();
    TextObject* result = object.get();
    object->setFont(&font);
    object->setRoom(this);
    setAsParallaxLayer(result, 0);
    m_pImpl->objects.push_back(std::move(object));
    return result;
}

void Room::deleteObject(Object& object)
{
    // Only the pointer is queued; the object stays alive until the next update erases it.
    // eraseObject also purges it from the queue if something else deletes it first.
    m_pImpl->deletionQueue.push_back(&object);
}

void Room::update(const bkf::TimeSpan& elapsed)
{
    std::vector<Object*> queue;
    // Swapping empties the member queue before erasing, so deletions queued during this pass wait
    // for the next update.
    queue.swap(m_pImpl->deletionQueue);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // an object queued twice is deleted once
        if (std::find(queue.begin(), it, *it) == it)
            m_pImpl->eraseObject(*it);
    }
    for (auto& [z, layer] : m_pImpl->layers)
        layer->update(elapsed);
}

void Room::draw(bkf::RenderTarget& target, const glm::vec2& cameraOffset) const
{
    // The lighting uniforms are set once, before the layers are drawn in CmpLayer order, highest z
    // first.
    LightingShader& shader = m_pImpl->lightingShader;
    shader.setAmbientColor(m_pImpl->ambientLight);
    shader.setNumberLights(m_pImpl->numberLights);
    shader.setLights(m_pImpl->lights);
    for (const auto& [z, layer] : m_pImpl->layers) {
        bkf::RenderStates states;
        states.shader = &shader;
        bkf::Transform transform;
        // A layer with parallax 0.5 and camera x 100 is shifted by -50. x is negated and y is not,
        // so the camera's y moves layers the other way.
        transform.setPosition({-cameraOffset.x * layer->parallax.x, cameraOffset.y * layer->parallax.y});
        states.transform = transform.getTransform();
        layer->draw(target, states);
    }
}

void Room::drawForeground(bkf::RenderTarget& target, const glm::vec2& cameraOffset) const
{
    LightingShader& shader = m_pImpl->lightingShader;
    // The foreground is drawn unlit: no lights and white ambient. The next draw sets the room's
    // values again.
    shader.setNumberLights(0);
    shader.setAmbientColor(bkf::Colors::White);
    for (const auto& [z, layer] : m_pImpl->layers) {
        bkf::RenderStates states;
        states.shader = &shader;
        bkf::Transform transform;
        transform.setPosition({-cameraOffset.x * layer->parallax.x, cameraOffset.y * layer->parallax.y});
        states.transform = transform.getTransform();
        layer->drawForeground(target, states);
    }
}

void Room::exit()
{
    m_pImpl->numberLights = 0;
    // Temporary objects are collected first because eraseObject removes from the same vector the
    // loop would walk.
    std::vector<Object*> temporary;
    for (const auto& object : m_pImpl->objects) {
        if (object->isTemporary())
            temporary.push_back(object.get());
    }
    for (Object* object : temporary)
        m_pImpl->eraseObject(object);
}

std::vector<bkf::Walkbox>& Room::getWalkboxes()
{
    return m_pImpl->walkboxes;
}

const std::vector<bkf::Walkbox>& Room::getWalkboxes() const
{
    return m_pImpl->walkboxes;
}

const bkf::Walkbox* Room::getWalkbox(const std::string& name) const
{
    // The search is over the description walkboxes, not the merged ones.
    const auto& walkboxes = m_pImpl->walkboxes;
    const auto it = std::find_if(walkboxes.begin(), walkboxes.end(),
                                 [&name](const bkf::Walkbox& walkbox) { return walkbox.getName() == name; });
    return it == walkboxes.end() ? nullptr : &*it;
}

void Room::setWalkboxEnabled(const std::string& name, bool enabled)
{
    auto& walkboxes = m_pImpl->walkboxes;
    const auto it = std::find_if(walkboxes.begin(), walkboxes.end(),
                                 [&name](const bkf::Walkbox& walkbox) { return walkbox.getName() == name; });
    if (it == walkboxes.end()) {
        logError("walkbox {} has not been found", name);
        return;
    }
    it->setEnabled(enabled);
    // Dropping the path finder makes the next calculatePath merge the walkboxes again with the new
    // enabled state.
    m_pImpl->pathFinder.reset();
}

std::vector<bkf::Walkbox>& Room::getGraphWalkboxes()
{
    return m_pImpl->mergedWalkboxes;
}

const bkf::Graph* Room::getGraph() const
{
    return m_pImpl->pathFinder ? m_pImpl->pathFinder->getGraph().get() : nullptr;
}

void Room::sortWalkboxes(const glm::vec2& start) const
{
    // Only a walkable outline may come first: the clipper can list a hole before its outline, and a
    // hole in front would become the walkable area.
    auto& merged = m_pImpl->mergedWalkboxes;
    // The function is const, but the walkboxes and path finder live in Impl, which is reachable
    // through the pointer.
    m_pImpl->pathFinder.reset();
    const auto it = std::find_if(merged.begin(), merged.end(), [&start](const bkf::Walkbox& walkbox) {
        return walkbox.isEnabled() && walkbox.inside(start, true);
    });
    // For merged [hole, A, B] with start inside B, B and the hole swap, giving [B, A, hole].
    if (it != merged.end() && it != merged.begin())
        std::iter_swap(merged.begin(), it);
    else if (it == merged.end() && !merged.empty() && !merged.front().isEnabled()) {
        const auto outline = std::find_if(merged.begin(), merged.end(),
                                          [](const bkf::Walkbox& walkbox) { return walkbox.isEnabled(); });
        if (outline != merged.end())
            std::iter_swap(merged.begin(), outline);
    }
    // The path finder is rebuilt on every sort, because the first walkbox it gets is what it
    // treats as the walkable area.
    m_pImpl->pathFinder = std::make_shared<bkf::PathFinder>(merged);
}

std::vector<glm::vec2> Room::calculatePath(const glm::vec2& start, const glm::vec2& end) const
{
    auto& merged = m_pImpl->mergedWalkboxes;
    // The merge runs lazily on the first request or after setWalkboxEnabled. A start outside the
    // first outline triggers only a re-sort of the existing merge.
    if (!m_pImpl->pathFinder) {
        merged.clear();
        if (m_pImpl->walkboxes.empty())
            return {};
        merged = bkf::Walkbox::merge(m_pImpl->walkboxes);
        sortWalkboxes(start);
    } else if (!merged.empty() && !merged.front().inside(start, true)) {
        sortWalkboxes(start);
    }
    return m_pImpl->pathFinder->calculatePath(start, end);
}

std::vector<RoomScaling>& Room::getScalings()
{
    return m_pImpl->scalings;
}

const std::vector<RoomScaling>& Room::getScalings() const
{
    return m_pImpl->scalings;
}

const RoomScaling& Room::getRoomScaling() const
{
    return m_pImpl->roomScaling;
}

void Room::setRoomScaling(const RoomScaling& scaling)
{
    m_pImpl->roomScaling = scaling;
}

Light* Room::createLight(const bkf::Color& color, const glm::ivec2& position)
{
    // Records are handed out in order from slot 0. exit sets the count back to 0, so slots are
    // reused next time.
    if (m_pImpl->numberLights >= MaxLights)
        return nullptr;
    Light& light = m_pImpl->lights[static_cast<std::size_t>(m_pImpl->numberLights++)];
    // Only colour and position are written, so other fields of a reused record keep their earlier
    // values.
    light.color = color;
    light.pos = position;
    return &light;
}

std::array<Light, Room::MaxLights>& Room::getLights()
{
    return m_pImpl->lights;
}

const std::array<Light, Room::MaxLights>& Room::getLights() const
{
    return m_pImpl->lights;
}

int Room::getNumberLights() const
{
    return m_pImpl->numberLights;
}

LightingShader& Room::getLightingShader() const
{
    return m_pImpl->lightingShader;
}

} // namespace bk
