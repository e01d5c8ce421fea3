/*
 * Tests walking on a room whose four walkboxes ring a square hole, so the straight route from the
 * actor's start at x 50 to the far side must bend. YardHost builds the room, the current actor,
 * three HUD verbs and script-visible objects; each test then drives the engine by stepping it and
 * reads the script calls the host logged. The first test follows one walk: the route stays out of
 * the hole, the facing changes along it, and the walking callbacks fire in order. The second
 * pushes sentences at an object inside the hole and checks which handler runs: the object's
 * verbCantReach, the default object's, or the verb itself.
 */
#include <CostumeFixture.h>
#include <EngineTestHost.h>

#include <core/Engine.h>
#include <core/Hud.h>
#include <core/Sentence.h>
#include <core/Verb.h>
#include <scripting/ScriptEngine.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/ScriptTable.h>
#include <world/VerbIds.h>

#include <bkf/Walkbox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using bk::Facing;

namespace {

// Builds an axis-aligned rectangle from two corners, listing them in the order (x0, y0), (x1, y0),
// (x1, y1), (x0, y1).
bkf::Walkbox box(int x0, int y0, int x1, int y1)
{
    return bkf::Walkbox({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

/// A current room "Yard" whose walkboxes make a 300 x 300 square around a 100 x 100 hole at
/// (100, 100)-(200, 200), and the current actor "hero" (walking on them, the ten verbs) at (50, 150).
struct YardHost
{
    YardHost() : host(options()), room(host.addRoom("Yard")), actor(host.addActor("hero"))
    {
        // The bands y 0–100 and y 200–300 and the columns x 0–100 and x 200–300 overlap at the
        // corners, so together they cover the square except (100, 100)-(200, 200).
        room.getWalkboxes() = {box(0, 0, 300, 100), box(0, 200, 300, 300), box(0, 0, 100, 300),
                               box(200, 0, 300, 300)};
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        engine.setRoom(&room);
        actor.setRoom(&room);
        actor.setCostume("Hero", "");
        actor.setPosition({50.0f, 150.0f});
        engine.addSelectableActor(1, &actor);
        engine.setCurrentActor(&actor, false);
        engine.getHud().setVerb(0, 0, bk::Verb{bk::VerbIds::VERB_WALKTO, "", "verbWalkTo", "", ""});
        engine.getHud().setVerb(0, 1, bk::Verb{bk::VerbIds::VERB_LOOKAT, "", "verbLookAt", "", ""});
        engine.getHud().setVerb(0, 2, bk::Verb{bk::VerbIds::VERB_OPEN, "", "verbOpen", "", ""});
        engine.setDefaultVerb();
        // Drops any calls logged during setup, so a test's first takeCalls sees only what the test
        // itself caused.
        host.takeCalls();
    }

    static EngineTestOptions options()
    {
        EngineTestOptions result;
        result.packEntries = CostumeBuilder().standard().entries("Hero");
        return result;
    }

    // Publishes the object's table as a root-table global under the same name as its _key, so the
    // code can refer to it, e.g. "well.verbOpen"; a script error fails the test and prints the
    // code.
    bk::Object& object(const std::string& name, glm::vec2 position, const std::string& code)
    {
        bk::Object* object = room.createObject();
        object->setPosition(position);
        bk::ScriptTable::setString(object->getTable(), "_key", name);
        // Pushes the root table, reads its handle and pops it again, leaving the VM stack as it
        // was.
        HSQOBJECT root;
        sq_pushroottable(bk::ScriptEngine::m_vm);
        sq_getstackobj(bk::ScriptEngine::m_vm, -1, &root);
        sq_pop(bk::ScriptEngine::m_vm, 1);
        bk::ScriptTable::setObject(root, name.c_str(), object->getTable());
        EXPECT_TRUE(host.run(code)) << code;
        return *object;
    }

    void finish()
    {
        // Capped at 2000 steps so that a sentence which never ends makes the later checks fail
        // instead of hanging the test.
        for (int i = 0; i < 2000 && host.engine().getSentence() != nullptr; ++i)
            host.step();
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& actor;
};

} // namespace

TEST(WalkboxWalkTest, AWalkAroundAHoleTurnsAtEachPoint)
{
    YardHost h;
    h.host.run(R"(
        hero.preWalking <- function() { _log("preWalking") }
        hero.postWalking <- function() { _log("postWalking") }
        hero.actorArrived <- function() { _log("actorArrived") })");
    const auto path = h.actor.walkTo({250.0f, 150.0f}, Facing::FRONT);
    // A straight line from (50, 150) to (250, 150) crosses the hole, so the path needs at least
    // one bend, which makes three points or more.
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), glm::vec2(50.0f, 150.0f));
    // preWalking runs as soon as walkTo returns, before any step.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"preWalking"}));
    // Starts with the facing before the first step; an entry is added only while the actor still
    // walks and its facing has changed, so the final turn on arrival is not counted.
    std::vector<Facing> facings{h.actor.getCostume().getFacing()};
    for (int i = 0; i < 2000 && h.actor.isWalking(); ++i) {
        h.host.step();
        const glm::vec2 at = h.actor.getPosition();
        // The half-pixel margin lets the actor run along the hole's edges at 100 and 200 while
        // still catching any point strictly inside.
        EXPECT_FALSE(at.x > 100.5f && at.x < 199.5f && at.y > 100.5f && at.y < 199.5f) << at.x << "," << at.y;
        if (h.actor.isWalking() && facings.back() != h.actor.getCostume().getFacing())
            facings.push_back(h.actor.getCostume().getFacing());
    }
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.actor.getPosition(), path.back());
    // around the hole: away from it, across, and back
    EXPECT_GE(facings.size(), 3u);
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"postWalking", "actorArrived"}));
    // On arrival the costume takes the facing passed to walkTo.
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::FRONT);
}

