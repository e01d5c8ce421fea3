#pragma once

// The one engine test host: the services (started by `bk::Services::init`) on a fresh working directory
// (which is also the data path) holding a generated data pack, the script engine, and a windowless engine
// with the default key bindings that reads a scripted mouse and a fake clock. Tests step the engine by whole updates of 17 ms and never sleep.
//
//     EngineTestHost host;                            // everything started, engine in its StartScreen state
//     bk::Room& kitchen = host.addRoom("Kitchen");    // a room with a script table ::Kitchen
//     host.run("Kitchen.enter <- function() { _log(\"Kitchen.enter\") }");
//     host.engine().setRoom(&kitchen);
//     EXPECT_EQ(host.takeCalls(), (Calls{"Kitchen.enter", "enteredRoom(Kitchen)"}));
//     host.step(3);                                   // three updates
//
// The prelude (on by default) defines the root-table hooks the engine calls ("enteredRoom", "exitedRoom",
// "actorEnter", "onActorSelected", "onLanguageChange", "start", "onCutsceneEnded", "onObjectClick",
// "onVerbClick", "preSave", "postSave", "preLoad", "postLoad", "onDialogEnded", "onChoiceClick") so that
// each appends "name(args)" to the call log that `takeCalls` returns; `_log(text)` appends any text, and
// `_name(value)` gives a table's "_key" (else its "name", else "table"), "null" or the value as text.
// Remove a hook with
// `host.run("delete ::start")` to see the engine without it.

#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <core/InputSource.h>

#include <bkf/TimeSpan.h>
#include <bkf/View.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bk {
class Actor;
class BrelkApplication;
class Engine;
class Object;
class Room;
class ScriptEngine;
class ThreadBase;
} // namespace bk

namespace brelk::testing {

/// The mouse, the debug UI's wish for text input and the target size, as the test sets them. A button is
/// held while its flag is set or the button events fed to the engine (`EventFeeder`) leave it held; the
/// engine takes its snapshot at every update (a test that updates a control directly takes it itself).
class ScriptedInputSource final : public bk::InputSource
{
public:
    /// In window pixels, y downward.
    glm::ivec2 mousePosition{0, 0};
    bool leftButton{false};
    bool middleButton{false};
    bool rightButton{false};
    bool debugUiWantsText{false};
    glm::ivec2 targetSize{1280, 720};
    bkf::View targetView{bkf::Rect<float>({0.0f, 0.0f}, {1280.0f, 720.0f})};

    [[nodiscard]] glm::ivec2 getMousePosition() const override { return mousePosition; }
    [[nodiscard]] bool isMouseButtonPressed(bkf::Mouse::Button button) const override;
    [[nodiscard]] bool wantsTextInput() const override { return debugUiWantsText; }
    [[nodiscard]] glm::ivec2 getTargetSize() const override { return targetSize; }
    [[nodiscard]] bkf::View getTargetView() const override { return targetView; }
};

/// A clock that moves only when the test advances it; every `bkf::StopWatch` reads it while it lives.
class FakeClock
{
public:
    FakeClock();
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advance(const bkf::TimeSpan& elapsed) { *m_now += elapsed; }
    [[nodiscard]] bkf::TimeSpan now() const { return *m_now; }

private:
    std::shared_ptr<bkf::TimeSpan> m_now;
};

struct EngineTestOptions
{
    /// Further entries (name, bytes) of the generated data pack "Test.qzpack". The interface's sheets and
    /// fonts (`InterfaceSheets`) are always there, unless an entry here has the same name.
    std::vector<std::pair<std::string, std::string>> packEntries;
    /// Texts (id, UTF-8 text) of the English text table "MarrowfenText_en.tsv" (always in the pack, with
    /// the interface's texts of `InterfaceSheets` unless an id is given here).
    std::vector<std::pair<int, std::string>> texts;
    /// Written to "Prefs.json" before the services start (empty: no file).
    std::string preferences;
    /// Runs the prelude that logs the engine's hook calls.
    bool prelude{true};
    /// Pack files copied into the data path in place of the generated "Test.qzpack" (whose entries, texts
    /// and interface sheets above are then left out): a whole game's data.
    std::vector<std::filesystem::path> packs;
    /// Loose files (name, text) written into the data path, such as the boot scripts.
    std::vector<std::pair<std::string, std::string>> files;
    /// Lays out the data path only: the test runs the real program on it (`EngineTestHost::runProgram`),
    /// which starts the services and the engine itself.
    bool program{false};
};

class EngineTestHost
{
public:
    using Calls = std::vector<std::string>;

