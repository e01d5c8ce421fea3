#include "world/Entity.h"

namespace bk {

// The sounds an entity's animation frames name are played through the sound manager; until it and
// its sound triggers are part of the engine, a named sound plays nothing and no sound trigger is made.

void Entity::playSoundDefinition(const std::string&) {}

SoundTrigger* Entity::createSoundTrigger(Engine&, const std::vector<std::shared_ptr<SoundDefinition>>&)
{
    return nullptr;
}

} // namespace bk
