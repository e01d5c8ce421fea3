#pragma once

#include "tools/ActorTools.h"
#include "tools/CameraTools.h"
#include "tools/ConsoleTools.h"
#include "tools/GeneralTools.h"
#include "tools/ObjectTools.h"
#include "tools/PreferencesTools.h"
#include "tools/RoomTools.h"
#include "tools/SoundTools.h"
#include "tools/TextureTools.h"
#include "tools/ThreadTools.h"

#include <bkf/TimeSpan.h>

#include <array>
#include <functional>

namespace bk {

class Engine;

/// The developer windows drawn over the game with the debug UI: the "Debug" window with the general
/// block and the "Camera", "Input", "Preferences", "Room" and "Performance" headers, and the tool windows
/// it opens. Hidden until "ToggleDebug"; while hidden it draws nothing and makes no debug-UI call.
class DebugTools
{
public:
    /// The last 16 frame times in milliseconds and where the next one goes.
    struct Plot
    {
        std::array<float, 16> values{};
        int index{0};
    };

    explicit DebugTools(Engine& engine);
    ~DebugTools();
    DebugTools(const DebugTools&) = delete;
    DebugTools& operator=(const DebugTools&) = delete;

    /// Draws the tools, inside the debug UI's frame; nothing while hidden.
    void render();

    [[nodiscard]] ConsoleTools& getConsoleTools() { return m_consoleTools; }
    [[nodiscard]] ActorTools& getActorTools() { return m_actorTools; }
    [[nodiscard]] ObjectTools& getObjectTools() { return m_objectTools; }
    [[nodiscard]] SoundTools& getSoundTools() { return m_soundTools; }
    [[nodiscard]] ThreadTools& getThreadTools() { return m_threadTools; }
    [[nodiscard]] TextureTools& getTextureTools() { return m_textureTools; }
    [[nodiscard]] GeneralTools& getGeneralTools() { return m_generalTools; }
    [[nodiscard]] RoomTools& getRoomTools() { return m_roomTools; }
    [[nodiscard]] PreferencesTools& getPreferencesTools() { return m_preferencesTools; }
    [[nodiscard]] bool& roomTableOpen() { return m_roomTableOpen; }
    [[nodiscard]] bool& globalsTableOpen() { return m_globalsTableOpen; }
    [[nodiscard]] const Plot& getRenderPlot() const { return m_renderPlot; }
    [[nodiscard]] const Plot& getUpdatePlot() const { return m_updatePlot; }

private:
    void renderWindows();
    /// Closes what an exception left open, down to `depth` windows.
    static void recover(int depth);
    void showPerformance();
    static void renderTimes(const char* label, Plot& plot, const std::function<bkf::TimeSpan()>& sample);
    void showRoomTable();
    void showGlobalsTable();
    void showInputState();

    Plot m_renderPlot;
    Plot m_updatePlot;

public:
    bool visible{false};

private:
    Engine& m_engine;
    bool m_roomTableOpen{false};
    bool m_globalsTableOpen{false};
    TextureTools m_textureTools;
    ConsoleTools m_consoleTools;
    ActorTools m_actorTools;
    ObjectTools m_objectTools;
    RoomTools m_roomTools;
    SoundTools m_soundTools;
    ThreadTools m_threadTools;
    GeneralTools m_generalTools;
    CameraTools m_cameraTools;
    PreferencesTools m_preferencesTools;
};

} // namespace bk
