/*
 * Tests speech: reading lip-sync files, mapping their letters to head indices, reading line ids,
 * keeping text on screen, timing lines, and the queue of lines a talking state keeps. SpeechHost
 * sets up an engine with one actor whose costume and text table all tests share. A test writes
 * .lip files into the host's folder and makes a thing say a literal line or an "@id" line. It then
 * steps the host and watches the text, duration and head index. Preferences and the script
 * callbacks sayingLine and onTalkieID change which text, recording and timing a line uses.
 */
#include <CostumeFixture.h>
#include <EngineTestHost.h>

#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <services/Preferences.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Lip.h>
#include <world/LipAnimation.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/TalkingState.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;

namespace {

bkf::TimeSpan ms(int milliseconds)
{
    // Time spans count in ticks, so ms(400) is 400 × TicksPerMillisecond; the 64-bit cast keeps
    // the product out of int range.
    return bkf::TimeSpan(static_cast<std::int64_t>(milliseconds) * bkf::TimeSpan::TicksPerMillisecond);
}

/// The engine in its game state, a current room, the actor "kestrel" (costume with a "shrug"
/// animation) and texts 42 and 43.
struct SpeechHost
{
    SpeechHost() : host(options()), room(host.addRoom("Hall")), actor(host.addActor("kestrel"))
    {
        host.engine().showOptions(false);
        host.engine().setRoom(&room);
        actor.setRoom(&room);
        actor.setCostume("Kestrel", "");
        // Drops the calls recorded during setup, so each test sees only its own.
        host.takeCalls();
    }

    static EngineTestOptions options()
    {
        EngineTestOptions result;
        CostumeBuilder costume;
        // A standard costume plus "shrug_front", which the "{shrug}" part of a line plays.
        costume.standard().animation("shrug_front");
        result.packEntries = costume.entries("Kestrel");
        // Text 42 starts with "(sigh)" and text 44 with "{notalk}", so tests can check how such
        // parts of table lines are handled.
        result.texts = {{42, "(sigh) Hello there"}, {43, "Goodbye"}, {44, "{notalk}Quiet please"}};
        return result;
    }

    void writeFile(const std::string& name, const std::string& text) const
    {
        // Binary mode passes "\r\n" and a missing final newline to the reader unchanged.
        std::ofstream(host.folder() / name, std::ios::binary) << text;
    }

    bk::Preferences& preferences() { return host.engine().getPreferences(); }
    bk::TalkingState& talking() { return actor.getTalkingState(); }
    [[nodiscard]] int head() const { return actor.getCostume().getHeadIndex(); }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& actor;
};

} // namespace

TEST(LipTest, ReadsTimesAndLettersAndSkipsTheRest)
{
    SpeechHost h;
    h.writeFile("A.lip", "header line\n"
                         "0.00 X\n"
                         ".15\tB\n"
                         "1 A\r\n"       // a Windows line end: skipped
                         "0.5X\n"        // no blank: skipped
                         ". C\n"         // a bare point: no time
                         "99999999999999999999 D\n" // more seconds than a time span holds
                         "2. E\n"
                         " F\n"          // no digits: time 0
                         "3.25 b\n"
                         "4 ab\n"
                         "\n"
                         "5.5 _");      // the last line needs no newline
    bk::Lip lip;
    lip.load("A.lip");
    std::vector<std::pair<int, char>> entries;
    for (const bk::BKLipData& entry : lip.getData())
        entries.emplace_back(static_cast<int>(entry.time.getTicks() / bkf::TimeSpan::TicksPerMillisecond),
                             entry.letter);
    // The list keeps file order: 0 F follows 2000 E, so entries are not sorted. Dropped are the
    // header, the "\r" line, "0.5X", ". C", the overflowing time, "ab" and the blank line. A tab
    // counts as a blank.
    EXPECT_EQ(entries, (std::vector<std::pair<int, char>>{
                           {0, 'X'}, {150, 'B'}, {2000, 'E'}, {0, 'F'}, {3250, 'b'}, {5500, '_'}}));
    EXPECT_EQ(lip.getPath(), "A.lip");
    // A missing file throws rather than giving empty data.
    EXPECT_THROW(lip.load("Missing.lip"), std::logic_error);
}

