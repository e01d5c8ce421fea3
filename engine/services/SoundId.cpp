/*
 * A started sound ties a definition to a mixer channel handle and recomputes that channel's volume
 * and panning each frame. updateVolume asks the manager where the emitting entity stands, turns
 * that into a distance factor and a panning, and multiplies the factor by the manager's category
 * and master volumes.
 */
#include "services/SoundId.h"

#include "services/SoundManager.h"

#include <bkf/AudioChannel.h>
#include <bkf/SoundHandle.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bk {

SoundId::SoundId(SoundManager& manager, std::shared_ptr<SoundDefinition> definition,
                 std::shared_ptr<bkf::SoundHandle> handle, SoundCategory category, int entityId)
    : m_manager(manager), m_definition(std::move(definition)), m_handle(std::move(handle)), m_category(category),
      m_entityId(entityId)
{
}

SoundId::~SoundId() = default;

bkf::AudioChannel& SoundId::getChannel() const
{
    return m_handle->get();
}

bool SoundId::isPlaying() const
{
    return getChannel().getStatus() == bkf::AudioChannel::Status::Playing;
}

void SoundId::stop(const bkf::TimeSpan& fadeOutTime)
{
    getChannel().stop(fadeOutTime);
}

void SoundId::update(const bkf::TimeSpan& /*elapsed*/)
{
    updateVolume();
}

void SoundId::updateVolume()
{
    bkf::AudioChannel& channel = getChannel();
    float factor = 1.0f;
    const SoundEmitterPlace place = m_manager.locateEmitter(m_entityId);
    switch (place.where)
    {
    case SoundEmitterPlace::Where::Unplaced:
        break;
    // Silent, with the panning left as it was.
    case SoundEmitterPlace::Where::OtherRoom:
        factor = 0.0f;
        break;
    case SoundEmitterPlace::Where::CurrentRoom: {
        // a room without width is heard in full, without panning
        const int halfWidth = place.screenWidth / 2;
        // Screen widths of 0 or 1 give a half width of 0, leaving the factor at 1 and the panning
        // unchanged.
        if (halfWidth <= 0)
            break;
        const float width = static_cast<float>(place.screenWidth);
        // Example: width 800, camera 400, entity 700 give distance 300, factor (1.5 - 0.375) / 1.5
        // = 0.75 and panning 300 / 400 = 0.75. At a distance of 1200 or more the factor is 0.
        const float distance = std::fabs(place.cameraX - place.entityX);
        // full at the camera centre, silent from 1.5 screen widths to either side
        factor = std::max(0.0f, (1.5f - distance / width) / 1.5f);
        // fully to one side from half a screen width off the centre
        const float panning = (place.entityX - place.cameraX) / static_cast<float>(halfWidth);
        channel.setPanning(std::clamp(panning, -1.0f, 1.0f));
        break;
    }
    }
    // Example: sound volume 0.5, master 0.8 and factor 0.75 give a channel volume of 0.3.
    channel.setVolume(m_manager.getCategoryVolume(m_category) * m_manager.getMasterVolume() * factor);
}

} // namespace bk
