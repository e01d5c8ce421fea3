/*
 * Exercises the debug tools window set over a small fixture game, drawing frames in a headless
 * ImGui. Each test steers it through window and widget paths, then reads back what was drawn, the
 * engine's state or script values. The tests check visibility, that drawing leaves the script VM
 * stack unchanged, how stack entries are described, and the input state bits. They also cover the
 * debug switches, editing the globals tree, performance averaging and the texture size formatter.
 * The process-wide DebugFeatures flags are reset around every test so one test's switches cannot
 * leak into the next.
 */
#include <EngineTestHost.h>
#include <FileText.h>
#include <ImGuiFrame.h>
#include <ToolsGame.h>

#include <core/DebugFeatures.h>
#include <core/Engine.h>
#include <core/InputStateFlags.h>
#include <core/WalkboxesFlags.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ThreadBase.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <tools/DebugTools.h>
#include <tools/GeneralTools.h>
#include <tools/TextureTools.h>
#include <world/Actor.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {
namespace {

using Lines = std::vector<std::string>;
using Path = std::vector<ImGuiFrame::IdPart>;

/// Resets the process-wide debug switches around each test.
class DebugFeaturesReset : public ::testing::Test
{
protected:
    // Reset runs at both ends, so neither a test that sets flags nor one run before this suite
    // affects the next.
    DebugFeaturesReset() { reset(); }
    ~DebugFeaturesReset() override { reset(); }

private:
    static void reset()
    {
        bk::DebugFeatures::showCursorPosition = false;
        bk::DebugFeatures::showHoveredObject = false;
        bk::DebugFeatures::showTextBounds = false;
        bk::DebugFeatures::_updateTime = bkf::TimeSpan::Zero;
        bk::DebugFeatures::_renderTime = bkf::TimeSpan::Zero;
    }
};

/// The tools over the small fixture game, in a headless debug UI.
class DebugToolsTest : public DebugFeaturesReset
{
protected:
    // Several tests need more than one frame: ImGui applies a click or focus in one frame and
    // shows its effect in the next.
    void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            ui.frame([&] { tools.render(); });
    }

    void openEverything() { game.openEverything(ui, tools); }

    // Declared before tools, so the game exists when tools is built from its engine.
    ToolsGame game;
    ImGuiFrame ui;
    bk::DebugTools tools{game.engine()};
};

TEST_F(DebugToolsTest, HiddenToolsDrawNothingAndComeBackAsTheyWere)
{
    tools.getActorTools().open() = true;
    tools.getConsoleTools().open() = true;
    frame();
    // While tools.visible is false, windows already marked open draw nothing.
    EXPECT_TRUE(ui.drawnWindows().empty());

    tools.visible = true;
    frame();
    Lines drawn = ui.drawnWindows();
    std::sort(drawn.begin(), drawn.end());
    // The open windows come back with the Debug window itself once the tools are visible again.
    EXPECT_EQ(drawn, (Lines{"Actors", "Console", "Debug"}));

    tools.visible = false;
    frame();
    EXPECT_TRUE(ui.drawnWindows().empty());
}

TEST_F(DebugToolsTest, EveryWindowHeaderAndTreeOpenDrawsAndLeavesTheScriptStackAsItWas)
{
    // The table mixes every value kind the tree draws, an integer key and a table that contains
    // itself.
    ASSERT_TRUE(game.host().run("::g <- { count = 3, name = \"a name\", on = true, ratio = 0.5, f = function() {}, "
                                "nothing = null, list = [1], nested = { deeper = { x = 1 } } }; "
                                "::g[7] <- \"seven\"; ::g.nested.self <- ::g.nested"));
    // a display large enough to see all the windows hold
    ui.io().DisplaySize = ImVec2(4000.0f, 20000.0f);
    openEverything();
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    // The extra value on top shows that drawing neither pops below what it found nor leaves values
    // behind.
    sq_pushinteger(v, 99);
    const SQInteger top = sq_gettop(v);
    frame(3);
    EXPECT_EQ(sq_gettop(v), top);
    sq_pop(v, 1);

    Lines drawn = ui.drawnWindows();
    for (const char* window : {"Debug", "Actors", "Objects", "Sounds", "Threads", "Textures", "Console",
                               "Globals table", "Room table", "Actor table", "Actor properties", "Inventory", "General",
                               "Object Properties", "Object Animations"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), window), drawn.end()) << window;

    const std::string& text = ui.text();
    for (const char* shown : {"Is moving: no", "Input active", "Cusrsor visible", "Retro Fonts", "Walkbox #",
                              "Walkbox #0 [enabled]", "Light 2", "Rendering (ms)", "Globals = {}", "count =", "f = code()",
                              "nothing = (null)", "nested = {}", "deeper = {}", "self = {}", "7 =", "(not managed, type = ",
                              "Key: Actor0", "Head #6", "Count: 4", "state0_frame1", "state0_layer_frame0",
                              "# sounds: 1/32", "Inf.", "music", "Playing", "# threads: 3", "suspended",
                              "Total memory: "})
        EXPECT_TRUE(contains(text, shown)) << shown << "\n" << text;
}