TEST(LipTest, LettersSelectHeadIndices)
{
    // A to F give 0 to 5, G and X give 0, and H gives 3. Other characters give their distance from
    // 'A', with no range check: 'b' is 98 - 65 = 33 and '0' is 48 - 65 = -17.
    const std::vector<std::pair<char, int>> table{{'A', 0}, {'B', 1}, {'C', 2}, {'D', 3}, {'E', 4}, {'F', 5},
                                                  {'G', 0}, {'X', 0}, {'H', 3}, {'b', 33}, {'0', -17}};
    for (const auto& [letter, index] : table)
        EXPECT_EQ(bk::LipAnimation::toHeadIndex(letter), index) << letter;
}

TEST(TalkingStateTest, LineIds)
{
    // The first character is skipped whatever it is, as "x12" shows. "@99999999999" is out of int
    // range and gives 0, while "@2147483647" gives INT_MAX.
    const std::vector<std::pair<std::string, int>> table{
        {"@42", 42}, {"hello", 0}, {"x12", 12}, {"@", 0}, {"", 0}, {"@-7", -7},
        {"@99999999999", 0}, {"@2147483647", INT_MAX}};
    for (const auto& [text, id] : table)
        EXPECT_EQ(bk::TalkingState::readLineId(text), id) << text;
}

TEST(TalkingStateTest, TextIsKeptInsideTheScreen)
{
    struct Case
    {
        glm::vec2 anchor;
        glm::vec2 size;
        glm::vec2 topLeft;
    };
    // In the first case the text is centred above its anchor: 640 - 200 / 2 = 540 and 300 - 50 =
    // 250. The other cases expect it pushed back inside: left at least 20, right at most 1260
    // (1260 - 400 = 860), top at least 70, bottom at most 700.
    for (const Case& c : std::vector<Case>{{{640, 300}, {200, 50}, {540, 250}},
                                           {{640, 30}, {200, 50}, {540, 70}},
                                           {{640, 690}, {200, 50}, {540, 650}},
                                           {{1200, 300}, {400, 50}, {860, 250}},
                                           {{100, 300}, {400, 50}, {20, 250}}}) {
        EXPECT_EQ(bk::TalkingState::placeText(c.anchor, c.size), c.topLeft) << c.anchor.x << "," << c.anchor.y;
    }
}

TEST(TalkingStateTest, LiteralLinesLastByTheirLength)
{
    SpeechHost h;
    struct Case
    {
        std::string text;
        float speed;
        int milliseconds;
    };
    // The expected durations fit (1.5 + 0.025 × characters) / (0.2 + speed) seconds, cut to whole
    // milliseconds. "Hello" at 0.5 gives 1.625 / 0.7 = 2.321 s, and the empty line gives 1.5 / 0.7
    // = 2.143 s. "Hi" at 1000 would give under 2 ms but lasts 200 ms.
    for (const Case& c : std::vector<Case>{{"Hello", 0.5f, 2321},
                                           {"", 0.5f, 2143},
                                           {std::string(40, 'a'), 0.5f, 3571},
                                           {std::string(40, 'a'), 1.0f, 2083},
                                           {"Hi", 1000.0f, 200}}) {
        h.preferences().setUserPreference("sayLineSpeed", c.speed);
        // Stopping first keeps each line from queueing behind the previous one.
        h.actor.stopTalking();
        h.actor.say(c.text, false);
        EXPECT_TRUE(h.actor.isTalking());
        EXPECT_EQ(h.talking().getDuration(), ms(c.milliseconds)) << c.text << " " << c.speed;
        // A literal line has no recording, so its sound id is 0.
        EXPECT_EQ(h.talking().getSoundId(), 0);
    }
    // a literal line moves no mouth and ends after its time
    h.preferences().setUserPreference("sayLineSpeed", 0.5f);
    h.actor.stopTalking();
    h.actor.say("Hello", false);
    // With 17 ms steps, 136 steps reach 2.312 s, just short of the 2.321 s line; one more step
    // passes its end.
    h.host.step(136); // 2.312 s
    EXPECT_TRUE(h.actor.isTalking());
    h.host.step();
    EXPECT_FALSE(h.actor.isTalking());
}

