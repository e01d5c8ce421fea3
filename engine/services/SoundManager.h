#pragma once

#include "services/SoundCategory.h"
#include "services/SoundEmitterPlace.h"

#include <bkf/TimeSpan.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bkf {
class AudioSystem;
}

namespace bk {

class Engine;
class SoundDefinition;
class SoundId;

/// The engine's layer over the mixer: the defined sounds (pack paths, decoded on first use), the
/// sounds playing in 32 slots that mirror the mixer's channels, four volumes (master, sound, music,
/// talk), and once per frame each playing sound's volume and panning from the place of the entity
/// that emits it. Published through `Locator<SoundManager>`.
class SoundManager
{
public:
    static constexpr std::size_t SlotCount = 32;
    using Slots = std::array<std::shared_ptr<SoundId>, SlotCount>;
    /// Tells where the emitter with that id stands (see `SoundEmitterPlace`).
    using EmitterLocator = std::function<SoundEmitterPlace(int entityId)>;

    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    /// Touches no channel: the audio system may be gone already.
    ~SoundManager();

    /// A new definition of the path when a loose file or a mounted pack holds it (every call makes
    /// another one, also for a path defined before); empty otherwise. Nothing is read yet.
    std::shared_ptr<SoundDefinition> defineSound(const std::string& path);
    [[nodiscard]] const std::vector<std::shared_ptr<SoundDefinition>>& getSoundDefinitions() const
    {
        return m_definitions;
    }

    /// Loads the definition, plays it `loopTimes` times (negative: until stopped; 0 and 1: once) on any
    /// free channel, fading in over the time unless it is zero, and puts the new sound into the slot
    /// of its channel. Empty (logged) when no channel took it: none free, no audio, or a buffer that
    /// did not decode. A sound file that is gone throws the engine settings' not-found error.
    /// Volume and panning are set at the next `update`.
    std::shared_ptr<SoundId> play(std::shared_ptr<SoundDefinition> definition, SoundCategory category,
                                  int loopTimes, const bkf::TimeSpan& fadeInTime, int entityId);
    std::shared_ptr<SoundId> playSound(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                       const bkf::TimeSpan& fadeInTime, int entityId);
    std::shared_ptr<SoundId> playTalkSound(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                           const bkf::TimeSpan& fadeInTime, int entityId);
    std::shared_ptr<SoundId> playMusic(std::shared_ptr<SoundDefinition> definition, int loopTimes,
                                       const bkf::TimeSpan& fadeInTime);

    /// Halts every sound playing that very definition and frees its slot.
    void stopSound(const std::shared_ptr<SoundDefinition>& definition);
    /// Sets the channel volume (clamped to 0..1) of every sound playing that definition, until the
    /// next `update` sets it again.
    void setVolume(const SoundDefinition* definition, float volume);
    /// Halts all 32 channels of the audio system and empties every slot.
    void stopAllSounds();
    void pauseAllSounds();
    /// Resumes the paused sounds; playing and stopped ones are left alone.
    void resumeAllSounds();
    /// For every occupied slot in order: the sound's update, then the slot is emptied when its channel
    /// has stopped.
    void update(const bkf::TimeSpan& elapsed);

    /// The sound of slot index - 1 for an index 1..32 (possibly empty); empty for any other index.
    [[nodiscard]] std::shared_ptr<SoundId> getSound(std::size_t index) const;
    /// The 32 slots by mixer channel (0..31); empty where no sound plays.
    [[nodiscard]] const Slots& getSlots() const { return m_slots; }

    /// The engine whose camera, current room and entities place the emitters: installs the emitter
    /// locator that reads them (null removes it). The engine gives its application's audio system.
    void setEngine(Engine* engine);
    [[nodiscard]] Engine* getEngine() const { return m_engine; }
    /// Where sounds play; null: every play fails. `setEngine` sets it from the engine's application.
    void setAudioSystem(bkf::AudioSystem* audioSystem) { m_audioSystem = audioSystem; }
    [[nodiscard]] bkf::AudioSystem* getAudioSystem() const { return m_audioSystem; }
    /// Where emitters stand; none: every sound is heard in full. `setEngine` sets it from the engine.
    /// Called once per frame for every playing sound with an emitter: it must not allocate.
    void setEmitterLocator(EmitterLocator locator) { m_locateEmitter = std::move(locator); }
    /// Where the emitter with that id stands (unplaced without a locator or for id 0).
    [[nodiscard]] SoundEmitterPlace locateEmitter(int entityId) const;

    /// The volumes, each stored clamped to 0..1.
    [[nodiscard]] float getMasterVolume() const { return m_masterVolume; }
    void setMasterVolume(float volume);
    [[nodiscard]] float getSoundVolume() const { return m_soundVolume; }
    void setSoundVolume(float volume);
    [[nodiscard]] float getMusicVolume() const { return m_musicVolume; }
    void setMusicVolume(float volume);
    [[nodiscard]] float getTalkVolume() const { return m_talkVolume; }
    void setTalkVolume(float volume);
    /// The volume of the category: 0 for a value that is no category.
    [[nodiscard]] float getCategoryVolume(SoundCategory category) const;

    /// The menus' button hover sound (empty until the scripts set one).
    [[nodiscard]] const std::shared_ptr<SoundDefinition>& getSoundHover() const { return m_soundHover; }
    void setSoundHover(std::shared_ptr<SoundDefinition> definition) { m_soundHover = std::move(definition); }

private:
    std::vector<std::shared_ptr<SoundDefinition>> m_definitions;
    Slots m_slots;
    Engine* m_engine{nullptr};
    float m_masterVolume{1.0f};
    float m_soundVolume{1.0f};
    float m_musicVolume{1.0f};
    float m_talkVolume{1.0f};
    std::shared_ptr<SoundDefinition> m_soundHover;
    bkf::AudioSystem* m_audioSystem{nullptr};
    EmitterLocator m_locateEmitter;
};

} // namespace bk
