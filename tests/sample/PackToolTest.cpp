// brelk-pack, run as a program: what it packs reads back through the engine's readers, with the
// built-in keys or those of a key file; damaged keys and bad calls fail without writing a pack.

#if __has_include("scripting/BnutTable.h") && defined(BRELK_PACK_TOOL)

#include "FileText.h"
#include "ScopedWorkingDirectory.h"

#include "scripting/BnutTable.h"
#include "services/KeyFile.h"

#include <bkf/QZPack.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using brelk::testing::writeFileText;

/// Runs brelk-pack with the arguments; the exit status, standard error in `errors`.
int pack(const std::string& arguments, std::string* errors = nullptr)
{
    // Runs through the shell in the scoped working directory; standard output and standard error
    // go to out.txt and err.txt there, which each call overwrites.
    const int status = std::system((std::string(BRELK_PACK_TOOL) + " " + arguments + " >out.txt 2>err.txt").c_str());
    if (errors != nullptr)
    {
        std::ifstream in("err.txt");
        std::ostringstream s;
        s << in.rdbuf();
        *errors = s.str();
    }
    // The tool's exit code when it exited normally, and -1 when a signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string unscrambled(const std::vector<char>& entry, const bk::BnutTable& table)
{
    // Drops the one zero byte the reader appends, then applies the table over the whole remaining
    // text.
    std::string text(entry.begin(), entry.end() - 1); // the reader adds one zero byte
    table.apply(text.data(), text.size(), text.size());
    return text;
}

const std::string Script = "function start(newGame) { print(\"hello\") }\n";

TEST(PackTool, PacksWithTheBuiltInKeys)
{
    brelk::testing::ScopedWorkingDirectory folder;
    writeFileText("src/Boot.nut", Script);
    writeFileText("src/Hall.klemp.jdict", "sheet: \"HallSheet\"\nheight: 128\n");
    // Eight bytes; the pack reader returns them with its added zero byte, hence the 9 checked
    // below.
    writeFileText("src/art/Picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(pack("Game.qzpack src"), 0);

    bkf::QZPack archive("Game.qzpack");
    EXPECT_EQ(archive.getEntries().size(), 3u);
    EXPECT_EQ(unscrambled(archive.readEntry("Boot.bnut"), bk::BnutTable()), Script);
    EXPECT_EQ(archive.readHashEntry("Hall.klemp")["sheet"].getString(), "HallSheet");
    EXPECT_EQ(archive.readEntry("Picture.png").size(), 9u);
}

TEST(PackTool, PacksWithTheKeysOfAKeyFile)
{
    brelk::testing::ScopedWorkingDirectory folder;
    writeFileText("src/Boot.nut", Script);
    std::string table;
    for (int i = 0; i < 4096; ++i)
    {
        char hex[3];
        // 4096 table bytes written as 8192 hex digits: i = 0 gives 0b, i = 1 gives 30 and i = 2
        // gives 55.
        std::snprintf(hex, sizeof hex, "%02x", (i * 37 + 11) & 0xFF);
        table += hex;
    }
    writeFileText("keys/QZPackKey.json", "{\"table\": \"00112233445566778899aabbccddeeff\", \"chainMask\": 17, \"step\": 3, "
                                     "\"step2\": 5, \"pairMask\": 99, \"bnutTable\": \"" + table + "\"}");
    ASSERT_EQ(pack("--key keys/QZPackKey.json Game.qzpack src"), 0);

    const bk::KeyFile keys("keys");
    // The archive opens only with the key file's pack key, and the script unscrambles with the key
    // file's table but not with the built-in one.
    bkf::QZPack archive("Game.qzpack", keys.readPackKey());
    ASSERT_TRUE(archive.contains("Boot.bnut"));
    EXPECT_EQ(unscrambled(archive.readEntry("Boot.bnut"), bk::BnutTable::fromKeyFile("keys")), Script);
    // not with the built-in keys
    EXPECT_NE(unscrambled(archive.readEntry("Boot.bnut"), bk::BnutTable()), Script);
}

TEST(PackTool, BadKeysAndBadCallsWriteNothing)
{
    brelk::testing::ScopedWorkingDirectory folder;
    writeFileText("src/Boot.nut", Script);
    writeFileText("bad/QZPackKey.json", "{\"step\": 300, \"table\": \"secretsecretsecretsecretsecret12\"}");
    std::string errors;
    // A key file with step 300 must fail with status 1 and a message containing malformed that
    // does not echo the table's text.
    EXPECT_EQ(pack("--key bad/QZPackKey.json Game.qzpack src", &errors), 1);
    EXPECT_NE(errors.find("malformed"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("secret"), std::string::npos) << "a key was printed: " << errors;
    EXPECT_FALSE(fs::exists("Game.qzpack"));

    // Status 1 for a missing key file or source folder, status 2 for a call without a source or
    // with an unknown option; none of them leaves Game.qzpack behind.
    EXPECT_EQ(pack("--key missing/QZPackKey.json Game.qzpack src"), 1);
    EXPECT_EQ(pack("Game.qzpack no-such-folder"), 1);
    EXPECT_EQ(pack("Game.qzpack"), 2);
    EXPECT_EQ(pack("--variant 1 Game.qzpack src"), 2);
    EXPECT_FALSE(fs::exists("Game.qzpack"));
}

} // namespace

#endif
