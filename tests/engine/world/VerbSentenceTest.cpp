/*
 * Tests the sentence that carries out a verb on one or two things. This covers the optional walk
 * with its pre- and post-walk callbacks, reach animations, the verb function and its fallbacks,
 * and the return to walk-to. VerbHost sets up an actor with ten HUD verbs, walking in straight
 * lines, and publishes each room object's script table as a global so test scripts can give it
 * callbacks. pushSentence then starts a sentence of steps, or, for use and give with one thing,
 * only records a pending use. The host is stepped until the sentence ends, and the _log calls the
 * scripts made are compared, checking which callbacks ran and in what order.
 */
#include <CostumeFixture.h>
#include <EngineTestHost.h>

#include <core/Engine.h>
#include <core/Hud.h>
#include <core/Sentence.h>
#include <core/Verb.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/DefaultVerbExecute.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/ScriptTable.h>
#include <world/VerbIds.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using namespace bk::VerbIds;

namespace {

// Function names in HUD slot order; verb id i + 1 calls VerbFunctions[i], so VERB_PICKUP, logged
// as 4, calls "verbPickup".
const char* const VerbFunctions[] = {"verbWalkTo", "verbLookAt", "verbTalkTo", "verbPickup", "verbOpen",
                                     "verbClose",  "verbPush",   "verbPull",   "verbGive",   "verbUse"};

/// The current actor "hero" (in slot 1, with the ten verbs) at (100, 100) in the current room "Hall",
/// walking straight lines; the room's objects are made with `object`.
struct VerbHost
{
    VerbHost() : host(options()), room(host.addRoom("Hall")), actor(host.addActor("hero"))
    {
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        engine.setRoom(&room);
        actor.setRoom(&room);
        actor.setCostume("Hero", "");
        // Without walkboxes the actor walks straight, so the position and facing checks are exact.
        actor.useWalkboxes(false);
        actor.setPosition({100.0f, 100.0f});
        // Slot 1 makes the actor selectable before it becomes the current actor.
        engine.addSelectableActor(1, &actor);
        engine.setCurrentActor(&actor, false);
        for (int i = 0; i < 10; ++i)
            engine.getHud().setVerb(0, i, bk::Verb{i + 1, "", VerbFunctions[i], VerbFunctions[i], ""});
        // Chosen after the verbs are set; tests expect this default to be VERB_WALKTO.
        engine.setDefaultVerb();
        host.run("hero.name <- \"Hero\"");
        // Drops the calls recorded during setup.
        host.takeCalls();
    }

    static EngineTestOptions options()
    {
        EngineTestOptions result;
        result.packEntries = CostumeBuilder().standard().entries("Hero");
        return result;
    }

    /// A room object whose script table is the global `name`, at the position.
    bk::Object& object(const std::string& name, glm::vec2 position, const std::string& code = "")
    {
        bk::Object* object = room.createObject();
        object->setPosition(position);
        // The key is what the scripts' _name output reports, e.g. "lamp".
        bk::ScriptTable::setString(object->getTable(), "_key", name);
        {
            // The guard restores the VM stack after the root table is pushed.
            bk::ScriptStackGuard guard(bk::ScriptEngine::m_vm);
            sq_pushroottable(bk::ScriptEngine::m_vm);
            HSQOBJECT root;
            sq_getstackobj(bk::ScriptEngine::m_vm, -1, &root);
            // Binding the table as a root global lets test code reach the object by name, as in
            // "lamp.flags".
            bk::ScriptTable::setObject(root, name.c_str(), object->getTable());
        }
        if (!code.empty()) {
            EXPECT_TRUE(host.run(code)) << code;
        }
        return *object;
    }

    /// The default object: a script table of fallback verb functions.
    void defaultObject(const std::string& code)
    {
        ASSERT_TRUE(host.run("::_default <- " + code));
        bk::ScriptStackGuard guard(bk::ScriptEngine::m_vm);
        sq_pushroottable(bk::ScriptEngine::m_vm);
        HSQOBJECT root;
        sq_getstackobj(bk::ScriptEngine::m_vm, -1, &root);
        HSQOBJECT table = bk::ScriptTable::getRaw(root, "_default");
        // The engine keeps the table after this scope, so a reference is added for it.
        bk::ScriptTable::addRef(table);
        host.engine().getDefaultObject() = table;
    }

