/*
 * Builds a sound trigger's name from its sounds' paths and, each time it fires, plays one sound
 * chosen by its own generator state, remembering the new sound's id for that entry.
 */
#include "services/SoundTrigger.h"

#include "core/Engine.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"

namespace bk {

SoundTrigger::SoundTrigger(Engine& engine, const std::vector<std::shared_ptr<SoundDefinition>>& sounds, int entityId)
    : m_engine(engine), m_entityId(entityId), m_sounds(sounds), m_lastIds(sounds.size(), 0),
      m_name("SoundTrigger ")
{
    for (const auto& sound : m_sounds)
    {
        // An empty entry adds only the comma.
        if (sound)
            m_name += sound->getPath();
        m_name += ",";
    }
}

SoundTrigger::~SoundTrigger() = default;

std::string SoundTrigger::getName()
{
    return m_name;
}

void SoundTrigger::trigCore()
{
    if (m_sounds.empty())
        return;
    const auto index = static_cast<std::size_t>(pick(m_state, static_cast<int>(m_sounds.size())));
    // A failed play gives an empty result and leaves the previous id in place.
    if (const auto sound = m_engine.getSoundManager().playSound(m_sounds[index], 1, bkf::TimeSpan::Zero, m_entityId))
        m_lastIds[index] = sound->getId();
}

} // namespace bk
