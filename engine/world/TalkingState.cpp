#include "world/TalkingState.h"

#include "services/Logger.h"
#include "services/Util.h"
#include "world/Entity.h"

#include <cstdlib>

namespace bk {

namespace {

/// The decimal number that begins right after the first character, 0 when none does.
int readLineId(const std::string& text)
{
    if (text.size() < 2)
        return 0;
    return static_cast<int>(std::strtol(text.c_str() + 1, nullptr, 10));
}

} // namespace

TalkingState::~TalkingState() = default;

void TalkingState::loadLip(const std::string& text, Entity* entity, bool mumble)
{
    m_entity = entity;
    if (entity)
        m_color = entity->getTalkColor();
    const int id = readLineId(text);
    if (!m_talking)
        loadId(id, text, mumble);
    else
        m_lines.emplace_back(id, text, mumble);
}

void TalkingState::loadId(int, const std::string& text, bool)
{
    // A line shows its text for a time that grows with its length.
    m_text = towstring(text);
    const auto characters = static_cast<float>(m_text.size());
    const float seconds = std::max(0.2f, (characters * 0.025f + 1.5f) / (0.5f + 0.2f));
    setDuration(bkf::TimeSpan::seconds(seconds));
}

void TalkingState::setPosition(const glm::vec2& position)
{
    m_transform.setPosition(position);
}

void TalkingState::setDuration(const bkf::TimeSpan& duration)
{
    m_talking = true;
    m_duration = duration;
    m_elapsed = bkf::TimeSpan::Zero;
    logTrace("Talk duration: {}", duration.getTotalSeconds());
}

void TalkingState::update(const bkf::TimeSpan& elapsed)
{
    if (!m_talking)
        return;
    m_elapsed += elapsed;
    if (m_elapsed <= m_duration)
        return;
    if (m_lines.empty()) {
        m_talking = false;
        return;
    }
    const auto [id, text, mumble] = m_lines.front();
    m_lines.erase(m_lines.begin());
    loadId(id, text, mumble);
}

void TalkingState::draw(bkf::RenderTarget&, bkf::RenderStates) const {}

void TalkingState::stop()
{
    m_lines.clear();
    m_talking = false;
    m_soundId = 0;
}

} // namespace bk