TEST(TalkingStateTest, AVoicedLineFollowsItsLipData)
{
    SpeechHost h;
    h.writeFile("KESTREL_42.lip", "0.00 X\n0.15 B\n0.40 A\n");
    h.host.run(R"(kestrel.sayingLine <- function(anim, text) { _log("sayingLine " + _name(anim) + " " + text) })");
    h.actor.say("@42", false);
    // The "(sigh)" part is removed but the space after it stays. sayingLine receives null because
    // the line names no animation.
    EXPECT_EQ(h.talking().getText(), L" Hello there");
    // The duration is the time of the last lip entry, 0.40 s.
    EXPECT_EQ(h.talking().getDuration(), ms(400));
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"sayingLine null  Hello there"}));
    // no recording: the error names it and the line lasts as long as its lip data
    EXPECT_TRUE(h.host.logHas("error", "File KESTREL_42.ogg not found"));

    std::vector<int> heads{h.head()};
    // The cap of 100 ends the loop if the line never stops.
    while (h.actor.isTalking() && heads.size() < 100) {
        h.host.step();
        heads.push_back(h.head());
    }
    // X from the start, B once 0 s has passed, A after 0.15 s, the neutral head after 0.40 s
    std::vector<int> expected{0};
    expected.insert(expected.end(), 8, 1);  // 17 ... 136 ms
    expected.insert(expected.end(), 16, 0); // 153 ... 408 ms: A, then the end of the line
    // The line ends after the step at 408 ms, the first past its 400 ms, giving 1 + 8 + 16 = 25
    // samples.
    EXPECT_EQ(heads, expected);
}

TEST(TalkingStateTest, VoicePreferences)
{
    SpeechHost h;
    h.writeFile("KESTREL_42.lip", "0.00 X\n0.40 A\n");
    h.preferences().setUserPreference("talkiesHearVoice", false);
    h.actor.say("@42", false);
    // With voices off the line is timed as a literal one and no recording is looked for.
    EXPECT_EQ(h.talking().getDuration(), ms(2571)); // 12 characters: (0.3 + 1.5) / 0.7
    EXPECT_FALSE(h.host.logHas("error", "File KESTREL_42.ogg not found"));
    h.actor.stopTalking();
    // The temporary forceTalkieText setting brings back the lip timing and the recording lookup,
    // though the voice preference is still off.
    h.preferences().setTempPreference("forceTalkieText", 1);
    h.actor.say("@42", false);
    EXPECT_EQ(h.talking().getDuration(), ms(400));
    EXPECT_TRUE(h.host.logHas("error", "File KESTREL_42.ogg not found"));
}

TEST(TalkingStateTest, TheTalkieKeyNamesTheFiles)
{
    SpeechHost h;
    struct Case
    {
        std::string setup;
        std::string name;
    };
    // The cases run in order on one actor, so each setup builds on the last. A string talkie key
    // is upper-cased, null gives an empty prefix, and a number falls back to KESTREL. With the key
    // deleted, a numeric _key leaves the prefix empty.
    for (const Case& c : std::vector<Case>{{"", "KESTREL_7"},
                                           {"kestrel._talkieKey <- \"Hawk\"", "HAWK_7"},
                                           {"kestrel._talkieKey <- null", "_7"},
                                           {"kestrel._talkieKey <- 5", "KESTREL_7"},
                                           {"delete kestrel._talkieKey; kestrel._key = 12", "_7"}}) {
        if (!c.setup.empty()) {
            ASSERT_TRUE(h.host.run(c.setup)) << c.setup;
        }
        EXPECT_EQ(bk::TalkingState::getSpeechName(h.actor, 7), c.name) << c.setup;
    }
}

TEST(TalkingStateTest, ScriptsMayChooseAnotherRecording)
{
    SpeechHost h;
    h.writeFile("KESTREL_43.lip", "0.25 B\n");
    // The callback's return picks the line: 42 + 1 selects text 43 and KESTREL_43.lip, whose one
    // entry at 0.25 s sets the 250 ms duration.
    h.host.run(R"(function onTalkieID(actor, id) { _log("onTalkieID " + _name(actor) + " " + id); return id + 1 })");
    h.actor.say("@42", false);
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"onTalkieID kestrel 42"}));
    EXPECT_EQ(h.talking().getText(), L"Goodbye");
    EXPECT_EQ(h.talking().getDuration(), ms(250));
}