    /// How a run of the real program ended.
    struct ProgramRun
    {
        int status{-1};
        /// The error boxes it showed: "title: message".
        std::vector<std::string> boxes;
        /// The program went on long after the quit event, until the host asked it to quit itself.
        bool quitIgnored{false};
    };

    /// One update step: 17 ms.
    static constexpr bkf::TimeSpan Step{170000};

    explicit EngineTestHost(EngineTestOptions options = {});
    ~EngineTestHost();
    EngineTestHost(const EngineTestHost&) = delete;
    EngineTestHost& operator=(const EngineTestHost&) = delete;

    /// The engine (in a program host: the running program's, while `runProgram`'s driver runs).
    [[nodiscard]] bk::Engine& engine() { return *m_pEngine; }
    /// The running program of a program host (null outside `runProgram`).
    [[nodiscard]] bk::BrelkApplication* application() { return m_pApplication; }
    /// The scripted mouse (not in a program host: the program reads the pushed one).
    [[nodiscard]] ScriptedInputSource& input() { return *m_pInput; }
    [[nodiscard]] FakeClock& clock() { return m_clock; }
    [[nodiscard]] ScopedServices& services() { return m_services; }
    /// The working directory and data path.
    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder.path(); }

    /// Runs whole engine updates of 17 ms, advancing the clock with each.
    void step(int updates = 1);

    /// Runs the real program (`bk::BrelkApplication`, its window on the display) on the data path of a
    /// host made with `EngineTestOptions::program`, with the player's input pushed through SDL's event
    /// queue (`PushedInput`) and the clock moving 17 ms at each reading. `driver` is called at every reading
    /// once the engine exists (the prelude has run on it by then): events it pushes all arrive before the
    /// next update. Meanwhile `engine`, `run`, `eval` and `takeCalls` reach the program's engine. Once
    /// `driver` returns false, or after `limit` readings, SDL's quit event ends the run as a window
    /// manager's close would (a program still running long after it is asked to quit by itself).
    ProgramRun runProgram(const std::function<bool()>& driver, int limit = 3000);

    /// Compiles and runs script code on the main VM with the root table as `this`; false on an error.
    bool run(const std::string& code);
    /// The value of an expression as the VM turns it into text ("<error>" when it fails).
    std::string eval(const std::string& expression);
    /// The calls logged since the last take, then forgotten.
    Calls takeCalls();

    /// A room whose script table is the new root-table global `name` (with "_key" = name); its room size
    /// and screen height are given (a screen height of 0 shows the room size). The engine owns it.
    bk::Room& addRoom(const std::string& name, glm::ivec2 roomSize = {1280, 720}, int screenHeight = 0);
    /// An actor whose script table is the new root-table global `name` (with "_key" = name); the engine
    /// owns it.
    bk::Actor& addActor(const std::string& name);
    /// An object of the room whose script table is the new root-table global `name` (with "_key" = name
    /// and the object's "_id"); the room owns it.
    bk::Object& addObject(bk::Room& room, const std::string& name);

    /// A script thread record owned by the engine that runs the code (a function body) on a coroutine of
    /// the main VM until its first `suspend()` or its end; the engine resumes or stops it like any thread.
    bk::ThreadBase& addThread(const std::string& body, bool global = false);

    /// The root-table global of that name, which must be a table (no reference taken: the root table keeps
    /// it alive).
    static HSQOBJECT globalTable(const std::string& name);

    /// What the logger wrote so far.
    [[nodiscard]] std::string logText() const { return m_services.logText(); }
    /// Whether the log holds a line of that level ending in that message.
    [[nodiscard]] bool logHas(const std::string& level, const std::string& message) const;
    /// Every text the script engine reported as an error, joined.
    [[nodiscard]] std::string scriptErrors() const;

private:
    void writeData(const EngineTestOptions& options);

    ScopedWorkingDirectory m_folder;
    FakeClock m_clock;
    ScopedServices m_services;
    std::vector<std::string> m_scriptErrors;
    bk::Engine* m_pEngine{nullptr};
    bk::BrelkApplication* m_pApplication{nullptr};
    ScriptedInputSource* m_pInput{nullptr};
    bool m_prelude{true};
};

} // namespace brelk::testing
