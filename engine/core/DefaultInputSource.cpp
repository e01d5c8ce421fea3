/*
 * Answers the engine's input queries from the platform mouse, the ImGui context and the
 * application's render target. When the engine has no application, it falls back to a fixed 1280
 * by 720 size and a view covering it.
 */
#include "core/DefaultInputSource.h"

#include "core/BrelkApplication.h"
#include "core/Engine.h"

#include <bkf/RenderTarget.h>

#include <imgui.h>

namespace bk {

namespace {

const glm::ivec2 ScreenSize{1280, 720};

} // namespace

glm::ivec2 DefaultInputSource::getMousePosition() const
{
    return bkf::Mouse::getPosition();
}

bool DefaultInputSource::isMouseButtonPressed(bkf::Mouse::Button button) const
{
    // Both must hold, so a release the window never saw still counts as released.
    return isHeldByEvents(button) && bkf::Mouse::isButtonPressed(button);
}

bool DefaultInputSource::wantsTextInput() const
{
    // Without an ImGui context, no text input is wanted.
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

glm::ivec2 DefaultInputSource::getTargetSize() const
{
    auto* pApplication = m_engine.getApplication();
    return pApplication != nullptr ? pApplication->getRenderTarget().getSize() : ScreenSize;
}

bkf::View DefaultInputSource::getTargetView() const
{
    auto* pApplication = m_engine.getApplication();
    return pApplication != nullptr ? pApplication->getRenderTarget().getView()
                                   : bkf::View(bkf::Rect<float>({0.0f, 0.0f}, glm::vec2(ScreenSize)));
}

} // namespace bk
