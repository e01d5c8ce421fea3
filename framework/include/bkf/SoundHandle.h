#pragma once

#include <atomic>

namespace bkf {

class AudioChannel;

/// Names the channel a sound plays on. When the sound has ended, the audio system points it at its
/// no-channel object, so `get` always returns a usable channel.
class SoundHandle
{
public:
    explicit SoundHandle(AudioChannel& channel) : m_channel(&channel) {}
    SoundHandle(const SoundHandle&) = delete;
    SoundHandle& operator=(const SoundHandle&) = delete;

    AudioChannel& get() const { return *m_channel.load(); }

    /// Re-points the handle; called by the audio system, also from the mixer's thread.
    void set(AudioChannel& channel) { m_channel.store(&channel); }

private:
    std::atomic<AudioChannel*> m_channel;
};

} // namespace bkf