TEST_F(DebugToolsTest, StackLinesDescribeEachValueTopFirst)
{
    game.host().run("function Named() {}");
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    const auto pushTable = [&](const char* code) {
        const std::string expression = std::string("return ") + code;
        // Each expression is compiled as "return code", called with the root table as this, and
        // the closure under its result is removed. Each call therefore adds exactly one value.
        sq_compilebuffer(v, expression.c_str(), static_cast<SQInteger>(expression.size()), "pushed", SQTrue);
        sq_pushroottable(v);
        sq_call(v, 1, SQTrue, SQTrue);
        sq_remove(v, -2);
    };
    sq_pushnull(v);
    sq_pushinteger(v, -12);
    sq_pushfloat(v, 2.5f);
    sq_pushbool(v, SQTrue);
    sq_pushstring(v, "text", -1);
    sq_newarray(v, 0);
    pushTable("{ _id = 2500 }");
    pushTable("{ _id = 8000000 }");
    pushTable("{}");
    pushTable("{ _id = 1001 }");
    pushTable("{ _id = \"3000\" }");
    pushTable("::Named");
    pushTable("::print");

    bk::GeneralTools& general = tools.getGeneralTools();
    Lines stack;
    general.getStack(stack);
    // Listing the stack must not change it, and the thirteen pushed values sit on top.
    EXPECT_EQ(sq_gettop(v), top + 13);
    ASSERT_GE(stack.size(), 13u);
    const Lines expected = {"#1: native closure", "#2: closure: Named test [1]", "#3: table", "#4: actor", "#5: table",
                            "#6: table", "#7: room", "#8: array", "#9: text", "#10: true", "#11: 2.5",
                            "#12: -12", "#13: null"};
    EXPECT_EQ(Lines(stack.begin(), stack.begin() + 13), expected);
    sq_settop(v, top);
}

TEST_F(DebugToolsTest, AClosureWithoutNameOrSourceIsDescribedWithNulls)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    const std::string code = "return function() {}";
    // The empty source name makes the description show null where a name or source would go.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "", SQTrue)));
    sq_pushroottable(v);
    sq_call(v, 1, SQTrue, SQTrue);
    Lines stack;
    tools.getGeneralTools().getStack(stack);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.front().rfind("#1: closure: null ", 0), 0u) << stack.front();
    sq_settop(v, top);
}

