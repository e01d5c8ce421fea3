/*
 * Lists the engine's script threads in a five-column table, with buttons to resume or pause each
 * one and to stop it. A click inside the table only records an action and the thread's id. After
 * the window is ended, the thread is found again by id and the action is applied, and any
 * exception is logged. At most one action is applied per frame: a later click in the same frame
 * overrides an earlier one.
 */
#include "tools/ThreadTools.h"

#include "core/Engine.h"
#include "scripting/ThreadBase.h"
#include "services/Logger.h"
#include "tools/DebugControls.h"

#include <imgui.h>

#include <exception>
#include <string>

namespace bk {

namespace {

// The action recorded from the table, applied once drawing is done.
enum class ThreadAction
{
    None,
    Resume,
    Pause,
    Stop,
};

} // namespace

ThreadTools::ThreadTools(Engine& engine) : m_engine(engine) {}

void ThreadTools::render()
{
    if (!m_open)
        return;
    auto& threads = m_engine.getThreads();

    DebugControls::beginWindow("Threads", &m_open);
    ImGui::Text("# threads: %lu", static_cast<unsigned long>(threads.size()));
    ImGui::Separator();

    // A click is applied after the table: resuming runs the thread's script at once, and a script may
    // start threads, which would change the list being walked.
    ThreadAction action = ThreadAction::None;
    int actionThreadId = 0;
    if (ImGui::BeginTable("Threads", 5, DebugControls::TableFlags))
    {
        ImGui::TableSetupColumn("");
        ImGui::TableSetupColumn("Id");
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("Type");
        ImGui::TableSetupColumn("State");
        ImGui::TableHeadersRow();

        for (const auto& thread : threads)
        {
            if (thread == nullptr)
                continue;
            // A suspended thread offers resume and any other thread offers pause. "suspended"
            // takes precedence over "stopped" in the State column.
            const bool suspended = thread->isSuspended();
            const char* type = thread->isGlobal() ? "global" : "local";
            const char* state = suspended ? "suspended" : (thread->isStopped() ? "stopped" : "playing");
            ImGui::TableNextRow();
            // The thread id keeps each row's buttons distinct.
            ImGui::PushID(thread->getId());
            ImGui::TableNextColumn();
            if (suspended)
            {
                if (ImGui::SmallButton("resume"))
                {
                    action = ThreadAction::Resume;
                    actionThreadId = thread->getId();
                }
            }
            else if (ImGui::SmallButton("pause"))
            {
                action = ThreadAction::Pause;
                actionThreadId = thread->getId();
            }
            ImGui::SameLine();
            if (ImGui::SmallButton("stop"))
            {
                action = ThreadAction::Stop;
                actionThreadId = thread->getId();
            }
            ImGui::TableNextColumn();
            ImGui::Text("%5d", thread->getId());
            ImGui::TableNextColumn();
            const std::string name = thread->getName();
            ImGui::Text("%-56s", name.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%-6s", type);
            ImGui::TableNextColumn();
            ImGui::Text("%-9s", state);
            ImGui::PopID();
        }
        DebugControls::endTable();
    }
    DebugControls::endWindow();

    if (action == ThreadAction::None)
        return;
    // The list is walked again and the thread matched by id. If no thread has that id any more,
    // nothing is done.
    ThreadBase* pThread = nullptr;
    for (const auto& thread : m_engine.getThreads())
        if (thread != nullptr && thread->getId() == actionThreadId)
            pThread = thread.get();
    if (pThread == nullptr)
        return;
    try
    {
        switch (action)
        {
        case ThreadAction::Resume:
            pThread->resume();
            break;
        case ThreadAction::Pause:
            // A pause on a thread that is not pauseable is silently dropped.
            if (pThread->isPauseable())
                pThread->pause();
            break;
        case ThreadAction::Stop:
            pThread->stop();
            break;
        case ThreadAction::None:
            break;
        }
    }
    catch (const std::exception& e)
    {
        logError("Thread {}: {}", actionThreadId, e.what());
    }
}

} // namespace bk
