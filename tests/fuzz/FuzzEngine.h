#pragma once

// One headless engine per fuzzing process, in a fresh folder that is its data path: the services, the
// script engine bound to the engine, and an actor "fuzz". `mount` replaces the packs with a new pack of
// the given entries (every input brings its own). Nothing is logged.

#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "world/Actor.h"
#include "world/ScriptTable.h"

#include "packing/PackWriter.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brelk::fuzz {

class FuzzEngine
{
public:
    static FuzzEngine& get()
    {
        static FuzzEngine engine;
        return engine;
    }

    bk::Engine& engine() { return *bk::Locator<bk::Engine>::get(); }
    bk::Actor& actor() { return *m_actor; }

    /// The pack "Fuzz.qzpack" holds exactly these entries (and an empty text table) from now on.
    void mount(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        brelk::packing::PackWriter pack;
        pack.add("MarrowfenText_en.tsv", "");
        for (const auto& [name, bytes] : entries)
            pack.add(name, bytes);
        pack.write(m_folder / "Fuzz.qzpack");
        bk::Locator<bk::EngineSettings>::set(std::make_shared<bk::EngineSettings>());
        bk::Locator<bk::EngineSettings>::get()->loadPacks();
    }

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }

    ~FuzzEngine()
    {
        bk::Locator<bk::Engine>::reset();
        bk::Locator<bk::ScriptEngine>::reset();
        bk::Services::release();
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(m_folder, error);
    }
    FuzzEngine(const FuzzEngine&) = delete;
    FuzzEngine& operator=(const FuzzEngine&) = delete;

private:
    FuzzEngine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brelk-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_folder = pattern;
        std::filesystem::current_path(m_folder);
        mount({});
        bk::Services::init();
        bk::Locator<bk::Logger>::reset();
        bk::Locator<bk::ScriptEngine>::set(std::make_shared<bk::ScriptEngine>());
        bk::Locator<bk::Engine>::set(std::make_shared<bk::Engine>());
        bk::Locator<bk::ScriptEngine>::get()->setEngine(engine());
        auto actor = std::make_unique<bk::Actor>(engine());
        HSQOBJECT table = bk::ScriptTable::newTable();
        bk::ScriptTable::setString(table, "_key", "fuzz");
        actor->setTable(table);
        bk::ScriptTable::release(table);
        m_actor = actor.get();
        engine().addActor(std::move(actor));
    }

    std::filesystem::path m_folder;
    bk::Actor* m_actor{nullptr};
};

} // namespace brelk::fuzz