/// Replaces the closure on the stack's top by its copy read back from its closure stream with the line
/// information left out, as a stream made by another tool may have it (the compiler always records lines).
void dropLineInformation(HSQUIRRELVM v)
{
    std::string bytes;
    const SQWRITEFUNC write = [](SQUserPointer up, SQUserPointer data, SQInteger size) {
        static_cast<std::string*>(up)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        return size;
    };
    // The writer appends each chunk to the string and reports the whole size as written.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, write, &bytes)));
    sq_pop(v, 1);

    // the stream: a two-byte mark and a head of four tags, then the function: a tag, its source and name, a tag, its eight
    // counts, then each part after a tag: literals, parameters, outer values, locals, lines...
    constexpr std::size_t Tag = 4;
    constexpr std::size_t Integer = sizeof(SQInteger);
    std::size_t pos = 2 + 4 * Tag;
    const auto integerAt = [&](std::size_t at) {
        SQInteger n = 0;
        std::memcpy(&n, bytes.data() + at, Integer);
        return n;
    };
    const auto skipObject = [&] {
        std::uint32_t type = 0;
        std::memcpy(&type, bytes.data() + pos, Tag);
        pos += Tag;
        // Each type tag is followed by its payload: a length-prefixed string, an integer-sized
        // value, or a float. Other tags carry nothing.
        if (type == static_cast<std::uint32_t>(OT_STRING))
            pos += Integer + static_cast<std::size_t>(integerAt(pos));
        else if (type == static_cast<std::uint32_t>(OT_INTEGER) || type == static_cast<std::uint32_t>(OT_BOOL))
            pos += Integer;
        else if (type == static_cast<std::uint32_t>(OT_FLOAT))
            pos += sizeof(SQFloat);
    };
    pos += Tag;
    skipObject();
    skipObject();
    pos += Tag;
    const std::size_t counts = pos;
    const SQInteger literals = integerAt(counts);
    const SQInteger parameters = integerAt(counts + Integer);
    const SQInteger outers = integerAt(counts + 2 * Integer);
    const SQInteger locals = integerAt(counts + 3 * Integer);
    const SQInteger lines = integerAt(counts + 4 * Integer);
    // The compiler records lines, so there must be line entries to strip.
    ASSERT_GT(lines, 0);
    pos += 8 * Integer + Tag;
    for (SQInteger i = 0; i < literals; ++i)
        skipObject();
    pos += Tag;
    for (SQInteger i = 0; i < parameters; ++i)
        skipObject();
    pos += Tag;
    for (SQInteger i = 0; i < outers; ++i)
    {
        // Each outer value has a kind integer, then its two objects.
        pos += Integer;
        skipObject();
        skipObject();
    }
    pos += Tag;
    for (SQInteger i = 0; i < locals; ++i)
    {
        skipObject();
        // Each local has a name, then three integers.
        pos += 3 * Integer;
    }
    pos += Tag;
    // Each line entry takes two integers. After erasing them, the line count in the header is set
    // to zero to match.
    bytes.erase(pos, static_cast<std::size_t>(lines) * 2 * Integer);
    const SQInteger none = 0;
    std::memcpy(bytes.data() + counts + 4 * Integer, &none, Integer);

    std::size_t read = 0;
    std::pair<const std::string*, std::size_t*> source{&bytes, &read};
    const SQREADFUNC readBytes = [](SQUserPointer up, SQUserPointer data, SQInteger size) -> SQInteger {
        auto& [pBytes, pRead] = *static_cast<std::pair<const std::string*, std::size_t*>*>(up);
        const std::size_t n = std::min(static_cast<std::size_t>(size), pBytes->size() - *pRead);
        std::memcpy(data, pBytes->data() + *pRead, n);
        *pRead += n;
        // Reaching the end of the bytes returns -1, which the reader treats as failure instead of
        // a short read.
        return n == 0 ? -1 : static_cast<SQInteger>(n);
    };
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, readBytes, &source)));
}

TEST_F(DebugToolsTest, AClosureWithoutLineInformationShowsLineZero)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    const std::string code = "\n\nlocal x = 1; return x;";
    for (const bool stripped : {false, true})
    {
        SCOPED_TRACE(stripped);
        ASSERT_TRUE(SQ_SUCCEEDED(
            sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "lines.nut", SQTrue)));
        if (stripped)
            dropLineInformation(v);
        ASSERT_EQ(sq_gettop(v), top + 1);
        Lines stack;
        tools.getGeneralTools().getStack(stack);
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack.front(), stripped ? "#1: closure: main lines.nut [0]" : "#1: closure: main lines.nut [3]");
        sq_settop(v, top);
    }
}

TEST_F(DebugToolsTest, InputCheckboxesWriteOneBitPair)
{
    tools.visible = true;
    frame();
    ui.open("Debug", {"Input"});
    frame();
    // All four groups start on, so turning one off can be checked against the others.
    game.engine().setInputState(bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_HUDOBJECTS_ON | bk::UI_CURSOR_ON);
    const int before = game.engine().getInputState();
    ASSERT_TRUE(before & bk::UI_INPUT_ON);
    ui.activate("Debug", {"Input", "Input active"});
    frame(2);
    const int after = game.engine().getInputState();
    EXPECT_TRUE(after & bk::UI_INPUT_OFF);
    EXPECT_FALSE(after & bk::UI_INPUT_ON);
    // The checkbox flips only the pair of bits in the lowest two positions, setting the off bit
    // and clearing the on bit. Every other bit is unchanged.
    EXPECT_EQ(after & ~0x3, before & ~0x3);

    ui.activate("Debug", {"Input", "Input verbs"});
    frame(2);
    EXPECT_TRUE(game.engine().getInputState() & bk::UI_VERBS_OFF);
    // Toggling the verbs pair leaves the cursor bits on.
    EXPECT_TRUE(game.engine().getInputState() & bk::UI_CURSOR_ON);
}

