// Savegames: saving into a slot, loading from one, and the slots' summaries.

#include "core/EngineImpl.h"
#include "services/Logger.h"

namespace bk {

// The savegame content comes with the engine's savegames.

void Engine::saveGame(int slot)
{
    logError("TODO: saveGame {}: not implemented", slot);
}

void Engine::loadGame(int slot)
{
    logError("TODO: loadGame {}: not implemented", slot);
}

void Engine::getSlotSavegames(std::vector<SavegameSlot>&) {}

std::wstring SavegameSlot::getSaveTimeString() const
{
    return {};
}

std::wstring SavegameSlot::getGameTimeString() const
{
    return {};
}

} // namespace bk
