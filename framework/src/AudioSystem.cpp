#include <bkf/AudioSystem.h>
#include <bkf/SoundBuffer.h>

#include <SDL_mixer.h>

#include <algorithm>

namespace bkf {

AudioSystem* g_pSystem = nullptr;

namespace {

void channelFinished(int channel)
{
    if (g_pSystem != nullptr)
        g_pSystem->onChannelFinished(channel);
}

} // namespace

AudioSystem::AudioSystem() : m_channels(ChannelCount)
{
    g_pSystem = this;
    // A device that cannot open leaves the system silent: every play then fails in the mixer.
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096);
    Mix_AllocateChannels(static_cast<int>(ChannelCount));
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        m_channels[i].init(*this, static_cast<int>(i));
    Mix_ChannelFinished(&channelFinished);
}

AudioSystem::~AudioSystem()
{
    // Reports every playing channel as finished, which lets go of the live handles.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    g_pSystem = nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    m_handles.clear();
}

std::shared_ptr<SoundHandle> AudioSystem::playSound(SoundBuffer& buffer, int loops, const TimeSpan& fadeIn,
                                                    int channel)
{
    if (channel < 0)
    {
        const int mixerLoops = priv::toMixerLoops(loops);
        const int played =
            fadeIn == TimeSpan::Zero
                ? Mix_PlayChannelTimed(-1, buffer.getHandle(), mixerLoops, -1)
                : Mix_FadeInChannelTimed(-1, buffer.getHandle(), mixerLoops, priv::toMixerMilliseconds(fadeIn), -1);
        if (played < 0 || static_cast<std::size_t>(played) >= m_channels.size())
            return std::make_shared<SoundHandle>(m_invalidChannel);
        AudioChannel& target = m_channels[static_cast<std::size_t>(played)];
        target.setSoundBuffer(&buffer);
        target.setNumLoops(mixerLoops);
        auto handle = std::make_shared<SoundHandle>(target);
        record(handle, played);
        return handle;
    }

    AudioChannel& target = m_channels.at(static_cast<std::size_t>(channel));
    target.stop(TimeSpan::Zero);
    target.setSoundBuffer(&buffer);
    target.play(loops, fadeIn);
    auto handle = std::make_shared<SoundHandle>(target);
    record(handle, channel);
    return handle;
}

void AudioSystem::record(const std::shared_ptr<SoundHandle>& handle, int channel)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_handles.push_back(handle);
    }
    // The sound may have ended on the mixer's thread before the handle was in the list, and then
    // nobody re-points it. The mixer is asked outside the lock: its finished callback runs under
    // the mixer's own lock and takes ours.
    if (Mix_Playing(channel) == 0)
        onChannelFinished(channel);
}

std::size_t AudioSystem::getLiveHandleCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handles.size();
}

void AudioSystem::onChannelFinished(int channel)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& handle : m_handles)
    {
        if (handle->get().getChannel() == channel)
            handle->set(m_invalidChannel);
    }
    m_handles.erase(std::remove_if(m_handles.begin(), m_handles.end(),
                                   [this](const std::shared_ptr<SoundHandle>& handle) {
                                       return &handle->get() == &m_invalidChannel;
                                   }),
                    m_handles.end());
}

} // namespace bkf
