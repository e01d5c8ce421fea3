#include "tools/DebugTools.h"

namespace bk {

DebugTools::DebugTools(Engine& engine) : m_engine(engine) {}

DebugTools::~DebugTools() = default;

void DebugTools::render()
{
    if (!visible)
        return;
    // The tool windows come with the debug tools.
}

} // namespace bk
