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
    options.texts = {{99904, "BACK"},  {99907, "YES"},   {99908, "NO"},     {99909, "QUIT?"},
                     {99962, "NEXT"},  {99963, "PREV"},  {1, "PLAY"},       {2, "MUSIC"},
                     {3, "SOUND"},     {4, "ON"},        {5, "OFF"},        {6, "AUTO"},
                     {99901, "AUTO"},  {99910, "LOAD"},  {99911, "SAVE"},   {99955, "(EASY) EASY"}};
    return options;
}

class MenuTest : public GlTest
{
protected:
    MenuTest() { writeMenuAssets(host.folder()); }

    /// Sets the pointer (screen units: the target is 1280 x 720) and the left button.
    void pointer(glm::vec2 at, bool down)
    {
        host.input().mousePosition = glm::ivec2(at);
        host.input().leftButton = down;
    }

    EngineTestHost host{menuOptions()};
    bk::Engine& engine{host.engine()};
};

} // namespace brelk::testing
