/*
 * Each light takes its id from the entity manager and starts with a null table.
 */
#include "world/Light.h"

#include "services/EntityManager.h"
#include "services/Locator.h"

namespace bk {

Light::Light() : ScriptObject(Locator<EntityManager>::get()->newLightId())
{
    sq_resetobject(&table);
}

Light::~Light() = default;

} // namespace bk
