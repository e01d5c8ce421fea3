#pragma once

namespace bk {

class Engine;

/// The "Threads" window: the engine's script threads with resume, pause and stop buttons.
class ThreadTools
{
public:
    explicit ThreadTools(Engine& engine);

    void render();

    [[nodiscard]] bool& open() { return m_open; }

private:
    bool m_open{false};
    Engine& m_engine;
};

} // namespace bk
