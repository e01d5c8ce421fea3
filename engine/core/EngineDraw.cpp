// Drawing the frame.

#include "core/EngineImpl.h"

namespace bk {

void Engine::draw(bkf::RenderTarget&, bool) const
{
    // The room, the panels, the cursor and the overlays come with the engine's frame drawing.
}

} // namespace bk
