#pragma once

// The world's classes over the services and the script engine (no engine) in a fresh working
// directory: entities, objects, rooms and their script tables on the real VM.

#include <ScopedServices.h>
#include <ScopedWorkingDirectory.h>

#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <services/EngineSettings.h>
#include <services/EntityManager.h>
#include <world/ResourceManager.h>
#include <world/ScriptTable.h>

#include <gtest/gtest.h>
#include <squirrel.h>

#include <memory>
#include <string>

namespace brelk::testing {

class WorldFixture : public ::testing::Test
{
protected:
    WorldFixture()
    {
        entities = &services.install<bk::EntityManager>();
        services.install<bk::EngineSettings>();
        resources = &services.install<bk::ResourceManager>();
        scripts = std::make_unique<bk::ScriptEngine>();
    }

    ~WorldFixture() override { scripts.reset(); }

    static HSQUIRRELVM vm() { return bk::ScriptEngine::m_vm; }

    /// Compiles and runs code with the root table as `this`; false on an error.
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

    /// Makes a table reachable from scripts under a root-table name.
    static void setGlobal(const std::string& name, const HSQOBJECT& table)
    {
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        HSQOBJECT root;
        sq_getstackobj(vm(), -1, &root);
        bk::ScriptTable::setObject(root, name.c_str(), table);
    }

    /// The value of a root-table slot (not referenced).
    static HSQOBJECT global(const std::string& name)
    {
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        HSQOBJECT root;
        sq_getstackobj(vm(), -1, &root);
        return bk::ScriptTable::getRaw(root, name.c_str());
    }

    ScopedWorkingDirectory folder;
    ScopedServices services;
    bk::EntityManager* entities{};
    bk::ResourceManager* resources{};
    std::unique_ptr<bk::ScriptEngine> scripts;
};

} // namespace brelk::testing
