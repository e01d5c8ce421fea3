/*
 * Lets an entity play a named sound definition once and create sound triggers. The entity owns
 * each trigger, while the caller keeps a raw pointer to it.
 */
#include "world/Entity.h"

#include "scripting/ScriptEngine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/SoundManager.h"
#include "services/SoundTrigger.h"

#include <exception>

namespace bk {

void Entity::playSoundDefinition(const std::string& name)
{
    if (name.empty())
        return;
    auto* entities = Locator<EntityManager>::get();
    auto* sounds = Locator<SoundManager>::get();
    // Returns without a sound when either service or the script VM is missing.
    if (entities == nullptr || sounds == nullptr || ScriptEngine::m_vm == nullptr)
        return;
    auto definition = entities->getSoundDefinition(ScriptEngine::m_vm, name);
    if (!definition)
        return;
    // a frame's sound that cannot be read must not end the update that plays it
    try {
        sounds->playSound(definition, 1, bkf::TimeSpan::Zero, 0);
    } catch (const std::exception& e) {
        logError("Cannot play the sound {}: {}", name, e.what());
    }
}

SoundTrigger* Entity::createSoundTrigger(Engine& engine, const std::vector<std::shared_ptr<SoundDefinition>>& definitions)
{
    // The trigger records this entity's id as its emitter.
    auto trigger = std::make_unique<SoundTrigger>(engine, definitions, getId());
    // The pointer is taken before the move, and it stays valid for as long as the entity holds the
    // trigger.
    SoundTrigger* result = trigger.get();
    addSoundTrigger(std::move(trigger));
    return result;
}

} // namespace bk
