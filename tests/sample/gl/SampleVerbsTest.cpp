// Every verb of the panel on every object and actor of the sample game's two rooms, and on the item the
// player carries, clicked as a player clicks them: each gets an answer (a spoken line, a walk, a door
// that opens, a room, a dialog, a pick-up, a cutscene), and none logs an error.
#include "SamplePlayer.h"

#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

const std::map<int, std::string> Verbs = {{1, "Walk to"}, {2, "Look at"}, {3, "Talk to"}, {4, "Pick up"},
                                          {5, "Open"},    {6, "Close"},   {7, "Push"},    {8, "Pull"},
                                          {9, "Give"},    {10, "Use"}};
constexpr int WalkTo = 1;
constexpr int PickUp = 4;
constexpr int Open = 5;
constexpr int Close = 6;
constexpr int Give = 9;
constexpr int Use = 10;

/// What the game looks like before a click, to tell an answer from nothing.
struct Before
{
    /// Who spoke since (the line may be over before the clicks are).
    std::string spoke;
    std::string room;
    glm::vec2 position{0.0f, 0.0f};
    std::size_t held{0};
    std::map<std::string, int> states;
    std::size_t log{0};
};

std::map<std::string, int> objectStates()
{
    std::map<std::string, int> states;
    if (const bk::Room* room = engine()->getRoom())
        for (const auto& anObject : room->getObjects())
            states[anObject->getKey()] = anObject->getState();
    return states;
}

/// Whether Wren stands where a walk to the thing ends.
bool standsAt(const std::string& thing)
{
    const bk::Entity* target = engine()->getEntity(thing);
    const glm::vec2 spot = target->getPosition() + target->getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    return glm::distance(actor("wren")->getPosition(), spot) < 5.0f;
}

/// How the game answered since `before`, or "" for no answer yet.
std::string answer(const Before& before, int verb, const std::string& thing)
{
    if (!before.spoke.empty())
        return before.spoke + " talks";
    if (roomName() != before.room)
        return "the room " + roomName();
    if (engine()->getDialogManager().getState() != bk::DialogState::None)
        return "a dialog";
    if (engine()->inCutscene())
        return "a cutscene";
    if (actor("wren")->getObjects().size() != before.held)
        return "the inventory";
    if (objectStates() != before.states)
        return "an object's state";
    // a walk is the answer of walk to only (any other verb walks first and then answers); she may stand
    // there already
    if (verb == WalkTo && !actor("wren")->isWalking() &&
        (actor("wren")->getPosition() != before.position || standsAt(thing)))
        return "a walk";
    return "";
}

/// One verb on one thing (and, for "use ... on" and "give ... to", on a second thing), as a player clicks
/// it: the verb, the thing, the second thing; then the answer, and the game quiet again.
struct Action
{
    int verb;
    std::string thing;
    std::string second;
};

class VerbRunner
{
public:
    VerbRunner(Player& player, std::string log) : m_player(player), m_log(std::move(log))
    {
        m_player.watch([before = m_before] {
            for (const auto& anActor : engine()->getActors())
                if (anActor->isTalking() && before->spoke.empty())
                    before->spoke = anActor->getKey();
        });
    }

    /// Every verb on the thing but those kept for later (they change the game: a door that opens, an
    /// item picked up). "Use" of an item meant to be used on something, and "give" of a carried item,
    /// take the workbench as the second thing.
    void everyVerb(const std::string& thing, const std::vector<int>& later = {}, bool carried = false)
    {
        for (const auto& [verb, name] : Verbs)
            if (std::find(later.begin(), later.end(), verb) == later.end())
                run(action(verb, thing, carried));
    }

    void run(const Action& action)
    {
        const std::string what = Verbs.at(action.verb) + " " + action.thing +
                                 (action.second.empty() ? "" : " with " + action.second);
        auto before = m_before;
        auto answered = std::make_shared<std::string>();
        m_player.waitFor("quiet before " + what, &quiet)
            .then("before " + what, [before, this] {
                before->spoke.clear();
                before->room = roomName();
                before->position = actor("wren")->getPosition();
                before->held = actor("wren")->getObjects().size();
                before->states = objectStates();
                before->log = readFile(m_log).size();
                return true;
            })
            .clickAt(Verbs.at(action.verb),
                     [verb = action.verb] {
                         // walk to has no button: the verb after a click on the floor, here at her feet
                         return verb == WalkTo ? feetPoint(*actor("wren")) : verbPoint(verb);
                     })
            .then("the verb " + Verbs.at(action.verb) + " chosen", [verb = action.verb] {
                EXPECT_EQ(engine()->getHud().getCurrentVerb()->id, verb) << scriptValue("activeVerb()");
                return true;
            })
            .clickEntity(action.thing);
        if (!action.second.empty())
            m_player.clickEntity(action.second);
        m_player
            .waitFor("an answer to " + what,
                     [before, answered, verb = action.verb, thing = action.thing] {
                         *answered = answer(*before, verb, thing);
                         return !answered->empty();
                     })
            .then("answered " + what, [answered, what, this] {
                m_answers.push_back(what + ": " + *answered);
                // the rest of a line is not waited for
                engine()->stopTalking();
                return true;
            })
            .waitFor("the answer over", [] {
                // a dialog is left through its last choice, goodbye (the play-through clicks its choices)
                if (dialogWaits() && !offeredChoices().empty())
                    engine()->getDialogManager().choose(static_cast<int>(offeredChoices().size()));
                return quiet();
            })
            .then("no error after " + what, [before, what, this] {
                const std::string log = readFile(m_log);
                EXPECT_EQ(log.find("[error]", before->log), std::string::npos) << what << "\n" << log.substr(before->log);
                return true;
            });
    }

