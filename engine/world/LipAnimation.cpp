/*
 * Steps an actor's head through the mouth shapes of a Lip file as time passes, handing each
 * shape's head index to the actor's costume. load resets the position and shows the first shape,
 * and update adds the frame time and moves on once the total passes the current shape's time.
 */
#include "world/LipAnimation.h"

#include "world/Actor.h"
#include "world/Costume.h"

namespace bk {

// For example, 'A' gives 0 and 'D' gives 3, the same head as 'H'.
int LipAnimation::toHeadIndex(char letter)
{
    switch (letter) {
    case 'G':
    case 'X':
        return 0;
    case 'H':
        return 3;
    default:
        return letter - 'A';
    }
}

void LipAnimation::load(const std::string& path)
{
    m_lip.load(path);
    m_index = 0;
    m_elapsed = bkf::TimeSpan::Zero;
    updateHead();
}

void LipAnimation::clear()
{
    m_lip.clear();
    m_index = 0;
}

// With shapes at 0.1 s and 0.3 s and 0.2 s frames, the first call reaches 0.2 s and shows shape 1,
// and the second reaches 0.4 s and shows head 0.
void LipAnimation::update(const bkf::TimeSpan& elapsed)
{
    const auto& data = m_lip.data();
    const auto count = static_cast<int>(data.size());
    // A finished or empty animation ignores further time.
    if (count == 0 || m_index == count)
        return;
    m_elapsed += elapsed;
    if (m_elapsed > data[static_cast<std::size_t>(m_index)].time)
        ++m_index;
    if (m_index == count)
        setHeadIndex(0);
    else
        updateHead();
}

void LipAnimation::updateHead()
{
    const auto& data = m_lip.data();
    if (m_index < static_cast<int>(data.size()))
        setHeadIndex(toHeadIndex(data[static_cast<std::size_t>(m_index)].letter));
}

void LipAnimation::end()
{
    setHeadIndex(0);
}

void LipAnimation::setHeadIndex(int index)
{
    if (m_actor != nullptr)
        m_actor->getCostume().setHeadIndex(index);
}

bkf::TimeSpan LipAnimation::getDuration() const
{
    const auto& data = m_lip.data();
    return data.empty() ? bkf::TimeSpan::Zero : data.back().time;
}

} // namespace bk
