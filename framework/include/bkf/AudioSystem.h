#pragma once

#include <bkf/AudioChannel.h>
#include <bkf/SoundHandle.h>
#include <bkf/TimeSpan.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace bkf {

class SoundBuffer;

/// Opens the audio device and owns the mixer's 32 channels. Every sound started by `playSound` has
/// a handle that follows it until it ends, then names the no-channel object. One audio system exists
/// at a time.
class AudioSystem
{
public:
    static constexpr std::size_t ChannelCount = 32;

    AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem();

    /// Plays `buffer` `loops` times (negative: endlessly), fading in over `fadeIn` unless it is zero,
    /// on any free channel when `channel` is negative, else on that channel after halting it. Returns
    /// a handle on the no-channel object when the mixer cannot play.
    std::shared_ptr<SoundHandle> playSound(SoundBuffer& buffer, int loops, const TimeSpan& fadeIn, int channel);

    std::size_t size() const { return m_channels.size(); }
    /// Throws std::out_of_range for n >= 32.
    AudioChannel& at(std::size_t n) { return m_channels.at(n); }
    const AudioChannel& at(std::size_t n) const { return m_channels.at(n); }

    std::vector<AudioChannel>::iterator begin() { return m_channels.begin(); }
    std::vector<AudioChannel>::iterator end() { return m_channels.end(); }
    std::vector<AudioChannel>::const_iterator begin() const { return m_channels.begin(); }
    std::vector<AudioChannel>::const_iterator end() const { return m_channels.end(); }
    std::vector<AudioChannel>::const_iterator cbegin() const { return m_channels.cbegin(); }
    std::vector<AudioChannel>::const_iterator cend() const { return m_channels.cend(); }

    /// The shared object of every finished handle: channel -1, always stopped.
    AudioChannel& getInvalidChannel() { return m_invalidChannel; }
    /// The number of handles whose sound is still playing.
    std::size_t getLiveHandleCount() const;

    /// Points every handle of `channel` at the no-channel object and forgets it. The mixer calls it
    /// when a channel finishes, on its own thread or inside a halt.
    void onChannelFinished(int channel);

private:
    /// Records a handle after the mixer started its sound; a sound that already ended meanwhile
    /// leaves the handle on the no-channel object.
    void record(const std::shared_ptr<SoundHandle>& handle, int channel);

    std::vector<AudioChannel> m_channels;
    AudioChannel m_invalidChannel;
    std::vector<std::shared_ptr<SoundHandle>> m_handles;
    mutable std::mutex m_lock;
};

/// The audio system that the mixer's channel-finished callback reaches.
extern AudioSystem* g_pSystem;

} // namespace bkf