    [[nodiscard]] const std::vector<std::string>& answers() const { return m_answers; }

private:
    static Action action(int verb, const std::string& thing, bool carried)
    {
        const bool useOn = verb == Use && thing == "oilcan";
        return {verb, thing, useOn || (verb == Give && carried) ? "workbench" : ""};
    }

    Player& m_player;
    std::string m_log;
    std::shared_ptr<Before> m_before = std::make_shared<Before>();
    std::vector<std::string> m_answers;
};

TEST(SampleVerbs, EveryVerbOnEveryThingGetsAnAnswer)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    // quick clicks, each a press and its release between two updates, two readings of the clock apart
    Player player(screenshotFolder(), 2);
    player.quickClicks(true);
    VerbRunner verbs(player, (folder.path() / "log.txt").string());
    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .then("a faster game", [] {
            engine()->getPreferences().setUserPreference(bk::PreferenceNames::BrelkGameSpeedFactor, 3.0f);
            return true;
        })
        .click("New Game", {640, 255})
        .waitFor("the workshop", [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        .then("actors offer only verbs that can reach them", [] {
            // under the mouse an actor takes walk to, talk to and give (as whom to give to) only: a function
            // for any other verb on an actor's table would never run
            EXPECT_EQ(scriptValue("(function() { local found = \"\"; foreach (a in masterActorArray()) "
                                  "foreach (v in [\"verbLookAt\", \"verbPickup\", \"verbOpen\", \"verbClose\", "
                                  "\"verbPush\", \"verbPull\", \"verbUse\"]) if (v in a) found += a._key + \".\" + v + "
                                  "\" \"; return found })()"),
                      "");
            return true;
        });

    // the workshop: the oil can is picked up last and then tried in the inventory; the door opens last and
    // leads out
    for (const char* thing : {"workshopClock", "workbench", "workshopWindow"})
        verbs.everyVerb(thing);
    // without a verb, a click on the oil can picks it up (its default verb)
    verbs.everyVerb("oilcan", {1, 4});
    verbs.run({WalkTo, "oilcan", ""});
    verbs.run({PickUp, "oilcan", ""});
    verbs.everyVerb("oilcan", {}, true);
    verbs.everyVerb("workshopDoor", {5, 6, 1});
    verbs.run({Close, "workshopDoor", ""});
    verbs.run({Open, "workshopDoor", ""});
    verbs.run({WalkTo, "workshopDoor", ""});
    // the quay: the gangway is still up until the oil frees the winch, and then it ends the game
    for (const char* thing : {"quayLantern", "ferry", "odo", "gangway"})
        verbs.everyVerb(thing);
    verbs.run({Give, "oilcan", "odo"});
    verbs.run({Use, "oilcan", "odo"});
    // the quay's door leads back in, with "open" as with "walk to"
    const auto backToTheQuay = [&player] {
        player.waitFor("back on the quay", [] {
            if (roomName() == "Workshop" && quiet())
                scriptValue("enterQuay()");
            return roomName() == "Quay";
        });
    };
    verbs.everyVerb("quayDoor", {1, 5});
    verbs.run({Open, "quayDoor", ""});
    backToTheQuay();
    verbs.run({WalkTo, "quayDoor", ""});
    backToTheQuay();
    verbs.everyVerb("winch");
    verbs.run({Use, "oilcan", "winch"});
    verbs.run({WalkTo, "gangway", ""});
    player.waitFor("the end", [] { return scriptValue("g.finished") == "true" && quiet(); });

    // ten updates to a reading of the clock: the frames are not looked at
    const ProgramRun run = runProgram(400000, std::ref(player), 170);
    const std::string log = readFile(folder.path() / "log.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "") << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    std::string answers;
    for (const std::string& line : verbs.answers())
        answers += line + "\n";
    EXPECT_GE(verbs.answers().size(), 120u) << answers;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

} // namespace
} // namespace brelk::testing::sample
