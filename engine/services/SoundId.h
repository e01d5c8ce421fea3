#pragma once

#include "services/Sound.h"
#include "services/SoundCategory.h"

#include <bkf/TimeSpan.h>

#include <memory>

namespace bkf {
class AudioChannel;
class SoundHandle;
} // namespace bkf

namespace bk {

class SoundDefinition;
class SoundManager;

/// One started sound: the definition it plays, the mixer's handle of its channel (which names the
/// no-channel object once the sound has ended), its category and the entity that emits it (0: none).
class SoundId : public Sound
{
public:
    /// Stores the five values and takes a new sound id.
    SoundId(SoundManager& manager, std::shared_ptr<SoundDefinition> definition,
            std::shared_ptr<bkf::SoundHandle> handle, SoundCategory category, int entityId);
    ~SoundId() override;

    /// The channel plays (a paused sound is not playing).
    [[nodiscard]] bool isPlaying() const;
    /// Halts the channel at once for a zero time, else fades it out over that time. The manager frees
    /// the slot at its next update.
    void stop(const bkf::TimeSpan& fadeOutTime);
    /// The per-frame step: `updateVolume`; the time is not used.
    void update(const bkf::TimeSpan& elapsed);
    /// Sets the channel's volume from the category, the master volume and the emitter's distance to the
    /// camera centre, and its panning from the emitter's side of the screen.
    void updateVolume();

    [[nodiscard]] const std::shared_ptr<SoundDefinition>& getSoundDefinition() const { return m_definition; }
    [[nodiscard]] const std::shared_ptr<bkf::SoundHandle>& getSoundHandle() const { return m_handle; }
    [[nodiscard]] SoundCategory getCategory() const { return m_category; }
    [[nodiscard]] int getEntityId() const { return m_entityId; }
    /// The channel the sound plays on, or the no-channel object once it has ended.
    [[nodiscard]] bkf::AudioChannel& getChannel() const;

private:
    SoundManager& m_manager;
    std::shared_ptr<SoundDefinition> m_definition;
    std::shared_ptr<bkf::SoundHandle> m_handle;
    SoundCategory m_category;
    int m_entityId;
};

} // namespace bk
