/*
 * Tests how ScriptEngine finds and runs script files. executeScript runs a plain file from the
 * working directory. executeNutScript tries a loose file first and otherwise a scrambled .bnut
 * entry in the mounted packs. The fixture writes loose files with PackWriter, scrambles scripts
 * into Data.qzpack with a BnutWriter and mounts the pack through EngineSettings, so each test sets
 * up its files before calling the engine. The tests cover lookup order, unscrambling at several
 * sizes, error logging, the not-found exception and a table read from the key file.
 */
#include "ScriptEngineFixture.h"

#include <BnutWriter.h>
#include <PackWriter.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace brelk::testing {
namespace {

using bk::ScriptEngine;

class ScriptFilesTest : public ScriptEngineFixture
{
protected:
    static void writeText(const std::string& name, const std::string& text) { PackWriter::writeFile(name, text); }

    /// Writes "Data.qzpack" with the given scripts scrambled, and mounts it.
    void mountPack(const std::vector<std::pair<std::string, std::string>>& sources,
                   const BnutWriter& writer = BnutWriter())
    {
        // Each source goes through the writer, which scrambles it with the writer's table.
        // loadPacks must run after write so that the new pack is the one mounted.
        PackWriter pack;
        for (const auto& [name, text] : sources)
            writer.addTo(pack, name, text);
        pack.write("Data.qzpack");
        bk::Locator<bk::EngineSettings>::get()->loadPacks();
    }

    /// A script of exactly `size` bytes that sets ::result to `value`.
    static std::string scriptOfSize(std::size_t size, const std::string& value)
    {
        // Worked: for value "packed" this first line is 21 bytes, and the comment line adds "//",
        // the p's and "\n". For size 300, that means 300 - 21 - 3 = 276 p's. size must be at least
        // the first line's length plus 3.
        std::string text = "::result <- \"" + value + "\"\n";
        text += "//" + std::string(size - text.size() - 3, 'p') + "\n";
        EXPECT_EQ(text.size(), size);
        return text;
    }
};

TEST_F(ScriptFilesTest, ExecuteScriptRunsAFileAndReportsAFailingOne)
{
    // The boot file runs with the root table as this.
    writeText("brelk.nut", "::booted <- this == getroottable()\n");
    ScriptEngine::executeScript("brelk.nut");
    EXPECT_EQ(eval("::booted"), "true");

    writeText("broken.nut", "function f() { throw \"boot broke\" }\nf()\n");
    // Taken after the successful run. Neither the failing file nor the missing one throws; both
    // are logged and must leave the stack height as it was.
    const SQInteger top = sq_gettop(vm());
    ScriptEngine::executeScript("broken.nut");
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_TRUE(logHas("error", "failed to execute broken.nut"));
    EXPECT_NE(errorText().find("An error occured in the script: boot broke"), std::string::npos);

    ScriptEngine::executeScript("missing.nut");
    EXPECT_TRUE(logHas("error", "failed to execute missing.nut"));
    EXPECT_EQ(sq_gettop(vm()), top);
}

TEST_F(ScriptFilesTest, ALooseScriptCompilesEveryByte)
{
    // no final line break: the last digit must count
    writeText("Defines.nut", "::answer <- 12");
    ScriptEngine::executeNutScript("Defines.nut");
    EXPECT_EQ(eval("::answer"), "12");
    EXPECT_TRUE(logHas("trace", "Load local file file Defines.nut"));
}

TEST_F(ScriptFilesTest, APackedScriptIsUnscrambledFromItsLengthAndCompiledWhole)
{
    // 300 bytes: the table index starts at 44
    mountPack({{"Boot.nut", scriptOfSize(300, "packed")}, {"Plain", "::plain <- 1"}});
    // Runs from the pack's entry, because no loose Boot.nut exists.
    ScriptEngine::executeNutScript("Boot.nut");
    EXPECT_EQ(eval("::result"), "packed");
    // a name without ".nut" is looked up unchanged, and unscrambled all the same
    ScriptEngine::executeNutScript("Plain");
    EXPECT_EQ(eval("::plain"), "1");
    EXPECT_TRUE(errors.empty()) << errorText();
}

TEST_F(ScriptFilesTest, EveryNutInTheNameBecomesBnut)
{
    mountPack({{"a.nut.nut", "::twice <- true\n"}});
    ScriptEngine::executeNutScript("a.nut.nut");
    EXPECT_EQ(eval("::twice"), "true");
}

TEST_F(ScriptFilesTest, ALooseScrambledScriptDecodesLikeAPackedOne)
{
    // Sizes on both sides of 256 and one well above it. Asking for Loose.nut finds the loose
    // Loose.bnut, and each size sets its own value so that a result left from the previous round
    // cannot pass.
    for (std::size_t size : {255u, 256u, 300u, 5000u})
    {
        const std::string value = "loose" + std::to_string(size);
        BnutWriter().writeFile("Loose.bnut", scriptOfSize(size, value));
        ScriptEngine::executeNutScript("Loose.nut");
        EXPECT_EQ(eval("::result"), value);
    }
    EXPECT_TRUE(errors.empty()) << errorText();
}

TEST_F(ScriptFilesTest, ALooseScriptOverridesThePackedOne)
{
    mountPack({{"Boot.nut", "::from <- \"pack\"\n"}});
    // Both files exist under the same name, and the loose one is the one that runs.
    writeText("Boot.nut", "::from <- \"loose\"\n");
    ScriptEngine::executeNutScript("Boot.nut");
    EXPECT_EQ(eval("::from"), "loose");
}

TEST_F(ScriptFilesTest, ScriptsFoundNowhereThrowTheNotFoundError)
{
    mountPack({{"Boot.nut", "\n"}});
    try
    {
        // Unlike executeScript, a script found nowhere throws logic_error naming the .bnut name
        // instead of only logging.
        ScriptEngine::executeNutScript("Nope.nut");
        FAIL() << "no error";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "File 'Nope.bnut' not found in qzpack files.");
    }
}