    /// Steps until the sentence is over (at most `limit` updates).
    void finish(int limit = 1000)
    {
        // Stops once no sentence is left or it has elapsed, or after `limit` updates; the extra
        // step lets the engine handle the ended sentence.
        for (int i = 0; i < limit && host.engine().getSentence() != nullptr &&
                        !host.engine().getSentence()->isElapsed();
             ++i)
            host.step();
        host.step();
    }

    [[nodiscard]] std::size_t steps() const
    {
        // engine() is called through const_cast because the host is const in this method.
        const bk::Sentence* sentence = const_cast<EngineTestHost&>(host).engine().getSentence();
        return sentence ? sentence->size() : 0;
    }

    // Gives 0 when no verb is active.
    [[nodiscard]] int currentVerb() { return host.engine().getActiveVerb() ? host.engine().getActiveVerb()->id : 0; }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& actor;
};

// The pre-walk callbacks return false so the sentence goes on; the object's callback also logs the
// verb id and both things.
const char* const LampCode = R"(
    lamp.objectPreWalk <- function(verb, n1, n2) { _log("objectPreWalk " + verb + " " + _name(n1) + " " + _name(n2)); return false }
    lamp.objectPostWalk <- function(verb, n1, n2) { _log("objectPostWalk " + verb); return false }
    lamp.verbPickup <- function() { _log("verbPickup") }
    lamp.verbOpen <- function() { _log("verbOpen") }
    lamp.verbLookAt <- function() { _log("verbLookAt") }
    lamp.verbDefault <- function() { _log("verbDefault") }
    hero.actorPreWalk <- function(verb, n1, n2) { _log("actorPreWalk " + verb); return false }
    function onPickup(object, actor) { _log("onPickup " + _name(object) + " " + _name(actor)) }
)";

int stepsFor(float seconds)
{
    // Rounds up to whole steps. The 1e-4 keeps a ratio pushed just over a whole number by float
    // error, such as 30.00001, at 30 steps rather than 31.
    return static_cast<int>(std::ceil(seconds / EngineTestHost::Step.getTotalSeconds() - 1e-4f));
}

} // namespace

TEST(VerbSentenceTest, PickingUpALampRunsEveryStepInOrder)
{
    VerbHost h;
    bk::Object& lamp = h.object("lamp", {160.0f, 100.0f}, LampCode);
    h.host.run("lamp.flags <- REACH_HIGH");
    // The use position is relative to the object: 160 - 10 = 150, where the walk ends.
    lamp.setUsePosition(glm::vec2(-10.0f, 0.0f));
    h.host.engine().getHud().setCurrentVerb(h.host.engine().getHud().getVerb(VERB_PICKUP));
    h.host.engine().pushSentence(VERB_PICKUP, &lamp, nullptr);
    // Both pre-walk callbacks run as soon as the sentence is pushed, the actor's first.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"actorPreWalk 4", "objectPreWalk 4 lamp null"}));
    EXPECT_TRUE(h.actor.isWalking());
    EXPECT_EQ(h.steps(), 5u); // walk, post-walk, reach, verb, default verb

    // The walk covers the 50 pixels from x 100 to x 150.
    h.host.step(stepsFor(50.0f / 30.0f / 2.0f)); // half the time the slower axis needs
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.actor.getPosition(), glm::vec2(150.0f, 100.0f));
    EXPECT_TRUE(h.host.takeCalls().empty());

    h.host.step(2); // the walk step ends, then the post-walk step runs
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"objectPostWalk 4"}));
    h.host.step(2);
    // REACH_HIGH selects the high reach animation.
    EXPECT_EQ(h.actor.getCostume().getAnimation()->name, "reach_high_front");
    h.finish();
    // The verb function runs before onPickup.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbPickup", "onPickup lamp hero"}));
    EXPECT_EQ(h.actor.getCostume().getAnimation()->name, "stand_front");
    // The end of the sentence returns the HUD to walk-to.
    EXPECT_EQ(h.currentVerb(), VERB_WALKTO);
}

TEST(VerbSentenceTest, APreWalkCallbackCancels)
{
    VerbHost h;
    bk::Object& lamp = h.object("lamp", {160.0f, 100.0f}, LampCode);
    h.host.run(R"(hero.actorPreWalk <- function(verb, n1, n2) { _log("actorPreWalk"); return 1 })");
    h.host.engine().pushSentence(VERB_OPEN, &lamp, nullptr);
    // A non-false value such as 1 cancels: no sentence, no walk, and the object's callback never
    // runs.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"actorPreWalk"}));
    EXPECT_EQ(h.host.engine().getSentence(), nullptr);
    EXPECT_FALSE(h.actor.isWalking());

    h.host.run(R"(hero.actorPreWalk <- function(verb, n1, n2) { throw "no" })");
    h.host.run(R"(lamp.objectPreWalk <- function(verb, n1, n2) { _log("objectPreWalk"); return true })");
    h.host.engine().pushSentence(VERB_OPEN, &lamp, nullptr);
    // The actor's callback throws and does not cancel, so the object's callback runs, and its true
    // cancels.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"objectPreWalk"}));
    EXPECT_EQ(h.host.engine().getSentence(), nullptr);
}

