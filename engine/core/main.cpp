// The program: runs the application and, however it ends, releases everything in order.

#include "core/BrelkApplication.h"
#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "services/Locator.h"
#include "services/Logger.h"

#include <exception>
#include <memory>

int main()
{
    int status = 0;
    std::unique_ptr<bk::BrelkApplication> application;
    try
    {
        application = std::make_unique<bk::BrelkApplication>();
        application->run();
    }
    catch (const std::exception& e)
    {
        bk::logError("{}", e.what());
        bk::BrelkApplication::showErrorBox("Critical Error!", e.what());
        status = 1;
    }
    catch (...)
    {
        bk::logError("Sorry, an error occurred");
        status = 2;
    }

    // The engine ends before the script engine (its callbacks and threads hold references into the VM),
    // the services after both, and the window and the audio system last.
    if (application != nullptr)
        application->releaseDebugTools();
    bk::Locator<bk::Engine>::reset();
    bk::Locator<bk::ScriptEngine>::reset();
    bk::Services::release();
    application.reset();
    return status;
}
