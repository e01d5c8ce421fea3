/*
 * Holds a sound file's path and decodes its bytes, read through the published engine settings,
 * into a buffer on the first load.
 */
#include "services/SoundDefinition.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"

#include <utility>
#include <vector>

namespace bk {

SoundDefinition::SoundDefinition(std::string path) : m_path(std::move(path)) {}

SoundDefinition::~SoundDefinition() = default;

void SoundDefinition::load()
{
    if (m_loaded)
        return;
    const EngineSettings* settings = Locator<EngineSettings>::get();
    if (settings == nullptr)
        throwEntryNotFound(m_path);
    const std::vector<char> bytes = settings->readBuffer(m_path);
    m_buffer.loadFromMemory(bytes.data(), bytes.size());
    // Set only after the read and decode, so a throw leaves load to be tried again.
    m_loaded = true;
}

} // namespace bk
