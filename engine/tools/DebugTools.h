#pragma once

namespace bk {

class Engine;

/// The developer windows drawn over the game with the debug UI, hidden until "ToggleDebug".
class DebugTools
{
public:
    explicit DebugTools(Engine& engine);
    ~DebugTools();
    DebugTools(const DebugTools&) = delete;
    DebugTools& operator=(const DebugTools&) = delete;

    /// Draws the tool windows; nothing while hidden.
    void render();

    bool visible{false};

private:
    Engine& m_engine;
};

} // namespace bk
