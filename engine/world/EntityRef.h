#pragma once

namespace bk {

class Entity;

/// An entity kept by its id rather than by pointer, for whoever must outlive it: the lookup gives
/// null once the entity is gone (an object deleted from its room).
class EntityRef
{
public:
    EntityRef() = default;
    explicit EntityRef(const Entity* entity);

    /// The actor or room object of that id (null for none).
    [[nodiscard]] static Entity* find(int id);

    /// The entity, or null when there was none or it is gone.
    [[nodiscard]] Entity* get() const;
    [[nodiscard]] int getId() const { return m_id; }
    /// Whether an entity was given.
    [[nodiscard]] bool isSet() const { return m_id != 0; }
    /// Whether an entity was given and no longer exists.
    [[nodiscard]] bool isGone() const { return isSet() && get() == nullptr; }

private:
    int m_id{0};
};

} // namespace bk