TEST(VerbSentenceTest, AFarLookNeedsNoWalk)
{
    VerbHost h;
    bk::Object& lamp = h.object("lamp", {600.0f, 100.0f}, LampCode);
    h.host.run("lamp.flags <- FAR_LOOK");
    h.host.takeCalls();
    // With FAR_LOOK, looking at the lamp 500 pixels away starts no walk.
    h.host.engine().pushSentence(VERB_LOOKAT, &lamp, nullptr);
    h.host.takeCalls();
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.steps(), 2u);
    h.host.step();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbLookAt"}));
}

TEST(VerbSentenceTest, NoVerbTakesTheDefaultVerbOfTheThing)
{
    VerbHost h;
    bk::Object& lamp = h.object("lamp", {600.0f, 100.0f}, LampCode);
    h.host.run("lamp.flags <- FAR_LOOK");
    h.host.takeCalls();
    bk::DefaultVerbExecute execute(h.host.engine());
    // A null verb takes the thing's default verb; for this lamp, with no defaultVerb set, that is
    // look at.
    execute.execute(nullptr, &lamp, nullptr);
    h.host.takeCalls();
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbLookAt"}));

    h.host.run("lamp.defaultVerb <- VERB_OPEN; lamp.flags <- 0");
    execute.execute(nullptr, &lamp, nullptr);
    // With FAR_LOOK cleared, open needs a walk.
    EXPECT_TRUE(h.actor.isWalking());
    // a verb the actor does not have: nothing
    h.host.engine().stopSentence();
    h.host.run("lamp.defaultVerb <- 77");
    h.host.takeCalls();
    // 77 is not one of the actor's verbs, so nothing runs and no sentence starts.
    execute.execute(nullptr, &lamp, nullptr);
    EXPECT_TRUE(h.host.takeCalls().empty());
    EXPECT_EQ(h.host.engine().getSentence(), nullptr);
}

TEST(VerbSentenceTest, UseAndGiveWithOneThingWaitForTheSecond)
{
    VerbHost h;
    bk::Object& key = h.object("key", {160.0f, 100.0f}, "key.flags <- USE_ON");
    bk::Engine& engine = h.host.engine();
    engine.pushSentence(VERB_USE, &key, nullptr);
    // USE_ON with only one thing starts no sentence; the key waits as the pending use object.
    EXPECT_EQ(engine.getUseFlag(), bk::UseFlag::UseOn);
    EXPECT_EQ(engine.getUseObject(), &key);
    EXPECT_EQ(engine.getSentence(), nullptr);

    // Give with one thing waits the same way, marked GiveTo.
    engine.pushSentence(VERB_GIVE, &key, nullptr);
    EXPECT_EQ(engine.getUseFlag(), bk::UseFlag::GiveTo);
    EXPECT_EQ(engine.getSentence(), nullptr);

    // without a use flag, use makes a sentence without a walk that calls the thing's verb function
    bk::Object& lever = h.object("lever", {400.0f, 100.0f}, R"(lever.verbUse <- function() { _log("verbUse") })");
    engine.pushSentence(VERB_USE, &lever, nullptr);
    // The lever is 300 pixels away, yet no walk starts.
    EXPECT_FALSE(h.actor.isWalking());
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbUse"}));
}

TEST(VerbSentenceTest, UsingOneThingOnAnotherWalksToTheSecond)
{
    VerbHost h;
    bk::Object& key = h.object("key", {100.0f, 100.0f}, R"(
        key.flags <- USE_ON
        key.verbUse <- function(with) { _log("verbUse with " + _name(with)) })");
    bk::Object& door = h.object("door", {40.0f, 100.0f});
    // The key is held, so the walk goes to the door instead.
    h.actor.pickupObject(&key);
    h.host.takeCalls();
    h.host.engine().pushSentence(VERB_USE, &key, &door);
    EXPECT_TRUE(h.actor.isWalking());
    // The door at x 40 is left of the actor at x 100.
    EXPECT_EQ(h.actor.getCostume().getFacing(), bk::Facing::LEFT);
    h.finish();
    EXPECT_EQ(h.actor.getPosition(), glm::vec2(40.0f, 100.0f));
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbUse with door"}));
    // the object's use direction gives the final facing: none is front
    EXPECT_EQ(h.actor.getCostume().getFacing(), bk::Facing::FRONT);
}

