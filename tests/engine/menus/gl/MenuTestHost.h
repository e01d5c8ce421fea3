#pragma once

// The engine test host with the menus' art and texts, and a pointer script for the controls.

#include "EngineTestHost.h"
#include "GlTestContext.h"
#include "MenuFixture.h"

#include <core/Engine.h>

#include <utility>
#include <vector>

namespace brelk::testing {

inline EngineTestOptions menuOptions()
{
    EngineTestOptions options;
    options.texts = menuTexts();
    return options;
}

class MenuTest : public GlTest
{
protected:
    MenuTest() { writeMenuAssets(host.folder()); }

    /// Sets the pointer (screen units: the target is 1280 x 720) and the left button, and takes the
    /// buttons' snapshot as an update does.
    void pointer(glm::vec2 at, bool down)
    {
        host.input().mousePosition = glm::ivec2(at);
        host.input().leftButton = down;
        host.input().takeButtonSnapshot();
    }

    EngineTestHost host{menuOptions()};
    bk::Engine& engine{host.engine()};
};

} // namespace brelk::testing
