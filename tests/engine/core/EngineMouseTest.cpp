// The mouse on the room with real actors: which actor is under the cursor, walking on clicks and
// while the button is held, running, and clicks that build and run verb sentences.

#include "EngineInputFixture.h"

#include <core/Sentence.h>
#include <scripting/ScriptEngine.h>
#include <world/DefaultVerbExecute.h>

#include <bkf/Walkbox.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brelk::testing {
namespace {

const char* const VerbFunctions[] = {"verbWalkTo", "verbLookAt", "verbTalkTo", "verbPickup", "verbOpen",
                                     "verbClose",  "verbPush",   "verbPull",   "verbGive",   "verbUse"};

/// The input fixture with Joe wearing the costume "Hero" at (100, 300), walking fast and straight.
/// The camera shows the room from (0, 0): a window point (x, y) is the room point (x, 720 - y).
class EngineMouseTest : public EngineInputFixture
{
protected:
    EngineMouseTest()
    {
        dress(joe, {100.0f, 300.0f});
        host.takeCalls();
    }

    /// Puts on the costume, places the actor in the hall and lets it walk straight and fast.
    void dress(bk::Actor& actor, const glm::vec2& position)
    {
        actor.setRoom(&room);
        actor.setCostume("Hero", "");
        actor.useWalkboxes(false);
        actor.setWalkSpeed({600, 600});
        actor.setPosition(position);
    }

    /// Steps until the current actor stands (at most `limit` updates).
    void walk(int limit = 300)
    {
        for (int i = 0; i < limit && joe.isWalking(); ++i)
            host.step();
    }

    /// Steps until the sentence is over (at most `limit` updates).
    void finishSentence(int limit = 300)
    {
        for (int i = 0; i < limit && engine().getSentence() != nullptr; ++i)
            host.step();
    }

    /// The executor that builds sentences, with the verbs naming their script functions.
    void useSentences()
    {
        engine().setVerbExecute(std::make_unique<bk::DefaultVerbExecute>(engine()));
        const auto& images = InterfaceSheets::verbImages();
        for (int k = 0; k < 10; ++k)
            hud().setVerb(0, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], VerbFunctions[k], "", ""});
        engine().setDefaultVerb();
    }

    /// The object "lamp" (global table ::lamp) with its hotspot on room (300, 300)-(340, 340), used from
    /// 20 units to its left, logging its walk callbacks and verbs.
    bk::Object& lamp()
    {
        bk::Object& lamp = host.addObject(room, "lamp");
        lamp.setName("lamp");
        lamp.setPosition({300.0f, 300.0f});
        lamp.setHotspot({{0, 0}, {40, 40}});
        lamp.setUsePosition(glm::vec2(-20.0f, 0.0f));
        EXPECT_TRUE(host.run(R"(
            lamp.objectPreWalk <- function(verb, n1, n2) { _log("objectPreWalk " + verb); return false }
            lamp.objectPostWalk <- function(verb, n1, n2) { _log("objectPostWalk " + verb); return false }
            lamp.verbLookAt <- function() { _log("verbLookAt") }
            lamp.verbPickup <- function() { _log("verbPickup") }
            lamp.verbCantReach <- function() { _log("verbCantReach") })"));
        return lamp;
    }
};

