#pragma once

// The world's classes on the one engine test host: entities, objects, rooms and their script tables on
// the real VM, with a headless engine behind the locator.

#include <EngineTestHost.h>
#include <ScopedServices.h>

#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <services/EntityManager.h>
#include <services/Locator.h>
#include <world/ResourceManager.h>
#include <world/ScriptTable.h>

#include <gtest/gtest.h>
#include <squirrel.h>

#include <string>
#include <utility>

namespace brelk::testing {

class WorldFixture : public ::testing::Test
{
public:
    /// Options of the host; by default without the prelude's hooks.
    static EngineTestOptions hostOptions()
    {
        EngineTestOptions options;
        options.prelude = false;
        return options;
    }

protected:
    explicit WorldFixture(EngineTestOptions options = hostOptions()) : host(std::move(options)) {}

    static HSQUIRRELVM vm() { return bk::ScriptEngine::m_vm; }

    /// Compiles and runs code with the root table as `this`; false on an error.
    bool run(const std::string& code) { return host.run(code); }

    /// The value of an expression as the VM prints it ("<error>" when it fails).
    std::string eval(const std::string& expression) { return host.eval(expression); }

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

    EngineTestHost host;
    ScopedServices& services{host.services()};
    bk::EntityManager* entities{bk::Locator<bk::EntityManager>::get()};
    bk::ResourceManager* resources{bk::Locator<bk::ResourceManager>::get()};
};

} // namespace brelk::testing