TEST(TalkingStateTest, AnimationParts)
{
    SpeechHost h;
    h.writeFile("KESTREL_42.lip", "0.00 B\n0.40 A\n");
    h.host.run(R"(kestrel.sayingLine <- function(anim, text) { _log("sayingLine " + _name(anim) + " " + text) })");
    // "{shrug}" plays shrug_front, and the words before it are dropped from the shown text.
    h.actor.say("Well {shrug}I do not know", false);
    EXPECT_EQ(h.talking().getText(), L"I do not know");
    EXPECT_EQ(h.actor.getCostume().getAnimation()->name, "shrug_front");
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"sayingLine shrug I do not know"}));

    h.actor.stopTalking();
    // Resetting the head makes the later check that it stays 0 meaningful.
    h.actor.getCostume().setHeadIndex(0);
    h.host.run("kestrel.sayingLine <- null");
    h.actor.say("{notalk}@42", false);
    EXPECT_EQ(h.talking().getText(), L"@42"); // the id is read before the part is taken away
    h.actor.stopTalking();
    // the part of a text-table line suppresses the mouth shapes of its lip data
    h.writeFile("KESTREL_44.lip", "0.00 C\n0.40 A\n");
    h.actor.say("@44", false);
    EXPECT_EQ(h.talking().getText(), L"Quiet please");
    // Letter C would select head 2, so head 0 shows no mouth shape was applied.
    EXPECT_EQ(h.head(), 0);
    EXPECT_TRUE(h.talking().getLipAnimation().getLip().getData().empty());

    // a thing that is not an actor only loses the part
    bk::Object* statue = h.room.createObject();
    statue->say("{shrug}Stone", false);
    EXPECT_EQ(statue->getTalkingState().getText(), L"Stone");
}

TEST(TalkingStateTest, LinesQueueAndStopDropsThem)
{
    SpeechHost h;
    h.actor.say("One", false);
    h.actor.say("Two", false);
    h.actor.say("Three", false);
    EXPECT_EQ(h.talking().getText(), L"One");
    // The first line shows at once and the other two wait.
    EXPECT_EQ(h.talking().getLines().size(), 2u);
    std::vector<std::wstring> shown{h.talking().getText()};
    // Records only the changes of text, and stops once three texts have been seen.
    while (h.actor.isTalking() && shown.size() < 3) {
        h.host.step();
        if (shown.back() != h.talking().getText())
            shown.push_back(h.talking().getText());
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"One", L"Two", L"Three"}));
    h.actor.say("Four", false);
    // The queued "Four" is dropped along with the current line.
    h.actor.stopTalking();
    EXPECT_FALSE(h.actor.isTalking());
    EXPECT_TRUE(h.talking().getLines().empty());
    h.host.step(300);
    // The last text shown stays readable after the stop, and "Four" never appears.
    EXPECT_EQ(h.talking().getText(), L"Three");
}

TEST(TalkingStateTest, AMumbledLineMovesNoMouth)
{
    SpeechHost h;
    h.writeFile("KESTREL_42.lip", "0.00 C\n0.40 A\n");
    // The mumbled line keeps head 0 although letter C would give 2.
    h.actor.say("@42", true);
    EXPECT_EQ(h.head(), 0);
    h.host.step(3);
    EXPECT_EQ(h.head(), 0);
}

TEST(TalkingStateTest, TheEngineDropsTheLinesOfASpeakerThatIsGone)
{
    SpeechHost h;
    bk::Object* bell = h.room.createObject();
    bk::Object* horn = h.room.createObject();
    bk::Engine& engine = h.host.engine();
    // Lines given to the engine go into the engine's own talking state.
    bk::TalkingState& engineTalking = engine.getImpl().talkingState;
    engine.sayLineAt({100, 100}, *bell, "Ding");
    engine.sayLineAt({100, 100}, *horn, "Toot");
    engine.sayLineAt({100, 100}, h.actor, "Hey");
    EXPECT_EQ(engineTalking.getEntityId(), bell->getId()); // the speaker of the line shown
    // Horn's line is still queued when horn is deleted, so it is never shown.
    h.room.deleteObject(*horn);
    std::vector<std::wstring> shown{engineTalking.getText()};
    for (int i = 0; i < 400 && engineTalking.isTalking(); ++i) {
        h.host.step();
        if (shown.back() != engineTalking.getText())
            shown.push_back(engineTalking.getText());
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Ding", L"Hey"}));
}

TEST(TalkingStateTest, ALiteralLineThatIsNoTextIsRefused)
{
    SpeechHost h;
    // "\xff" is not valid UTF-8, so the line throws std::range_error and no talking starts.
    EXPECT_THROW(h.actor.say("bad \xff text", false), std::range_error);
    EXPECT_FALSE(h.actor.isTalking());
    h.actor.say("One", false);
    EXPECT_THROW(h.actor.say("\xc3(", false), std::range_error);
    // "One" is the current line, not a queued one, so an empty queue shows the bad line was not
    // added.
    EXPECT_TRUE(h.talking().getLines().empty());
}
