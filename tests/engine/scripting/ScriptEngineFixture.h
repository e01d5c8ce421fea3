#pragma once

// The script engine on its own, over the logger and the data settings in a fresh working directory:
// enough for the VM set-up, the value bridge, calls by name and script files. Everything with the
// engine runs on the engine test host.

#include <ScopedServices.h>
#include <ScopedWorkingDirectory.h>

#include <scripting/ScriptEngine.h>
#include <services/EngineSettings.h>
#include <services/EntityManager.h>

#include <gtest/gtest.h>
#include <squirrel.h>

#include <memory>
#include <string>
#include <vector>

namespace brelk::testing {

class ScriptEngineFixture : public ::testing::Test
{
protected:
    ScriptEngineFixture()
    {
        services.install<bk::EntityManager>();
        services.install<bk::EngineSettings>();
        scripts = std::make_unique<bk::ScriptEngine>();
        bk::ScriptEngine::m_printCallbacks.emplace_back(
            [this](HSQUIRRELVM, const char* text) { printed.emplace_back(text); });
        bk::ScriptEngine::m_errorCallbacks.emplace_back(
            [this](HSQUIRRELVM, const char* text) { errors.emplace_back(text); });
    }

    ~ScriptEngineFixture() override
    {
        scripts.reset();
        // the listener lists outlive every script engine; these listeners die with the test
        bk::ScriptEngine::m_printCallbacks.clear();
        bk::ScriptEngine::m_errorCallbacks.clear();
    }

public:
    static HSQUIRRELVM vm() { return bk::ScriptEngine::m_vm; }

    /// Compiles and runs code with the root table as `this`; false on a compile or runtime error.
    /// The stack top is as before.
    static bool run(const std::string& code)
    {
        bk::ScriptStackGuard guard(vm());
        if (SQ_FAILED(sq_compilebuffer(vm(), code.c_str(), static_cast<SQInteger>(code.size()), "test", SQTrue)))
            return false;
        sq_pushroottable(vm());
        return SQ_SUCCEEDED(sq_call(vm(), 1, SQFalse, SQTrue));
    }

    /// The value of an expression as the VM prints it ("<error>" when it fails).
    static std::string eval(const std::string& expression)
    {
        bk::ScriptStackGuard guard(vm());
        const std::string code = "return (" + expression + ")";
        if (SQ_FAILED(sq_compilebuffer(vm(), code.c_str(), static_cast<SQInteger>(code.size()), "eval", SQTrue)))
            return "<error>";
        sq_pushroottable(vm());
        if (SQ_FAILED(sq_call(vm(), 1, SQTrue, SQTrue)) || SQ_FAILED(sq_tostring(vm(), -1)))
            return "<error>";
        const SQChar* text = nullptr;
        sq_getstring(vm(), -1, &text);
        return text ? text : "";
    }

protected:
    /// Every printed text joined.
    std::string printedText() const
    {
        std::string all;
        for (const auto& text : printed)
            all += text;
        return all;
    }

    std::string errorText() const
    {
        std::string all;
        for (const auto& text : errors)
            all += text;
        return all;
    }

    /// Whether the log holds a line of that level ending in that message.
    bool logHas(const std::string& level, const std::string& message) const
    {
        return services.logText().find("[" + level + "] " + message + "\n") != std::string::npos;
    }

    ScopedWorkingDirectory folder;
    ScopedServices services;
    std::unique_ptr<bk::ScriptEngine> scripts;
    std::vector<std::string> printed;
    std::vector<std::string> errors;
};

} // namespace brelk::testing
