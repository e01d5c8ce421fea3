#include "core/Inventory.h"

namespace bk {

Inventory::Inventory() = default;

Inventory::~Inventory() = default;

void Inventory::setTextureManager(ResourceManager*)
{
    // The sheets and the slot geometry come with the inventory's drawing.
}

bool Inventory::update(const bkf::TimeSpan& elapsed)
{
    m_pHoveredObject = nullptr;
    m_jiggleAngle += elapsed.getTotalSeconds() * 20.0f;
    return false;
}

void Inventory::draw(bkf::RenderTarget&, bkf::RenderStates) const
{
    // The panel's drawing comes with the engine's frame drawing.
}

} // namespace bk
