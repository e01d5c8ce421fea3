#include "core/ActorIcons.h"

namespace bk {

ActorIcons::ActorIcons(std::array<ActorIconSlot, 6>& actorsIconSlots, Hud& hud, Actor*& pCurrentActor)
    : m_actorsIconSlots(actorsIconSlots), m_hud(hud), m_pCurrentActor(pCurrentActor)
{
}

ActorIcons::~ActorIcons() = default;

void ActorIcons::flash(bool on)
{
    m_flashElapsed = bkf::TimeSpan::Zero;
    m_flashAlpha = 0.5f;
    m_isFlashing = on;
}

void ActorIcons::update(const bkf::TimeSpan&)
{
    // Hovering, flashing and clicks come with the engine's input handling.
}

void ActorIcons::draw(bkf::RenderTarget&, bkf::RenderStates) const
{
    // The column's drawing comes with the engine's frame drawing.
}

} // namespace bk
