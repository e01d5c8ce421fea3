#pragma once

#include "core/EventHandler.h"

#include <bkf/Application.h>

#include <functional>
#include <memory>
#include <string>

namespace bk {

class DebugTools;
class Engine;

/// The program's application: opens the window, starts the services, the script engine, the engine
/// and the debug tools, boots the game at the first update, and writes "save.dat" at quit.
class BrelkApplication final : public bkf::Application
{
public:
    BrelkApplication();
    ~BrelkApplication() override;

    /// The whole program: runs an application (`prepare` may set it up first, e.g. its clock) and,
    /// however it ends, releases the debug tools, the engine, the script engine, the services and the
    /// application in this order. Returns the exit status: 0, 1 after an error, 2 after an unknown one.
    static int runProgram(const std::function<void(BrelkApplication&)>& prepare = {});

    /// Shows an error box (title, message); the default is the platform's warning box, or nothing
    /// when the environment variable BRELK_NO_MESSAGE_BOX is set. Tests replace it. The standard error
    /// stream gets the title and the message in every case.
    using MessageBox = std::function<void(const std::string& title, const std::string& message)>;
    static void setMessageBox(MessageBox messageBox);
    static void showErrorBox(const std::string& title, const std::string& message);

    [[nodiscard]] DebugTools* getDebugTools() const { return m_pDebugTools.get(); }
    /// Releases the debug tools (before the engine ends).
    void releaseDebugTools();

protected:
    void onInit() override;
    void onQuit() override;
    void onUpdate(const bkf::TimeSpan& elapsed) override;
    void onRender(bkf::RenderTarget& target) override;
    void onImGuiRender() override;
    void onEvent(bkf::Event& event) override;

private:
    Engine* m_pEngine{nullptr};
    bool m_booted{false};
    std::unique_ptr<DebugTools> m_pDebugTools;
    EventHandler m_events;
};

} // namespace bk