TEST(VerbSentenceTest, InventoryThingsNeedNoWalk)
{
    VerbHost h;
    bk::Object& coin = h.object("coin", {900.0f, 100.0f}, R"(coin.verbLookAt <- function() { _log("verbLookAt") })");
    h.actor.pickupObject(&coin);
    h.host.takeCalls();
    // The coin is held, so no walk is needed despite its x of 900.
    h.host.engine().pushSentence(VERB_LOOKAT, &coin, nullptr);
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.steps(), 2u);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbLookAt"}));
}

TEST(VerbSentenceTest, FallbacksOfAVerb)
{
    VerbHost h;
    h.defaultObject(R"({ verbOpen = function(n1, n2) { _log("default verbOpen " + _name(n1) + " " + _name(n2)) } })");
    bk::Object& box = h.object("box", {100.0f, 100.0f});
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    h.finish();
    // The default object's function receives the sentence's things: the box and null.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"default verbOpen box null"}));

    h.host.run(R"(box.verbDefault <- function() { _log("verbDefault") })");
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    h.finish();
    // The thing's own verbDefault is chosen over the default object's verbOpen.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbDefault"}));

    // a verb function that fails counts as not called
    h.host.run(R"(box.verbOpen <- function() { _log("verbOpen"); throw "jammed" })");
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbOpen", "verbDefault"}));

    // a pick-up whose verb function fails: no "onPickup" from the sentence
    h.host.run(R"(function onPickup(o, a) { _log("onPickup") }
                  box.verbPickup <- function() { throw "heavy" })");
    h.host.engine().pushSentence(VERB_PICKUP, &box, nullptr);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbDefault"}));
}

TEST(VerbSentenceTest, APostWalkCallbackStopsTheSentence)
{
    VerbHost h;
    bk::Object& box = h.object("box", {130.0f, 100.0f}, R"(
        box.objectPostWalk <- function(verb, n1, n2) { _log("objectPostWalk"); return true }
        box.verbOpen <- function() { _log("verbOpen") })");
    bk::Hud& hud = h.host.engine().getHud();
    // Making open current first means a return to walk-to would show.
    hud.setCurrentVerb(hud.getVerb(VERB_OPEN));
    h.host.engine().pushSentence(VERB_PICKUP, &box, nullptr);
    // This replaces the pick-up sentence. Its post-walk callback returns true, so verbOpen never
    // runs and the HUD stays on open.
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    h.finish();
    h.host.step(30);
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"objectPostWalk"}));
    EXPECT_EQ(h.currentVerb(), VERB_OPEN); // the return to the default verb was dropped too
}

TEST(VerbSentenceTest, AReplacedSentenceRunsNoMore)
{
    VerbHost h;
    bk::Object& box = h.object("box", {300.0f, 100.0f}, R"(
        box.verbOpen <- function() { _log("verbOpen") }
        box.verbCantReach <- function() { _log("verbCantReach") })");
    bk::Object& bag = h.object("bag", {100.0f, 100.0f}, R"(bag.verbLookAt <- function() { _log("verbLookAt bag") })");
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    // After 5 steps the walk toward the box at x 300 is under way; the new sentence replaces it,
    // and the bag lies at the actor's position.
    h.host.step(5);
    h.host.engine().pushSentence(VERB_LOOKAT, &bag, nullptr);
    h.finish();
    // 400 more steps give the replaced sentence time to reach the box, yet neither verbOpen nor
    // verbCantReach is called.
    h.host.step(400);
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbLookAt bag"}));
}