TEST_F(ScriptFilesTest, CompileAndRunFailuresAreLoggedAndLeaveTheStackAlone)
{
    // A compile failure logs "Error compiling" plus the compile handler's position, and a throw
    // logs "Error calling". Neither escapes, the stack height stays the same, and the VM keeps
    // evaluating.
    mountPack({{"Bad.nut", "local x = = 1\n"}, {"Throws.nut", "throw \"thrown at boot\"\n"}});
    const SQInteger top = sq_gettop(vm());
    ScriptEngine::executeNutScript("Bad.nut");
    EXPECT_TRUE(logHas("error", "Error compiling Bad.nut"));
    EXPECT_NE(errorText().find(" Bad.nut(1,"), std::string::npos) << errorText();
    ScriptEngine::executeNutScript("Throws.nut");
    EXPECT_TRUE(logHas("error", "Error calling Throws.nut"));
    EXPECT_NE(errorText().find("thrown at boot"), std::string::npos);
    EXPECT_EQ(sq_gettop(vm()), top);
    EXPECT_EQ(eval("1 + 2"), "3");
}

TEST_F(ScriptFilesTest, AScriptScrambledWithAnotherTableIsGarbageThatOnlyFailsToCompile)
{
    // The writer's table from makeTable(7) decodes to text that fails to compile, so no global is
    // set and the VM keeps working.
    mountPack({{"Other.nut", "::other <- 1\n"}}, BnutWriter(BnutWriter::makeTable(7)));
    ScriptEngine::executeNutScript("Other.nut");
    EXPECT_EQ(eval("getroottable().rawin(\"other\")"), "false");
    EXPECT_EQ(eval("1"), "1");
}

TEST_F(ScriptFilesTest, TheKeyFileMayCarryTheTable)
{
    const auto table = BnutWriter::makeTable(11);
    writeText("QZPackKey.json", "{\n" + BnutWriter::keyFileMember(table) + "\n}\n");
    // The engine is rebuilt because the key file is read when a ScriptEngine is constructed, and
    // the fixture's engine was made before the file existed.
    scripts.reset();
    scripts = std::make_unique<ScriptEngine>();
    EXPECT_EQ(ScriptEngine::getBnutTable().bytes(), table);
    mountPack({{"Keyed.nut", "::keyed <- true\n"}}, BnutWriter(table));
    ScriptEngine::executeNutScript("Keyed.nut");
    EXPECT_EQ(eval("::keyed"), "true");
}

TEST_F(ScriptFilesTest, AMalformedTableInTheKeyFileIsNamedAndTheBuiltInOneUsed)
{
    // The value is not valid hex digits, so the engine rejects it.
    writeText("QZPackKey.json", "{ \"bnutTable\": \"0123zz\" }\n");
    scripts.reset();
    scripts = std::make_unique<ScriptEngine>();
    EXPECT_EQ(ScriptEngine::getBnutTable().bytes(), bk::BnutTable::standIn());
    const std::string log = services.logText();
    EXPECT_NE(log.find("bnutTable"), std::string::npos);
    // The log names the member but leaves out the rejected value.
    EXPECT_EQ(log.find("0123zz"), std::string::npos);
}

} // namespace
} // namespace brelk::testing
