/*
 * Draws the developer windows inside the debug UI's frame. While hidden, render returns at once;
 * otherwise renderWindows opens the "Debug" window and lets each tool draw its header or its own
 * window in a fixed order. A throw from any tool is caught in render and logged, and recover then
 * closes whatever windows and child windows were left open, back to the depth recorded before
 * drawing. The room and globals tables are separate windows gated by flags that are handed to the
 * room tools and the general block. The performance headers keep 16-sample rings of render and
 * update times.
 */
#include "tools/DebugTools.h"

#include "core/DebugFeatures.h"
#include "core/Engine.h"
#include "core/InputStateFlags.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "tools/DebugControls.h"
#include "world/Room.h"

#include "services/Logger.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdio>

namespace bk {

// Members are built in declaration order, not in this list's order. Every tool whose open flag is
// passed to m_generalTools is declared before it, so those flags already belong to constructed
// members.
DebugTools::DebugTools(Engine& engine)
    : m_engine(engine), m_consoleTools(engine), m_actorTools(engine), m_objectTools(engine),
      m_roomTools(engine, m_roomTableOpen), m_soundTools(engine), m_threadTools(engine),
      m_generalTools(engine, m_textureTools.open(), m_consoleTools.open(), m_globalsTableOpen, m_soundTools.open(),
                     m_threadTools.open(), m_actorTools.open(), m_objectTools.open()),
      m_cameraTools(engine), m_preferencesTools(engine)
{
}

DebugTools::~DebugTools() = default;

void DebugTools::render()
{
    if (!visible)
        return;

    // Whatever a window's action throws ends the frame of the tools, not the game: the windows and
    // stacks left open are closed again.
    const int depth = GImGui->CurrentWindowStack.Size;
    // The window-stack depth taken just before drawing is the level recover unwinds to. Any window
    // opened inside renderWindows above it gets closed.
    try
    {
        renderWindows();
    }
    catch (const std::exception& e)
    {
        logError("The debug tools stopped: {}", e.what());
        recover(depth);
    }
    catch (...)
    {
        logError("The debug tools stopped: unknown exception");
        recover(depth);
    }
}

void DebugTools::recover(int depth)
{
    ImGuiContext& g = *GImGui;
    // Each pass first lets ImGui recover the stacks the current window left pushed. It then ends
    // that window as a child or a top-level window, matching how it was begun.
    while (g.CurrentWindowStack.Size > depth)
    {
        ImGui::ErrorCheckEndWindowRecover(nullptr);
        if (g.CurrentWindow->Flags & ImGuiWindowFlags_ChildWindow)
            ImGui::EndChild();
        else
            ImGui::End();
    }
}

void DebugTools::renderWindows()
{
    // ImGui needs End whether or not Begin reports the window shown, so endWindow runs
    // unconditionally at the end.
    DebugControls::beginWindow("Debug");
    m_generalTools.render();
    m_textureTools.render();
    showGlobalsTable();
    m_consoleTools.render();
    m_cameraTools.render();
    showInputState();
    m_preferencesTools.render();
    m_actorTools.render();
    m_objectTools.render();
    m_roomTools.render();
    m_soundTools.render();
    m_threadTools.render();
    showRoomTable();
    showPerformance();
    DebugControls::endWindow();
}

void DebugTools::showPerformance()
{
    if (!ImGui::CollapsingHeader("Performance"))
        return;
    ImGui::PushID("Performance");
    renderTimes("Rendering (ms)", m_renderPlot, [] { return DebugFeatures::_renderTime; });
    renderTimes("Update (ms)", m_updatePlot, [] { return DebugFeatures::_updateTime; });
    ImGui::PopID();
}

void DebugTools::renderTimes(const char* label, Plot& plot, const std::function<bkf::TimeSpan()>& sample)
{
    float sum = 0.0f;
    // The overlay averages the 16 stored samples before this frame's sample overwrites one; sum
    // times 0.0625 is sum divided by 16. For example, values summing to 80 show "avg 5 ms".
    for (const float value : plot.values)
        sum += value;
    char overlay[48];
    std::snprintf(overlay, sizeof(overlay), "avg %f ms", static_cast<double>(sum * 0.0625f));

    // Ticks are scaled by 1e-7 and then by 1000, so 166667 ticks become 16.6667 ms.
    const float milliseconds = static_cast<float>(static_cast<double>(sample().getTicks()) * 1e-7 * 1000.0);
    plot.values[static_cast<std::size_t>(plot.index)] = milliseconds;
    // FLT_MAX for both scale bounds lets ImGui fit the vertical range to the samples each frame.
    ImGui::PlotLines(label, plot.values.data(), static_cast<int>(plot.values.size()), plot.index, overlay, FLT_MAX,
                     FLT_MAX, ImVec2(0, 0), sizeof(float));
    // The index wraps from 15 back to 0, making the array a ring over the last 16 calls.
    plot.index = (plot.index + 1) % static_cast<int>(plot.values.size());
}

void DebugTools::showRoomTable()
{
    if (!m_roomTableOpen)
        return;
    DebugControls::beginWindow("Room table", &m_roomTableOpen);
    // With no room loaded the window stays empty; otherwise the tree is labelled with the room's
    // name.
    if (Room* pRoom = m_engine.getRoom(); pRoom != nullptr)
        DebugControls::createTree(pRoom->getName().c_str(), pRoom->getTable());
    DebugControls::endWindow();
}

void DebugTools::showGlobalsTable()
{
    if (!m_globalsTableOpen)
        return;
    DebugControls::beginWindow("Globals table", &m_globalsTableOpen);
    HSQUIRRELVM v = ScriptEngine::m_vm;
    HSQOBJECT globals;
    sq_resetobject(&globals);
    if (v != nullptr)
    {
        // Values pushed in this block are not popped by hand; the guard is left to restore the
        // stack when the block ends.
        const ScriptStackGuard guard(v);
        HSQOBJECT key = ScriptEngine::toSquirrel("g");
        sq_pushroottable(v);
        sq_pushobject(v, key);
        // A failed lookup leaves globals reset, so the else branch reports the table as missing.
        if (SQ_SUCCEEDED(sq_get(v, -2)))
            sq_getstackobj(v, -1, &globals);
        sq_release(v, &key);
        // the root table keeps "g" alive while it is drawn
        if (sq_type(globals) == OT_TABLE)
            DebugControls::createTree("Globals", globals);
        else
            ImGui::TextUnformatted("There is no table \"g\" in the root table.");
    }
    DebugControls::endWindow();
}

void DebugTools::showInputState()
{
    if (!ImGui::CollapsingHeader("Input"))
        return;
    ImGui::PushID("Input");
    const int state = m_engine.getInputState();
    struct Row
    {
        const char* label;
        int on;
        int off;
    };
    static const Row rows[] = {
        {"Input active", UI_INPUT_ON, UI_INPUT_OFF},
        {"Cusrsor visible", UI_CURSOR_ON, UI_CURSOR_OFF},
        {"Input verbs", UI_VERBS_ON, UI_VERBS_OFF},
        {"Input HUD", UI_HUDOBJECTS_ON, UI_HUDOBJECTS_OFF},
    };
    for (const Row& row : rows)
    {
        // A row is ticked when its on bit is set in the state. A click sends only that row's on or
        // off value to setInputState, never the combined state.
        bool ticked = (state & row.on) != 0;
        if (ImGui::Checkbox(row.label, &ticked))
            m_engine.setInputState(ticked ? row.on : row.off);
    }
    ImGui::PopID();
}

} // namespace bk
