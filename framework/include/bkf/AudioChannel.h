#pragma once

#include <bkf/TimeSpan.h>

#include <cstdint>
#include <utility>

namespace bkf {

class AudioSystem;
class SoundBuffer;

/// One mixer channel. A channel with a negative number is the no-channel object: its operations
/// only store values and never reach the mixer.
class AudioChannel
{
public:
    enum class Status
    {
        Stopped = 0,
        Paused = 1,
        Playing = 2,
    };

    void init(AudioSystem& owner, int channel);
    void setSoundBuffer(SoundBuffer* buffer) { m_buffer = buffer; }
    SoundBuffer* getSoundBuffer() const { return m_buffer; }

    /// Resumes a paused channel, leaves a playing one alone, otherwise plays the buffer `loops` times
    /// (negative: endlessly), fading in over `fadeIn` unless it is zero. Then applies the stored volume
    /// and panning (not on a channel that was already playing).
    void play(int loops, const TimeSpan& fadeIn);
    void pause();
    /// Halts at once for a zero `fadeOut`, else fades out over it.
    void stop(const TimeSpan& fadeOut);
    Status getStatus() const;

    /// Stores the volume (0 to 1) and applies it clamped.
    void setVolume(float volume);
    float getVolume() const { return m_volume; }
    /// Stores the panning (-1 left to 1 right, clamped to that range) and applies it.
    void setPanning(float panning);
    float getPanning() const { return m_panning; }

    /// The mixer's loop count of the last play: -1 endless, otherwise the number of repeats.
    int getNumLoops() const { return m_numLoops; }
    int getChannel() const { return m_channel; }
    /// Records the loop count of a play the audio system started on this channel itself.
    void setNumLoops(int numLoops) { m_numLoops = numLoops; }

private:
    AudioSystem* m_owner{nullptr};
    int m_channel{-1};
    int m_numLoops{1};
    float m_volume{1.0f};
    float m_panning{0.0f};
    SoundBuffer* m_buffer{nullptr};
};

namespace priv {

/// The mixer's loop count for a number of plays: negative plays endlessly, 0 and 1 play once.
int toMixerLoops(int loops);
/// Whole milliseconds of `span`, truncated and clamped to the range of int.
int toMixerMilliseconds(const TimeSpan& span);
/// The mixer volume 0-128 of a volume 0-1, clamped.
int toMixerVolume(float volume);
/// The mixer's left and right levels 0-255 of a panning already clamped to -1..1.
std::pair<std::uint8_t, std::uint8_t> toMixerPanning(float panning);

} // namespace priv

} // namespace bkf