TEST(WalkboxWalkTest, AWalkOutOfReachStopsTheSentence)
{
    YardHost h;
    bk::Hud& hud = h.host.engine().getHud();
    // Open is made current so that the check below can show the sentence left it unchanged.
    hud.setCurrentVerb(hud.getVerb(bk::VerbIds::VERB_OPEN));
    h.object("well", {150.0f, 150.0f}, R"(
        well.verbOpen <- function() { _log("verbOpen") }
        well.verbCantReach <- function() { _log("verbCantReach") })");
    bk::Object& well = *h.room.getObjects().back();
    // The well at (150, 150) lies in the hole, off every walkbox.
    h.host.engine().pushSentence(bk::VerbIds::VERB_OPEN, &well, nullptr);
    h.finish();
    // Only verbCantReach runs; verbOpen does not.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbCantReach"}));
    EXPECT_EQ(hud.getCurrentVerb()->id, bk::VerbIds::VERB_OPEN); // the default verb step was dropped

    // without its own "verbCantReach" the default object hears of it
    h.host.run(R"(delete well.verbCantReach
                  ::_default <- { verbCantReach = function(target, other) { _log("default verbCantReach " + _name(target) + " " + _name(other)) } })");
    {
        HSQOBJECT root;
        sq_pushroottable(bk::ScriptEngine::m_vm);
        sq_getstackobj(bk::ScriptEngine::m_vm, -1, &root);
        sq_pop(bk::ScriptEngine::m_vm, 1);
        HSQOBJECT table = bk::ScriptTable::getRaw(root, "_default");
        // Takes a reference for the handle the engine keeps as its default object.
        bk::ScriptTable::addRef(table);
        h.host.engine().getDefaultObject() = table;
    }
    h.host.engine().pushSentence(bk::VerbIds::VERB_OPEN, &well, nullptr);
    h.finish();
    // The default handler gets the target and, since the sentence has no second object, null.
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"default verbCantReach well null"}));

    // a reach long enough counts as arrived
    h.host.run("well.useDist <- 60");
    h.host.engine().pushSentence(bk::VerbIds::VERB_OPEN, &well, nullptr);
    h.finish();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"verbOpen"}));
    // After the sentence completes, the current verb is back to Walk To.
    EXPECT_EQ(hud.getCurrentVerb()->id, bk::VerbIds::VERB_WALKTO);
}
