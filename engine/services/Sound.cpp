/*
 * Gives each sound object, when it is built, the next id from the published entity manager's sound
 * counter. With no manager published, construction throws.
 */
#include "services/Sound.h"

#include "services/EntityManager.h"
#include "services/Locator.h"

#include <stdexcept>

namespace bk {
namespace {

int takeSoundId()
{
    EntityManager* entities = Locator<EntityManager>::get();
    if (entities == nullptr)
        throw std::logic_error("a sound needs the entity manager for its id");
    return entities->newSoundId();
}

} // namespace

Sound::Sound() : ScriptObject(takeSoundId()) {}

Sound::~Sound() = default;

} // namespace bk
