#pragma once

namespace bk {

class Engine;

/// The "Sounds" window: the sound manager's playing-sound slots, with a stop button per sound.
class SoundTools
{
public:
    explicit SoundTools(Engine& engine);

    void render();

    [[nodiscard]] bool& open() { return m_open; }

private:
    bool m_open{false};
    Engine& m_engine;
};

} // namespace bk
