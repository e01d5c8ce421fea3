/*
 * Sets the verb bar back to its default verb once, on its first call.
 */
#include "world/SetDefaultVerb.h"

#include "core/Engine.h"

namespace bk {

void SetDefaultVerb::operator()(const bkf::TimeSpan&)
{
    if (m_elapsed)
        return;
    m_engine.setDefaultVerb();
    m_elapsed = true;
}

} // namespace bk
