#pragma once

#include "core/InputSource.h"

namespace bk {

class Engine;

/// Reads the platform's mouse, the debug UI's wish for text input and the application's render target;
/// an engine without application reads a 1280 x 720 target.
class DefaultInputSource final : public InputSource
{
public:
    explicit DefaultInputSource(Engine& engine) : m_engine(engine) {}

    [[nodiscard]] glm::ivec2 getMousePosition() const override;
    /// Held by the events the program got, and still held on the platform (a release the window never
    /// saw, as when the focus went elsewhere, leaves no button held).
    [[nodiscard]] bool isMouseButtonPressed(bkf::Mouse::Button button) const override;
    [[nodiscard]] bool wantsTextInput() const override;
    [[nodiscard]] glm::ivec2 getTargetSize() const override;
    [[nodiscard]] bkf::View getTargetView() const override;

private:
    Engine& m_engine;
};

} // namespace bk