TEST_F(DebugToolsTest, DebugSwitchesAndWindowCheckboxes)
{
    tools.visible = true;
    frame();
    // Checking each box in its own frame flips three process-wide switches and opens two windows.
    for (const char* label : {"Show cursor position", "Show hovered object", "Show text bounds", "Sounds", "Globals..."})
    {
        ui.activate("Debug", {label});
        frame();
    }
    EXPECT_TRUE(bk::DebugFeatures::showCursorPosition);
    EXPECT_TRUE(bk::DebugFeatures::showHoveredObject);
    EXPECT_TRUE(bk::DebugFeatures::showTextBounds);
    EXPECT_TRUE(tools.getSoundTools().open());
    EXPECT_TRUE(tools.globalsTableOpen());
    EXPECT_TRUE(ui.wasDrawn("Sounds"));
    EXPECT_TRUE(ui.wasDrawn("Globals table"));
    EXPECT_TRUE(contains(ui.text(), "Game speed factor")) << ui.text();
}

TEST_F(DebugToolsTest, GlobalsTreeEditsTheScriptValues)
{
    ASSERT_TRUE(game.host().run("::g <- { on = false, long = \"" + std::string(100, 'z') + "\" }"));
    tools.visible = true;
    tools.globalsTableOpen() = true;
    frame();
    ui.open("Globals table", {"Globals"});
    frame();
    // The last, empty path part is the checkbox drawn with no label next to the key.
    ui.activate("Globals table", {"Globals", "Globals", "on", ""});
    frame();
    EXPECT_EQ(game.host().eval("::g.on"), "true") << ui.text();
    // drawing an untouched long string never writes it back cut
    frame(2);
    EXPECT_EQ(game.host().eval("::g.long.len()"), "100");
}

TEST_F(DebugToolsTest, GlobalsTreeTypedValuesReachTheScript)
{
    ASSERT_TRUE(game.host().run("::g <- { count = 3, name = \"old\", ratio = 0.5 }; ::g[7] <- 1"));
    tools.visible = true;
    tools.globalsTableOpen() = true;
    frame(2);
    ui.open("Globals table", {"Globals"});
    frame();
    struct Case
    {
        const char* key;
        const char* typed;
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"count", "42", "::g.count", "42"},
        {"name", "new % name", "::g.name", "new % name"},
        {"ratio", "2.25", "::g.ratio", "2.25"},
        {"7", "8", "::g[7]", "8"}, // a key that is no string is written back under the same key
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // a field activated from the keyboard selects its text: typing replaces it
        ui.activate("Globals table", {"Globals", "Globals", c.key, ""});
        frame();
        ui.io().AddInputCharactersUTF8(c.typed);
        frame();
        ui.io().KeysDown[ImGuiKey_Enter] = true;
        frame();
        ui.io().KeysDown[ImGuiKey_Enter] = false;
        frame();
        EXPECT_EQ(game.host().eval(c.expression), c.value);
    }
    // The integer key is written back as an integer, so no string key "7" appears.
    EXPECT_EQ(game.host().eval("::g.rawin(\"7\")"), "false");
}

TEST_F(DebugToolsTest, GlobalsWindowWithoutATableSaysSo)
{
    game.host().run("::g <- 3");
    tools.visible = true;
    tools.globalsTableOpen() = true;
    frame(2);
    // When ::g is not a table, the window says so instead of drawing a tree.
    EXPECT_TRUE(contains(ui.text(), "no table \"g\"")) << ui.text();
}

TEST_F(DebugToolsTest, PerformancePlotsAverageThePreviousSamples)
{
    tools.visible = true;
    frame();
    ui.open("Debug", {"Performance"});
    bk::DebugFeatures::_renderTime = bkf::TimeSpan(160000); // 16 ms
    frame();
    // The first frame after the time is set still shows zero, because the plot averages samples
    // recorded before the current one.
    EXPECT_TRUE(contains(ui.text(), "avg 0.000000 ms"));
    frame();
    EXPECT_TRUE(contains(ui.text(), "avg 1.000000 ms"));
    EXPECT_FLOAT_EQ(tools.getRenderPlot().values[0], 16.0f);
    EXPECT_EQ(tools.getRenderPlot().index, 2);
}

TEST(TextureToolsTest, ConvertSizeGivesTheUnitThatFits)
{
    struct Case
    {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00 B"},
        {1024, "1024.00 B"},
        {1025, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {1099511627776ull, "1.00 TB"},
        {1125899906842624ull, "1024.00 TB"},
        {18446744073709551615ull, "16777216.00 TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bk::TextureTools::convertSize(c.bytes), c.text) << c.bytes;
}

} // namespace
} // namespace brelk::testing
