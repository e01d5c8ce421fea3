/*
 * Plays one `SoundBuffer` on a fixed SDL_mixer channel and keeps its volume and panning. The
 * `priv` helpers convert loop counts, time spans, volumes and pans into mixer units. A negative
 * channel number means the channel is not bound, and every call then does nothing or reports
 * Stopped.
 */
#include <bkf/AudioChannel.h>
#include <bkf/SoundBuffer.h>

#include <SDL_mixer.h>

#include <climits>

namespace bkf {

namespace priv {

int toMixerLoops(int loops)
{
    // Our count is total plays while the mixer's is extra repeats: 3 becomes 2; 0 and 1 both play
    // once, and any negative count loops forever.
    if (loops < 0)
        return -1;
    return loops == 0 ? 0 : loops - 1;
}

int toMixerMilliseconds(const TimeSpan& span)
{
    const float milliseconds = span.getTotalMilliseconds();
    // Spans beyond the int range clamp to INT_MAX or INT_MIN rather than overflowing the cast.
    if (milliseconds >= 2147483648.0f)
        return INT_MAX;
    if (milliseconds <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(milliseconds);
}

int toMixerVolume(float volume)
{
    // Volume 0.5 scales to 64 of 128; the result is clamped to [0, MIX_MAX_VOLUME].
    const float scaled = volume * static_cast<float>(MIX_MAX_VOLUME);
    if (!(scaled > 0.0f)) // also NaN
        return 0;
    if (scaled >= static_cast<float>(MIX_MAX_VOLUME))
        return MIX_MAX_VOLUME;
    return static_cast<int>(scaled);
}

std::pair<std::uint8_t, std::uint8_t> toMixerPanning(float panning)
{
    const float q = panning * 128.0f;
    if (q < -127.0f)
        return {255, 0};
    if (q > 128.0f)
        return {0, 255};
    if (q != q) // NaN: centre
        return {128, 127};
    // Panning 0 gives left 128 and right 127; 0.5 gives q = 64, left 64 and right 191.
    const auto left = static_cast<std::uint8_t>(static_cast<int>(128.0f - q));
    return {left, static_cast<std::uint8_t>(255 - left)};
}

} // namespace priv

void AudioChannel::init(AudioSystem& owner, int channel)
{
    m_owner = &owner;
    m_channel = channel;
}

void AudioChannel::play(int loops, const TimeSpan& fadeIn)
{
    if (m_channel < 0 || m_buffer == nullptr)
        return;
    // A paused channel is resumed with its old sound and loop count; one already playing is left
    // alone.
    if (Mix_Paused(m_channel) != 0)
    {
        Mix_Resume(m_channel);
    }
    else
    {
        if (Mix_Playing(m_channel) != 0)
            return;
        m_numLoops = priv::toMixerLoops(loops);
        if (fadeIn == TimeSpan::Zero)
            Mix_PlayChannelTimed(m_channel, m_buffer->getHandle(), m_numLoops, -1);
        else
            Mix_FadeInChannelTimed(m_channel, m_buffer->getHandle(), m_numLoops, priv::toMixerMilliseconds(fadeIn),
                                   -1);
    }
    // The stored settings are reapplied on every play, so values set while stopped reach the
    // mixer.
    setVolume(m_volume);
    setPanning(m_panning);
}

void AudioChannel::pause()
{
    if (m_channel >= 0)
        Mix_Pause(m_channel);
}

void AudioChannel::stop(const TimeSpan& fadeOut)
{
    if (m_channel < 0)
        return;
    if (fadeOut == TimeSpan::Zero)
        Mix_HaltChannel(m_channel);
    else
        Mix_FadeOutChannel(m_channel, priv::toMixerMilliseconds(fadeOut));
}

AudioChannel::Status AudioChannel::getStatus() const
{
    if (m_channel < 0)
        return Status::Stopped;
    // Paused is tested first, so a paused channel is never reported as Playing.
    if (Mix_Paused(m_channel) != 0)
        return Status::Paused;
    if (Mix_Playing(m_channel) != 0)
        return Status::Playing;
    return Status::Stopped;
}

void AudioChannel::setVolume(float volume)
{
    m_volume = volume;
    if (m_channel >= 0)
        Mix_Volume(m_channel, priv::toMixerVolume(volume));
}

void AudioChannel::setPanning(float panning)
{
    if (panning < -1.0f)
        panning = -1.0f;
    else if (panning > 1.0f)
        panning = 1.0f;
    m_panning = panning;
    if (m_channel < 0)
        return;
    const auto [left, right] = priv::toMixerPanning(panning);
    Mix_SetPanning(m_channel, left, right);
}

} // namespace bkf
