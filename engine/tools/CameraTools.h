#pragma once

namespace bk {

class Engine;

/// The "Camera" header of the "Debug" window: the camera's position and bounds.
class CameraTools
{
public:
    explicit CameraTools(Engine& engine);

    void render();

private:
    Engine& m_engine;
};

} // namespace bk
