/*
 * Runs the game program. runProgram builds the application, lets a caller prepare it, runs it,
 * turns exceptions into an exit status and tears everything down in a fixed order. onInit opens
 * the window, starts the services and loads achievements from the private preferences file when it
 * exists. It then creates the script engine, engine and debug tools, which reach each other
 * through the Locator. The engine boots on the first onUpdate, update and render times go to
 * DebugFeatures, and onQuit saves achievements back to the same file.
 */
#include "core/BrelkApplication.h"

#include "core/DebugFeatures.h"
#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "services/AchievementManager.h"
#include "services/CommandManager.h"
#include "services/EngineSettings.h"
#include "services/InputMappings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "tools/DebugTools.h"

#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/StopWatch.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace bk {

namespace {

// A function-local static that lives across calls; it stays empty until setMessageBox installs
// one.
BrelkApplication::MessageBox& installedMessageBox()
{
    static BrelkApplication::MessageBox messageBox;
    return messageBox;
}

/// The private preferences file in the data path.
std::filesystem::path privatePreferencesPath()
{
    return Locator<EngineSettings>::get()->getPath() / "save.dat";
}

} // namespace

BrelkApplication::BrelkApplication() = default;

int BrelkApplication::runProgram(const std::function<void(BrelkApplication&)>& prepare)
{
    // A console whose reader has gone (output piped into a reader that stopped) makes writes to it
    // fail; it must not end the game, and the log file with it.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    std::unique_ptr<BrelkApplication> application;
    try
    {
        // Built inside the try, so a throwing constructor is reported like any error during the
        // run.
        application = std::make_unique<BrelkApplication>();
        if (prepare)
            prepare(*application);
        application->run();
    }
    catch (const std::exception& e)
    {
        logError("{}", e.what());
        // The log gets the message first; showErrorBox then writes it to stderr and shows a box.
        showErrorBox("Critical Error!", e.what());
        status = 1;
    }
    catch (...)
    {
        logError("Sorry, an error occurred");
        std::fputs("Sorry, an error occurred\n", stderr);
        status = 2;
    }

    // The engine ends before the script engine (its callbacks and threads hold references into the VM),
    // the services after both, and the window and the audio system last.
    if (application != nullptr)
        application->releaseDebugTools();
    // The debug tools were built on a reference to the engine, which is why they are released just
    // before the engine's locator is reset.
    Locator<Engine>::reset();
    Locator<ScriptEngine>::reset();
    Services::release();
    application.reset();
    return status;
}

BrelkApplication::~BrelkApplication()
{
    releaseDebugTools();
}

void BrelkApplication::setMessageBox(MessageBox messageBox)
{
    installedMessageBox() = std::move(messageBox);
}

void BrelkApplication::showErrorBox(const std::string& title, const std::string& message)
{
    // the console hears it too: there may be no box, and no log to read
    std::fprintf(stderr, "%s %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    // An installed box replaces both the environment check and the platform box.
    if (const MessageBox& messageBox = installedMessageBox())
    {
        messageBox(title, message);
        return;
    }
    // Only the presence of the variable is tested, not its value.
    if (std::getenv("BRELK_NO_MESSAGE_BOX") != nullptr)
        return;
    showMessageBox(title, message, bkf::MessageBoxType::Warning, nullptr);
}

void BrelkApplication::releaseDebugTools()
{
    m_pDebugTools.reset();
}

void BrelkApplication::onInit()
{
    getWindow().init(bkf::WindowConfig{"Brelk", {1280, 720}, true, false, true});
    Services::init();

    const std::filesystem::path savePath = privatePreferencesPath();
    std::error_code error;
    // The error_code overload keeps an unreadable path from throwing; such a path counts as
    // absent, and nothing is loaded.
    if (std::filesystem::exists(savePath, error))
        Locator<AchievementManager>::get()->load(savePath);
    // Throwing here ends in runProgram's handler with status 1.
    if (Locator<EngineSettings>::get()->getPacks().empty())
        throw std::logic_error("No qzpack files detected.");

    // The script engine is located before the engine exists and is given the engine once it does.
    Locator<ScriptEngine>::set(std::make_shared<ScriptEngine>());
    Locator<Engine>::set(std::make_shared<Engine>());
    // A raw pointer: the Locator keeps ownership, and runProgram resets it only after the run
    // ends.
    m_pEngine = Locator<Engine>::get();
    m_pEngine->setApplication(this);
    Locator<ScriptEngine>::get()->setEngine(*m_pEngine);
    m_pDebugTools = std::make_unique<DebugTools>(*m_pEngine);
    // The lambda captures this; the null check covers the time after releaseDebugTools.
    Locator<CommandManager>::get()->registerCommand("ToggleDebug", [this] {
        if (m_pDebugTools != nullptr)
            m_pDebugTools->visible = !m_pDebugTools->visible;
    });
    InputMappings::registerMappings();
    logInfo("Start game");
}

void BrelkApplication::onQuit()
{
    // Saves only while both services are still located.
    if (auto* pAchievements = Locator<AchievementManager>::get(); pAchievements != nullptr &&
                                                                   Locator<EngineSettings>::get() != nullptr)
        pAchievements->save(privatePreferencesPath());
    bkf::Application::onQuit();
}

void BrelkApplication::onUpdate(const bkf::TimeSpan& elapsed)
{
    if (m_pEngine == nullptr)
        return;
    // The engine runs once, before its first update step.
    if (!m_booted)
    {
        m_pEngine->run();
        m_booted = true;
    }
    const bkf::StopWatch watch;
    m_pEngine->update(elapsed);
    DebugFeatures::_updateTime = watch.getElapsedTime();
}

void BrelkApplication::onRender(bkf::RenderTarget& target)
{
    // The time covers the clear, the engine's draw and the base class's render.
    const bkf::StopWatch watch;
    target.clear(bkf::Colors::Black);
    if (m_pEngine != nullptr)
        m_pEngine->draw(target, false);
    bkf::Application::onRender(target);
    DebugFeatures::_renderTime = watch.getElapsedTime();
}

void BrelkApplication::onImGuiRender()
{
    if (m_pDebugTools != nullptr)
        m_pDebugTools->render();
}

void BrelkApplication::onEvent(bkf::Event& event)
{
    // Events are dropped until onInit has created the engine.
    if (m_pEngine != nullptr)
        m_events.onEvent(event, *m_pEngine, &getRenderTarget());
}

} // namespace bk
