/*
 * Keeps a parallax layer's entities as non-owning references and updates and draws them. A
 * generation counter, bumped by every add or remove, lets an update that runs script code notice
 * entities taken out while it walks. Drawing puts the background tiles side by side first, then
 * the parentless entities in z-order. The lighting shader's ambient colour and light count are
 * switched per entity, with the sprite batch flushed at each switch, and are restored when the
 * layer is done.
 */
#include "world/RoomLayer.h"

#include "services/Locator.h"
#include "world/Entity.h"
#include "world/LightingShader.h"
#include "world/ResourceManager.h"

#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/Texture.h>
#include <bkf/Transform.h>

#include <algorithm>

namespace bk {

void RoomLayer::addEntity(Entity& entity)
{
    // Only the entity's address is kept, so an entity must be taken out of the layer before it is
    // destroyed.
    m_entities.emplace_back(entity);
    ++m_generation;
}

void RoomLayer::removeEntity(Entity& entity)
{
    // Taking out an entity that is not in the list still bumps the generation.
    m_entities.erase(std::remove_if(m_entities.begin(), m_entities.end(),
                                    [&entity](const Entity& e) { return &e == &entity; }),
                     m_entities.end());
    ++m_generation;
}

void RoomLayer::update(const bkf::TimeSpan& elapsed)
{
    // Script code run by an update may add entities to this layer or take them out (and delete
    // them): walk a copy, and once the list changed, skip whatever left it.
    std::vector<Entity*> updating;
    // Borrowing the member buffer keeps its capacity from frame to frame; it is handed back at the
    // end.
    updating.swap(m_updating);
    updating.clear();
    for (Entity& entity : m_entities)
        updating.push_back(&entity);
    const unsigned generation = m_generation;
    for (Entity* entity : updating) {
        // The list is searched only after it changed, so an update with no adds or removes does no
        // searching.
        if (m_generation != generation &&
            std::none_of(m_entities.begin(), m_entities.end(), [entity](const Entity& e) { return &e == entity; }))
            continue;
        entity->update(elapsed);
    }
    updating.swap(m_updating);
}

void RoomLayer::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // A hidden layer draws neither tiles nor entities, but drawForeground still draws its texts.
    if (!visible)
        return;
    // The scope lasts for the whole draw; the tile loop asks SpriteBatch::current for this
    // target's batch.
    const SpriteBatch::Scope batching(m_batch, target);
    LightingShader* shader = LightingShader::from(states.shader);
    if (shader)
        shader->ensureLoaded();
    // The room's lighting is saved here, handed to lit entities and put back at the end.
    const int numberLights = shader ? shader->getNumberLights() : 0;
    const bkf::Color ambient = shader ? shader->getAmbientColor() : bkf::Colors::White;
    const auto unlit = [shader] {
        if (shader) {
            shader->setAmbientColor(bkf::Colors::White);
            shader->setNumberLights(0);
        }
    };
    // Starting unlit makes the tiles draw with white and no lights.
    unlit();

    m_drawing.clear();
    for (const Entity& entity : m_entities)
        m_drawing.push_back(&entity);
    // ids are unique, so the order is total and a plain sort (which needs no buffer) is stable enough
    std::sort(m_drawing.begin(), m_drawing.end(), [](const Entity* a, const Entity* b) {
        if (a->getZOrder() != b->getZOrder())
            return a->getZOrder() > b->getZOrder();
        return a->getId() < b->getId();
    });

    ResourceManager* resources = Locator<ResourceManager>::get();
    const std::shared_ptr<bkf::Texture> texture =
        tiles.empty() || !resources ? nullptr : resources->tryGetTexture(m_textureName);
    // A zero-sized texture is skipped because the shader uniforms below divide by its size.
    if (texture && texture->getSize().x != 0 && texture->getSize().y != 0) {
        const glm::vec2 textureSize(texture->getSize());
        // x adds up the frame widths so the tiles touch: with frames 320 and 200 wide, the third
        // tile starts at 520 plus its own trim offset.
        float x = 0.0f;
        for (const SpriteSheetItem& tile : tiles) {
            const glm::vec2 sourceSize(tile.sourceSize);
            bkf::Transform placement;
            // For example, with height 144, trim min.y 0, source height 144 and yOffset 36, the
            // tile is placed at y = 36.
            placement.setPosition({static_cast<float>(tile.spriteSourceSize.min.x) + x,
                                   static_cast<float>(height) + static_cast<float>(tile.spriteSourceSize.min.y) -
                                       sourceSize.y + static_cast<float>(yOffset)});
            bkf::RenderStates tileStates = states;
            tileStates.transform = bkf::combineTransforms(placement.getTransform(), states.transform);
            x += static_cast<float>(tile.frame.max.x) - static_cast<float>(tile.frame.min.x);
            // tiles are drawn unlit
            if (SpriteBatch* batch = SpriteBatch::current(target); batch && SpriteBatch::isUnlit(states)) {
                batch->add(*texture, tile.frame, bkf::Colors::White, tileStates);
                continue;
            }
            if (shader) {
                shader->setTexture(*texture);
                shader->setContentSize(sourceSize);
                shader->setSpriteOffset({0.0f, static_cast<float>(tile.frame.min.y) - static_cast<float>(tile.frame.max.y)});
                // For example, a frame starting at x 256 in a 1024-wide sheet gives a sheet
                // position of 0.25.
                shader->setSpritePosInSheet(glm::vec2(tile.frame.min) / textureSize);
                shader->setSpriteSizeRelToSheet(sourceSize / textureSize);
            }
            bkf::Sprite sprite(*texture, tile.frame);
            sprite.draw(target, tileStates);
        }
    }

    for (const Entity* entity : m_drawing) {
        // Entities with a parent are left out of this pass.
        if (entity->hasParent())
            continue;
        if (shader) {
            const bkf::Color& entityAmbient = entity->isLit() ? ambient : bkf::Colors::White;
            const int entityLights = entity->isLit() ? numberLights : 0;
            // the gathered sprites are drawn with the uniforms they were gathered under
            if (entityAmbient != shader->getAmbientColor() || entityLights != shader->getNumberLights()) {
                // The flush comes before the uniforms change, so sprites gathered so far keep the
                // lighting they were added under.
                m_batch.flush();
                shader->setAmbientColor(entityAmbient);
                shader->setNumberLights(entityLights);
            }
        }
        entity->draw(target, states);
    }

    m_batch.flush();
    if (shader) {
        // The room's values are restored so that the next layer starts from them.
        shader->setAmbientColor(ambient);
        shader->setNumberLights(numberLights);
    }
}

void RoomLayer::drawForeground(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // This ignores both visible and hasParent.
    for (const Entity& entity : m_entities)
        entity.drawForeground(target, states);
}

} // namespace bk
