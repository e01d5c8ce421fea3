// The program started in folders that hold something wrong: no packs, damaged packs, a broken key file,
// damaged preferences, private preferences or savegames. Each run ends by itself or as a window manager
// ends it, with a clear message in the log (and a box for what stops it), and leaves the folder's files
// as they were.
#include "SampleProgram.h"

#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

/// The bytes of a file cut to a share of its length.
void truncate(const fs::path& file, double share)
{
    const std::string bytes = readFile(file);
    writeFile(file, bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * share)));
}

/// Bytes that are no pack, no dictionary and no JSON.
std::string garbage(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Folder
{
    const char* what;
    std::function<void(const fs::path&)> make;
    int status;
    /// Lines of the log, in this order.
    std::vector<std::string> log;
    /// Part of the one error box shown; none shown when empty.
    std::string box;
    /// What the player does meanwhile (nothing by default).
    std::function<bool(std::int64_t)> player{};
};

/// Clicks the start screen's "Load Game" once the menu is up, which lists the savegames.
bool openTheLoadPage(std::int64_t reading)
{
    if (reading == 300)
        PushedMouse::moveTo(640, 175);
    if (reading == 304)
        PushedMouse::button(true);
    if (reading == 310)
        PushedMouse::button(false);
    return true;
}

TEST(SampleBadInput, EveryDamagedFolderGivesAClearMessageAndLeavesItsFilesAlone)
{
    const Folder folders[] = {
        {"no packs", [](const fs::path&) {}, 1, {"No qzpack files detected."}, "No qzpack files detected."},
        {"both packs cut short",
         [](const fs::path& f) {
             copySamplePacks(f);
             truncate(f / "SampleGame.qzpack", 0.001);
             truncate(f / "SampleGame.qzpack2", 0.001);
         },
         1, {"Skipping pack", "Skipping pack", "No qzpack files detected."}, "No qzpack files detected."},
        {"the script pack replaced by garbage",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "SampleGame.qzpack", garbage(4096));
         },
         1, {"Skipping pack", "execute boot script", "File 'Defines.bnut' not found in qzpack files."},
         "File 'Defines.bnut' not found in qzpack files."},
        {"the picture pack cut in half",
         [](const fs::path& f) {
             copySamplePacks(f);
             truncate(f / "SampleGame.qzpack2", 0.5);
         },
         0, {"Skipping pack", "Start game", "execute boot script"}, ""},
        {"a pack that is a folder",
         [](const fs::path& f) {
             copySamplePacks(f);
             fs::create_directory(f / "Extra.qzpack");
         },
         0, {"Start game", "execute boot script"}, ""},
        {"a folder named like the development boot script",
         [](const fs::path& f) {
             copySamplePacks(f);
             fs::create_directory(f / "brelk.nut");
         },
         0, {"Start game", "execute boot script"}, ""},
        {"a key file of garbage",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "QZPackKey.json", garbage(256));
         },
         0, {"Start game", "execute boot script"}, ""},
        {"a key file with a malformed member",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "QZPackKey.json", "{ \"savegameKey\": \"not hex\" }");
         },
         0, {"the member \"savegameKey\" is malformed; its built-in key is used", "Start game"}, ""},
        {"preferences of garbage",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "Prefs.json", garbage(256));
         },
         0, {"Start game", "execute boot script"}, ""},
        {"preferences naming a language that is no name",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "Prefs.json", "{\n\"language\": \"../en\"\n}\n");
         },
         0, {"Language '../en' is not a valid language name: using 'en'", "execute boot script"}, ""},
        {"damaged private preferences",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "save.dat", garbage(100));
         },
         0, {"Private preferences", "Start game"}, ""},
        {"damaged savegames",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "Savegame1.save", garbage(500016));
             writeFile(f / "Savegame2.save", "short");
             writeFile(f / "Savegame2.png", "no picture");
         },
         0, {"Start game", "execute boot script", "Invalid savegame", "Savegame1.save", "Invalid savegame", "Savegame2.save"},
         "", &openTheLoadPage},
        {"a savegame picture that is a folder",
         [](const fs::path& f) {
             copySamplePacks(f);
             writeFile(f / "Savegame3.save", "short");
             fs::create_directory(f / "Savegame3.png");
         },
         0, {"Start game", "execute boot script", "Savegame thumbnail", "Savegame3.png is not a file"}, "", &openTheLoadPage},
    };

    for (const Folder& folder : folders)
    {
        SCOPED_TRACE(folder.what);
        ScopedWorkingDirectory directory;
        folder.make(directory.path());
        // every file but the log and the private preferences (written at every quit) must stay as it was
        std::map<fs::path, std::string> before;
        for (const auto& entry : fs::directory_iterator(directory.path()))
        {
            if (entry.is_regular_file() && entry.path().filename() != "save.dat")
                before[entry.path()] = readFile(entry.path());
        }

        // long enough for the load page opened at reading 300 to list the savegames
        const ProgramRun run = runProgram(400, folder.player);
        EXPECT_EQ(run.status, folder.status);
        if (folder.box.empty())
        {
            EXPECT_TRUE(run.boxes.empty()) << run.boxes.front();
        }
        else
        {
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_NE(run.boxes.front().find(folder.box), std::string::npos) << run.boxes.front();
        }
        const std::string log = readFile(directory.path() / "log.txt");
        std::size_t at = 0;
        for (const std::string& line : folder.log)
        {
            const std::size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
            at = found == std::string::npos ? at : found;
        }
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(readFile(path), bytes) << path;
        for (const auto& entry : fs::directory_iterator(directory.path()))
        {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a file left half-written: " << name;
        }
    }
}

} // namespace
} // namespace brelk::testing::sample
