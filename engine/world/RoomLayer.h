#pragma once

#include "world/SpriteBatch.h"
#include "world/SpriteSheetItem.h"

#include <bkf/RenderStates.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <functional>
#include <string>
#include <vector>

namespace bkf {
class RenderTarget;
}

namespace bk {

class Entity;

/// One parallax layer of a room: background tiles drawn left to right, then the entities placed in
/// it (not owned).
class RoomLayer
{
public:
    RoomLayer() = default;

    void setTexture(const std::string& textureName) { m_textureName = textureName; }
    [[nodiscard]] const std::string& getTexture() const { return m_textureName; }
    /// Appends the entity (no duplicate test).
    void addEntity(Entity& entity);
    /// Removes every occurrence, keeping the order of the others.
    void removeEntity(Entity& entity);
    [[nodiscard]] const std::vector<std::reference_wrapper<Entity>>& getEntities() const { return m_entities; }

    /// Updates every entity in insertion order (entities added meanwhile wait for the next update,
    /// removed ones are skipped).
    void update(const bkf::TimeSpan& elapsed);
    /// The tiles, then the entities without a parent, higher z-order first (equal ones lower id
    /// first); lit entities with the room's lights, the others with white and no lights. Consecutive
    /// unlit sprites of one texture share a draw call.
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const;
    /// The spoken texts of every entity of the layer, visible or not.
    void drawForeground(bkf::RenderTarget& target, bkf::RenderStates states) const;

    std::vector<SpriteSheetItem> tiles;
    glm::vec2 parallax{1.0f, 1.0f};
    int zsort{0};
    bool visible{true};
    int yOffset{0};
    int height{0};

private:
    std::string m_textureName;
    std::vector<std::reference_wrapper<Entity>> m_entities;
    /// Counts changes of the entity list, so that an update notices entities removed under it.
    unsigned m_generation{0};
    /// Reused lists of the entities being updated and drawn.
    mutable std::vector<Entity*> m_updating;
    mutable std::vector<const Entity*> m_drawing;
    /// Gathers the unlit sprites while the layer draws (its buffers kept between frames).
    mutable SpriteBatch m_batch;
};

} // namespace bk