TEST_F(EngineMouseTest, ActorsUnderTheMouseAreHoveredWithTheirTieBreaks)
{
    bk::Actor& ann = host.addActor("Ann");
    dress(ann, {300.0f, 300.0f});
    bk::Actor& bea = host.addActor("Bea");
    dress(bea, {300.0f, 300.0f});

    moveTo(300, 420);
    EXPECT_EQ(hud().getHoveredEntity(), &ann) << "of two with the same z-order the earlier actor";
    bea.setPosition({300.0f, 290.0f});
    moveTo(300, 420);
    EXPECT_EQ(hud().getHoveredEntity(), &bea) << "the lower z-order";
    moveTo(300, 445);
    EXPECT_EQ(hud().getHoveredEntity(), &bea) << "only Bea reaches down to room y 275";
    moveTo(300, 370);
    EXPECT_EQ(hud().getHoveredEntity(), nullptr) << "above both";

    bk::Object& crate = addObject("Crate", 280, 400, 40, 40, 290);
    moveTo(300, 420);
    EXPECT_EQ(hud().getHoveredEntity(), &crate) << "an object beats an actor of the same z-order";
    crate.setTouchable(false);

    joe.setPosition({600.0f, 300.0f});
    moveTo(600, 420);
    EXPECT_EQ(hud().getHoveredEntity(), nullptr) << "never the current actor";

    bk::Room& attic = host.addRoom("Attic");
    bea.setRoom(&attic);
    moveTo(300, 420);
    EXPECT_EQ(hud().getHoveredEntity(), &ann) << "actors of other rooms are not there";
}

TEST_F(EngineMouseTest, AClickOnTheFloorWalksThereAndGoesBackToWalkTo)
{
    hud().setCurrentVerb(hud().getVerb(7));
    moveTo(400, 420);
    leftClick();
    EXPECT_TRUE(joe.isWalking());
    walk();
    EXPECT_EQ(joe.getPosition(), glm::vec2(400.0f, 300.0f));
    EXPECT_EQ(hud().getCurrentVerb(), hud().getVerb(1));
    EXPECT_TRUE(executed->empty());

    moveTo(400, 100);
    rightClick();
    walk();
    EXPECT_EQ(joe.getPosition(), glm::vec2(400.0f, 620.0f)) << "right clicks walk too";
}

TEST_F(EngineMouseTest, HoldingTheButtonOnTheFloorWalksTowardTheMouseWhereverItGoes)
{
    joe.setWalkSpeed({60, 60});
    host.input().mousePosition = {400, 420};
    host.input().leftButton = true;
    host.step(20);
    EXPECT_TRUE(joe.isWalking());
    const float reached = joe.getPosition().x;
    EXPECT_GT(reached, 100.0f);

    host.input().mousePosition = {50, 420};
    host.step(10);
    EXPECT_LT(joe.getPosition().x, reached) << "turned back toward the mouse";

    host.input().mousePosition = {300, 640}; // verb button 5
    host.step(2);
    EXPECT_EQ(hud().getCurrentVerb(), hud().getVerb(6)) << "held over the panel: the verb, no walk there";

    host.input().mousePosition = {50, 420};
    host.step();
    host.input().leftButton = false;
    host.step();
    joe.setWalkSpeed({600, 600});
    walk();
    EXPECT_EQ(joe.getPosition(), glm::vec2(50.0f, 300.0f));
}

TEST_F(EngineMouseTest, AClickOnAnObjectRunsItsSentence)
{
    useSentences();
    lamp();
    host.takeCalls();
    hud().setCurrentVerb(hud().getVerb(2));
    moveTo(320, 400);
    leftClick();
    finishSentence();
    EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(lamp)", "objectPreWalk 2", "objectPostWalk 2", "verbLookAt"}));
    EXPECT_EQ(joe.getPosition(), glm::vec2(280.0f, 300.0f));
    EXPECT_EQ(engine().getSentence(), nullptr);
}

TEST_F(EngineMouseTest, AClickOnAnObjectOutOfReachStopsItsSentence)
{
    // the floor ends 30 units short of the lamp's use position
    room.getWalkboxes() = {bkf::Walkbox({{0, 200}, {250, 200}, {250, 400}, {0, 400}})};
    joe.useWalkboxes(true);
    useSentences();
    lamp();
    host.takeCalls();
    hud().setCurrentVerb(hud().getVerb(4));
    moveTo(320, 400);
    leftClick();
    finishSentence();
    EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(lamp)", "objectPreWalk 4", "verbCantReach"}));
    EXPECT_EQ(joe.getPosition(), glm::vec2(250.0f, 300.0f));
    EXPECT_EQ(engine().getSentence(), nullptr);
}

} // namespace
} // namespace brelk::testing
