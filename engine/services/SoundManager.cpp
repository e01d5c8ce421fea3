/*
 * Keeps the sound definitions and the playing sounds, each playing sound in the slot numbered by
 * the mixer channel it got. play loads the definition, starts it on the audio system and stores
 * the resulting SoundId. update then recomputes every slotted sound's volume each frame and frees
 * the slots whose channels have stopped. The category and master volumes are held here, clamped to
 * 0..1, and each SoundId reads them back; emitter positions come from the callback behind
 * locateEmitter.
 */
#include "services/SoundManager.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"

#include <bkf/AudioChannel.h>
#include <bkf/AudioSystem.h>
#include <bkf/SoundHandle.h>

#include <algorithm>
#include <utility>

namespace bk {

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() = default;

std::shared_ptr<SoundDefinition> SoundManager::defineSound(const std::string& path)
{
    const EngineSettings* settings = Locator<EngineSettings>::get();
    // Returns null without taking a sound id when no settings are published or the path is
    // unknown.
    if (settings == nullptr || !settings->hasEntry(path))
        return {};
    auto definition = std::make_shared<SoundDefinition>(path);
    // Each definition made here is kept in m_definitions, so it lives as long as the manager,
    // whatever callers do with their pointer.
    m_definitions.push_back(definition);
    return definition;
}

std::shared_ptr<SoundId> SoundManager::play(std::shared_ptr<SoundDefinition> definition, SoundCategory category,
                                            int loopTimes, const bkf::TimeSpan& fadeInTime, int entityId)
{
    if (!definition)
        return {};
    // Loading comes before the audio check, and any not-found error from load propagates to the
    // caller.
    definition->load();
    if (m_audioSystem == nullptr)
    {
        logError("cannot play sound no more channel available");
        return {};
    }
    auto handle = m_audioSystem->playSound(definition->getBuffer(), loopTimes, fadeInTime, -1);
    // the sound takes its id even when it did not start
    auto sound = std::make_shared<SoundId>(*this, definition, std::move(handle), category, entityId);
    const int channel = sound->getChannel().getChannel();
    // A negative channel or one past the slots is refused. The SoundId made above is then released
    // along with the returned null.
    if (channel < 0 || static_cast<std::size_t>(channel) >= SlotCount)
    {
        logError("cannot play sound no more channel available");
        return {};
    }
    logTrace("[{}] loop {} {} {}", channel, loopTimes, toLogWord(category), definition->getPath());
    // When a channel is reused, its slot takes the new sound and drops the manager's reference to
    // the old one.
    m_slots[static_cast<std::size_t>(channel)] = sound;
    return sound;
}

std::shared_ptr<SoundId> SoundManager::playSound(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                                 const bkf::TimeSpan& fadeInTime, int entityId)
{
    return play(std::move(definition), SoundCategory::Sound, loopTimes, fadeInTime, entityId);
}

std::shared_ptr<SoundId> SoundManager::playTalkSound(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                                     const bkf::TimeSpan& fadeInTime, int entityId)
{
    return play(std::move(definition), SoundCategory::Talk, loopTimes, fadeInTime, entityId);
}

std::shared_ptr<SoundId> SoundManager::playMusic(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                                 const bkf::TimeSpan& fadeInTime)
{
    return play(std::move(definition), SoundCategory::Music, loopTimes, fadeInTime, 0);
}

void SoundManager::stopSound(const std::shared_ptr<SoundDefinition>& definition)
{
    logTrace("stopSound (sound definition: {})", definition ? definition->getPath() : std::string());
    for (auto& slot : m_slots)
    {
        // Pointers are compared, so only sounds of this very definition object match. They are
        // halted and their slots freed at once.
        if (slot && slot->getSoundDefinition() == definition)
        {
            slot->stop(bkf::TimeSpan::Zero);
            slot.reset();
        }
    }
}

void SoundManager::setVolume(const SoundDefinition* definition, float volume)
{
    logTrace("setVolume (sound definition: {})", definition ? definition->getPath() : std::string());
    for (const auto& slot : m_slots)
    {
        if (slot && slot->getSoundDefinition().get() == definition)
            slot->getChannel().setVolume(std::clamp(volume, 0.0f, 1.0f));
    }
}

void SoundManager::stopAllSounds()
{
    logTrace("stopAllSounds");
    if (m_audioSystem != nullptr)
    {
        // Every channel of the audio system is stopped, including channels held in no slot, and
        // then all slots are cleared.
        for (bkf::AudioChannel& channel : *m_audioSystem)
            channel.stop(bkf::TimeSpan::Zero);
    }
    for (auto& slot : m_slots)
        slot.reset();
}

void SoundManager::pauseAllSounds()
{
    for (const auto& slot : m_slots)
    {
        if (slot)
            slot->getChannel().pause();
    }
}

void SoundManager::resumeAllSounds()
{
    for (const auto& slot : m_slots)
    {
        // Only paused channels resume, so a sound that has ended is not restarted.
        if (slot && slot->getChannel().getStatus() == bkf::AudioChannel::Status::Paused)
            slot->getChannel().play(1, bkf::TimeSpan::Zero);
    }
}

void SoundManager::update(const bkf::TimeSpan& elapsed)
{
    for (auto& slot : m_slots)
    {
        if (!slot)
            continue;
        slot->update(elapsed);
        // The volume is recomputed before the stopped check, and a sound halted by SoundId::stop
        // keeps its slot until this point.
        if (slot->getChannel().getStatus() == bkf::AudioChannel::Status::Stopped)
            slot.reset();
    }
}

std::shared_ptr<SoundId> SoundManager::getSound(std::size_t index) const
{
    // Indices are 1-based: getSound(1) returns m_slots[0], and 0 or anything above SlotCount gives
    // null.
    if (index < 1 || index > SlotCount)
        return {};
    return m_slots[index - 1];
}

SoundEmitterPlace SoundManager::locateEmitter(int entityId) const
{
    // Entity 0, or having no callback, gives the default Unplaced place, which is heard in full.
    if (entityId == 0 || !m_locateEmitter)
        return {};
    return m_locateEmitter(entityId);
}

void SoundManager::setMasterVolume(float volume)
{
    // Out-of-range values are clamped, so 1.3 becomes 1 and -0.2 becomes 0.
    m_masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundManager::setSoundVolume(float volume)
{
    m_soundVolume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundManager::setMusicVolume(float volume)
{
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundManager::setTalkVolume(float volume)
{
    m_talkVolume = std::clamp(volume, 0.0f, 1.0f);
}

float SoundManager::getCategoryVolume(SoundCategory category) const
{
    switch (category)
    {
    case SoundCategory::Music:
        return m_musicVolume;
    case SoundCategory::Sound:
        return m_soundVolume;
    case SoundCategory::Talk:
        return m_talkVolume;
    }
    // A value outside the three categories is silent.
    return 0.0f;
}

} // namespace bk
