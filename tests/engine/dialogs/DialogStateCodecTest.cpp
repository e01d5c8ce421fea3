/*
 * Tests the codec that stores dialog condition states as a hash and reads them back. write turns
 * each state into a key of a mode sign, the dialog name, the line and the actor, all run together,
 * with an integer value. read parses each key with parseState, asking a HasEntry callback which
 * name prefix is an existing dialog file, and drops keys it cannot parse. The cases cover the
 * round trip, how digits in names are split from the line, and which bad keys and values are
 * skipped.
 */
#include "dialogs/DialogStateCodec.h"

#include "TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using bk::DialogConditionMode;
using bk::DialogConditionState;
using bk::DialogStateCodec;

/// Dialog files that exist: names with digits inside and at their end, and one that is a prefix of another.
DialogStateCodec::HasEntry dialogs(std::set<std::string> names = {"intro", "room2", "act1scene2", "a", "ab"})
{
    // The set is captured by value, so the callback stays valid after the argument is gone. For
    // example, "room2.bvorn" loses its suffix to give "room2", which is in the set.
    return [names](const std::string& file) {
        const std::string suffix = ".bvorn";
        // The strict size check rejects a bare ".bvorn" with an empty name and keeps the compare
        // offset from going below zero.
        return file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0 &&
               names.count(file.substr(0, file.size() - suffix.size())) != 0;
    };
}

TEST(DialogStateCodec, RecordsSurviveTheRoundTripExceptTempOnce)
{
    const std::vector<DialogConditionState> states = {
        {DialogConditionMode::Once, "kestrel", "intro", 12},
        {DialogConditionMode::ShowOnce, "wren", "room2", 3},
        {DialogConditionMode::OnceEver, "kestrel", "act1scene2", 104},
        {DialogConditionMode::NoKeyword, "", "intro", 7},
        {DialogConditionMode::TempOnce, "kestrel", "intro", 9},
    };
    // Five states go in but four keys come out, because TempOnce states are not written.
    const bkf::QZPackValue hash = DialogStateCodec::write(states);
    ASSERT_TRUE(hash.isHash());
    EXPECT_EQ(hash.size(), 4u);
    EXPECT_EQ(hash["?intro12kestrel"].getInt(), 1);
    // The parts are joined without separators: "#" + "room2" + "3" + "wren" gives "#room23wren",
    // so read cannot split a key without knowing the dialog names.
    EXPECT_EQ(hash["#room23wren"].getInt(), 2);
    EXPECT_EQ(hash["&act1scene2104kestrel"].getInt(), 1);
    // NoKeyword has an empty actor, so its key ends right after the line.
    EXPECT_EQ(hash["$intro7"].getInt(), 1);

    // Reading needs the list of dialog files to split keys such as "#room23wren" and
    // "&act1scene2104kestrel" correctly.
    const auto read = DialogStateCodec::read(hash, dialogs());
    ASSERT_EQ(read.size(), 4u);
    for (const auto& state : states)
    {
        if (state.mode == DialogConditionMode::TempOnce)
            continue;
        // This compares whole states with operator==, and on failure it prints the dialog and
        // line.
        EXPECT_NE(std::find(read.begin(), read.end(), state), read.end()) << state.dialog << " " << state.line;
    }
    // in key order: '#' 0x23, '$' 0x24, '&' 0x26, '?' 0x3f
    EXPECT_EQ(read[0].mode, DialogConditionMode::ShowOnce);
    EXPECT_EQ(read[3].mode, DialogConditionMode::Once);     // "?..." last
}

struct KeyCase
{
    const char* name;
    std::string key;
    DialogConditionMode mode;
    std::string dialog;
    int line;
    std::string actor;
};

class DialogStateCodecKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DialogStateCodecKeys, SplitIntoTheirParts)
{
    const auto& c = GetParam();
    // parseState returns an empty optional for a key it cannot split, as BadKeysAreSkipped shows.
    const auto state = DialogStateCodec::parseState(c.key, dialogs());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->mode, c.mode);
    EXPECT_EQ(state->dialog, c.dialog);
    EXPECT_EQ(state->line, c.line);
    EXPECT_EQ(state->actor, c.actor);
}

const KeyCase KeyCases[] = {
    {"plain", "?intro12kestrel", DialogConditionMode::Once, "intro", 12, "kestrel"},
    {"digit ends the name", "#room23wren", DialogConditionMode::ShowOnce, "room2", 3, "wren"},
    {"digits inside the name", "&act1scene2104", DialogConditionMode::OnceEver, "act1scene2", 104, ""},
    {"temponce is read", "^intro5x", DialogConditionMode::TempOnce, "intro", 5, "x"},
    {"mode 3", "$intro7", DialogConditionMode::NoKeyword, "intro", 7, ""},
    {"the name first runs up to a digit", "?ab3", DialogConditionMode::Once, "ab", 3, ""},
    {"no line", "?intro", DialogConditionMode::Once, "intro", 0, ""},
    {"a huge line saturates", "?intro99999999999999999999k", DialogConditionMode::Once, "intro", 2147483647, "k"},
};

// The generator turns each case's readable name into a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, DialogStateCodecKeys, ::testing::ValuesIn(KeyCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST(DialogStateCodec, BadKeysAreSkipped)
{
    // These keys fail for different reasons: they are empty, have no name, use an unknown mode
    // sign ("!" or "x"), name a dialog that does not exist, or have digits with no name before
    // them.
    for (const std::string key : {"", "?", "!intro3", "xintro3", "?nothing12kestrel", "?12"})
        EXPECT_FALSE(DialogStateCodec::parseState(key, dialogs()).has_value()) << key;

    bkf::QZPackValue hash;
    // read skips keys it cannot parse without failing, so of these three only "?intro1" yields a
    // state.
    hash["?nothing1"] = 1;
    hash["%intro1"] = 1;
    hash["?intro1"] = 1;
    const auto read = DialogStateCodec::read(hash, dialogs());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].dialog, "intro");
    // Both a default value and a plain integer are not hashes, and both read as no states.
    EXPECT_TRUE(DialogStateCodec::read(bkf::QZPackValue(), dialogs()).empty());
    EXPECT_TRUE(DialogStateCodec::read(bkf::QZPackValue(3), dialogs()).empty());
}

} // namespace