TEST(VerbSentenceTest, ThingsDeletedDuringASentenceStopIt)
{
    VerbHost h;
    // stepsFor(0.5) is the walk to the box 30 pixels away.
    const int arrival = stepsFor(0.5f); // 30 pixels
    // during the walk, as the walk step ends, during the post-walk step, before the verb step
    for (const int updates : {5, arrival, arrival + 1, arrival + 2, arrival + 3}) {
        for (const bool deleteTarget : {true, false}) {
            // Each round makes fresh objects under the same global names and puts the actor back,
            // so rounds do not affect each other.
            bk::Object& box = h.object("box", {130.0f, 100.0f});
            bk::Object& bag = h.object("bag", {100.0f, 100.0f}, R"(
                bag.verbUse <- function(with) { _log("verbUse") })");
            h.actor.setPosition({100.0f, 100.0f});
            h.host.engine().pushSentence(VERB_USE, &bag, &box);
            h.host.step(updates);
            // Deletes either the second thing (the box) or the first (the bag).
            h.room.deleteObject(deleteTarget ? box : bag);
            h.host.step(60);
            EXPECT_TRUE(h.host.takeCalls().empty()) << updates << " " << deleteTarget;
            EXPECT_EQ(h.host.engine().getSentence(), nullptr) << updates << " " << deleteTarget;
            // Deleting the other object as well leaves no leftovers for the next round.
            h.room.deleteObject(deleteTarget ? bag : box);
            h.host.step();
        }
    }
}

TEST(VerbSentenceTest, TheStepsKeepTheirCopyOfTheVerb)
{
    VerbHost h;
    bk::Object& box = h.object("box", {130.0f, 100.0f}, R"(
        box.verbOpen <- function() { _log("verbOpen") }
        box.verbKick <- function() { _log("verbKick") })");
    h.host.engine().pushSentence(VERB_OPEN, &box, nullptr);
    // Rewriting HUD slot 4 after the push leaves the sentence calling verbOpen.
    h.host.engine().getHud().setVerb(0, 4, bk::Verb{VERB_OPEN, "", "verbKick", "Kick", ""});
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbOpen"}));
}

TEST(VerbSentenceTest, TalkingToAnActor)
{
    VerbHost h;
    bk::Actor& sam = h.host.addActor("sam");
    sam.setRoom(&h.room);
    sam.setCostume("Hero", "");
    sam.setPosition({40.0f, 100.0f});
    sam.getCostume().setFacing(bk::Facing::RIGHT);
    h.host.run(R"(
        sam.verbTalkTo <- function(n2) { _log("verbTalkTo " + _name(n2)) }
        sam.actorPreWalk <- function(verb, n1, n2) { _log("sam actorPreWalk " + _name(n2)) })");
    h.host.engine().pushSentence(VERB_TALKTO, &sam, nullptr);
    h.finish();
    // sam's pre-walk callback receives hero as its second thing.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"sam actorPreWalk hero", "verbTalkTo hero"}));
    EXPECT_EQ(h.actor.getPosition(), glm::vec2(40.0f, 100.0f));
    // The walk ends at sam's position, where hero faces left toward sam.
    EXPECT_EQ(h.actor.getCostume().getFacing(), bk::Facing::LEFT); // facing sam
}

TEST(VerbSentenceTest, Giving)
{
    VerbHost h;
    bk::Actor& sam = h.host.addActor("sam");
    h.host.run("sam.name <- \"Sam\"");
    sam.setRoom(&h.room);
    sam.setPosition({130.0f, 100.0f});
    bk::Object& book = h.object("book", {0.0f, 0.0f}, R"(
        book.verbGive <- function(to) { _log("book verbGive " + _name(to)); return true }
        function objectGive(object, giver, receiver) { _log("objectGive " + _name(object) + " " + _name(giver) + " " + _name(receiver)) })");
    h.actor.pickupObject(&book);
    h.host.takeCalls();

    // a receiver the player may select gets the object at once
    h.host.engine().pushSentence(VERB_GIVE, &book, &sam);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"objectGive book hero sam"}));
    // The book moves from hero's objects to sam's.
    EXPECT_EQ(sam.getObjects(), (std::vector<bk::Object*>{&book}));
    EXPECT_TRUE(h.actor.getObjects().empty());

    // a receiver that is not selectable: the giver's own function, then the object's
    sam.giveTo(&book, &h.actor);
    h.host.run(R"(sam.selectable <- false
                  hero.verbGive <- function(object) { _log("hero verbGive " + _name(object)); return false })");
    h.host.engine().pushSentence(VERB_GIVE, &book, &sam);
    h.finish();
    // hero.verbGive returns false, so the book's function runs. Although it returns true, the book
    // stays with hero.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"hero verbGive book", "book verbGive sam"}));
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{&book}));

    // giving to a thing that is no actor: "objectGive" hears of it with no receiver; nothing moves
    bk::Object& tree = h.object("tree", {100.0f, 100.0f}, "tree.name <- \"Tree\"");
    h.host.run("delete book.verbGive");
    // With book.verbGive deleted, giving to the tree reaches objectGive.
    h.host.engine().pushSentence(VERB_GIVE, &book, &tree);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"objectGive book hero null"}));
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{&book}));
}
