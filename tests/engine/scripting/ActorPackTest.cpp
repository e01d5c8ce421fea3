// The actor pack on the entity scene: creating actors, the queries, placement, walks, facings and locks,
// animation and appearance.

#include <EntityScene.h>
#include <NativeCases.h>

#include <core/Camera.h>
#include <core/Engine.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace brelk::testing {
namespace {

class ActorPackTest : public ::testing::Test
{
protected:
    // Declared before the reference members so it is constructed first; members initialise in
    // declaration order, and the references below bind to its parts.
    EntityScene scene;
    bk::Engine& engine = scene.engine;
    bk::Actor& joe = scene.joe;
    bk::Actor& ann = scene.ann;
    NativeCases& cases = scene.cases;

    /// Updates until the actor stops walking (at most `limit` updates); the number of updates run.
    int walkToTheEnd(const bk::Actor& actor, int limit = 2000)
    {
        int updates = 0;
        // The limit stops a walk that never ends from hanging the test. The returned count is not
        // checked by callers here, only the resulting position.
        while (actor.isWalking() && updates < limit)
        {
            scene.step();
            ++updates;
        }
        return updates;
    }
};

TEST_F(ActorPackTest, CreateActorMakesTheGivenTableAnActor)
{
    // Counted before the cases so the later size checks cover only the actors made in this test.
    const std::size_t before = engine.getActors().size();
    // Only a table can become an actor: a number, a string and a missing argument all fail before
    // any actor is made.
    cases.run({
        {"createActor(5)", "error: failed to get table"},
        {"createActor(\"Bob\")", "error: failed to get table"},
        {"createActor()", "error: failed to get table"},
    });
    EXPECT_EQ(engine.getActors().size(), before) << "no actor is made for a non-table";

    // The third string of a case is the expected log output. createActor returns the very table it
    // was given, and the trace line names the actor by its name field, not by its key.
    cases.run({
        {"::bob <- { _key = \"Bob\", name = \"Bobby\" }; return createActor(::bob) == ::bob", "true",
         "[trace] Create actor Bobby\n"},
        {"::bob._id >= 1000 && ::bob._id < 2000", "true"},
        {"isActor(::bob) && is_actor(::bob)", "true"},
        {"::nokey <- createActor({ name = \"Nokey\" }); return isActor(::nokey)", "true"},
        {"createActor({ _key = 5 })._id > ::bob._id", "true"},
        {"local t = {}; t.setdelegate({ _key = \"Inherited\" }); return createActor(t)._id > 0", "true"},
    });
    // Four tables became actors and are appended in creation order: Bob, the keyless one, the one
    // with a numeric key, and the one whose key sits only on its delegate.
    ASSERT_EQ(engine.getActors().size(), before + 4);
    EXPECT_EQ(engine.getActors()[before]->getKey(), "Bob");
    EXPECT_EQ(engine.getActors()[before + 1]->getKey(), "") << "no \"_key\"";
    EXPECT_EQ(engine.getActors()[before + 2]->getKey(), "") << "a \"_key\" that is no string";
    EXPECT_EQ(engine.getActors()[before + 3]->getKey(), "") << "a delegate's \"_key\" is not the table's own";
    // A created actor starts in no room, which actorRoom later reports as null.
    EXPECT_EQ(engine.getActors()[before]->getRoom(), nullptr);
}

TEST_F(ActorPackTest, ActorsAreRecognisedListedAndFoundInTheirRooms)
{
    // An actor is recognised by its id alone, so a bare table holding Joe's id counts while an
    // unused id in the actor range does not. masterActorArray lists actors in creation order, Joe
    // then Ann.
    cases.run({
        {"isActor(Joe)", "true"},
        {"isActor(door)", "false"},
        {"isActor(Kitchen)", "false"},
        {"isActor({ _id = Joe._id })", "true"},
        {"isActor({ _id = 1999 })", "false"},
        {"isActor(5)", "false"},
        {"isActor()", "false"},
        {"local k = []; foreach (a in masterActorArray()) k.append(a._key); return k", "[\"Joe\", \"Ann\"]"},
        {"masterActorArray()[0] == Joe", "true"},
        {"actorRoom(Joe) == Kitchen", "true"},
        {"actorRoom(door)", "error: failed to get actor"},
        {"createActor({ name = \"Loose\" }); return actorRoom(masterActorArray()[2])", "null"},
    });
}

TEST_F(ActorPackTest, PositionsAndDistancesAreTruncated)
{
    // Fractional coordinates test truncation toward zero: 200.9 reads as 200 and -3.7 as -3, not
    // -4.
    joe.setPosition({200.9f, -3.7f});
    // actorDistanceTo counts this offset but actorDistanceWithin does not, which is why the two
    // door distances below differ.
    scene.door.setOffset({5.0f, 0.0f});
    cases.run({
        {"actorPosX(Joe)", "200"},
        {"actorPosY(Joe)", "-3"},
        {"actorPosX(door)", "error: failed to get actor"},
        {"actorPosY()", "error: failed to get actor"},
    });
    joe.setPosition({200.0f, 100.0f});
    cases.run({
        // (200,100) to Ann at (600,150): 403.1
        {"actorDistanceTo(Joe, Ann)", "403"},
        // to the door's use position from its real position: (105,50) + (10,-5) = (115,45): 101.2
        {"actorDistanceTo(Joe, door)", "101"},
        {"actorDistanceTo(Joe, 5)", "error: failed to get object"},
        {"actorDistanceTo(5, Ann)", "error: failed to get actor"},
        // within: from the position without the offset, (110,45): 105.5
        {"actorDistanceWithin(Joe, door, 106)", "true"},
        {"actorDistanceWithin(Joe, door, 105)", "false"},
        {"actorDistanceWithin(Joe, Ann, \"far\")", "error: failed to get distance"},
        {"actorDistanceWithin(Joe, 5, \"far\")", "error: failed to get distance"},
        {"actorDistanceWithin(Joe, 5, 10)", "error: failed to get object or actor"},
    });
    // Ann is exactly 10 away. The within check is strict, so 10 gives false and 11 gives true.
    ann.setPosition({210.0f, 100.0f});
    cases.run({
        {"actorDistanceWithin(Joe, Ann, 10)", "false"},
        {"actorDistanceWithin(Joe, Ann, 11)", "true"},
    });
}

TEST_F(ActorPackTest, TriggersCountTheMinimumEdgesOfTheHotspotOnly)
{
    // the door's hotspot (-10,0)-(10,40) at (100,50): x 90..109, y 50..89
    struct Case
    {
        glm::vec2 position;
        const char* inside;
    };
    // Each case sits on an edge or just past one. The minimum edges count as inside and the
    // maximum ones do not, so the hotspot is 90 <= x < 110 and 50 <= y < 90.
    for (const Case& c : {Case{{90.0f, 50.0f}, "true"}, Case{{109.9f, 89.9f}, "true"}, Case{{110.0f, 60.0f}, "false"},
                          Case{{100.0f, 90.0f}, "false"}, Case{{89.9f, 60.0f}, "false"}, Case{{100.0f, 49.5f}, "false"}})
    {
        joe.setPosition(c.position);
        // Each position is evaluated on its own so a failure reports the position that caused it.
        EXPECT_EQ(NativeCases::evaluate("actorInTrigger(Joe, door)"), c.inside)
            << c.position.x << "," << c.position.y;
    }
    // Both actors stand inside the hotspot; Ann is then moved to another room to show she is still
    // listed.
    joe.setPosition({95.0f, 60.0f});
    ann.setPosition({100.0f, 70.0f});
    ann.setRoom(&scene.garden); // the room does not count
    // triggerActors returns actors in master order. The lamp has no one inside, and only an object
    // is accepted as the trigger, not an actor.
    cases.run({
        {"local k = []; foreach (a in triggerActors(door)) k.append(a._key); return k", "[\"Joe\", \"Ann\"]"},
        {"triggerActors(lamp)", "[]"},
        {"triggerActors(Joe)", "error: failed to get object"},
        {"actorInTrigger(Joe, Ann)", "error: failed to get object"},
        {"actorInTrigger(door, door)", "error: failed to get actor"},
    });
}

TEST_F(ActorPackTest, WalkboxesOfTheCurrentRoomContainTheirOutline)
{
    struct Case
    {
        glm::vec2 position;
        const char* floor;
        const char* stairs;
    };
    // The cases cover the floor alone, the overlap of floor and stairs at (800,150), the stairs
    // alone, neither box, and the origin, which the floor reports as inside.
    for (const Case& c : {Case{{200.0f, 100.0f}, "true", "false"}, Case{{800.0f, 150.0f}, "true", "true"},
                          Case{{900.0f, 300.0f}, "false", "true"}, Case{{900.0f, 50.0f}, "false", "false"},
                          Case{{0.0f, 0.0f}, "true", "false"}})
    {
        joe.setPosition(c.position);
        EXPECT_EQ(NativeCases::evaluate("actorInWalkbox(Joe, \"floor\")"), c.floor) << c.position.x << "," << c.position.y;
        EXPECT_EQ(NativeCases::evaluate("actorInWalkbox(Joe, \"stairs\")"), c.stairs)
            << c.position.x << "," << c.position.y;
    }
    // An unknown walkbox name gives false, not an error; only a non-string name or a non-actor
    // fails.
    cases.run({
        {"actorInWalkbox(Joe, \"cellar\")", "false"},
        {"actorInWalkbox(Joe, 5)", "error: failed to get walkbox"},
        {"actorInWalkbox(5, \"floor\")", "error: failed to get actor"},
    });
    engine.setRoom(&scene.garden); // no walkboxes there
    cases.run({{"actorInWalkbox(Joe, \"floor\")", "false"}});
}

TEST_F(ActorPackTest, OnScreenMeansInTheCurrentRoomAndInsideTheCameraRectangle)
{
    // With nothing followed, the camera stays where it is placed next during the checks.
    engine.follow(nullptr);
    engine.getCamera().at({640.0f, 360.0f}); // the rectangle (0,0)-(1280,720)
    struct Case
    {
        glm::vec2 position;
        const char* onScreen;
    };
    // The camera rectangle is half-open like the hotspot: 0 and 1279.5 are inside, while 1280, 720
    // and -0.5 are outside.
    for (const Case& c : {Case{{0.0f, 0.0f}, "true"}, Case{{1279.5f, 719.5f}, "true"}, Case{{1280.0f, 100.0f}, "false"},
                          Case{{100.0f, 720.0f}, "false"}, Case{{-0.5f, 100.0f}, "false"}})
    {
        joe.setPosition(c.position);
        EXPECT_EQ(NativeCases::evaluate("isActorOnScreen(Joe)"), c.onScreen) << c.position.x << "," << c.position.y;
    }
    // Ann in another room is off screen whatever her position. An object such as the door is
    // accepted too, while a room or no argument fails.
    ann.setRoom(&scene.garden);
    cases.run({
        {"isActorOnScreen(door)", "true"},
        {"isActorOnScreen(Ann)", "false"},
        {"isActorOnScreen(Kitchen)", "error: failed to get entity"},
        {"isActorOnScreen()", "error: failed to get entity"},
    });
}

TEST_F(ActorPackTest, WalkingIsAskedOfAnActorOrOfTheCurrentOne)
{
    // With no argument the current actor is asked, which the walk started on Joe then shows to be
    // Joe. A call with two actors is refused.
    cases.run({
        {"actorWalking()", "false"},
        {"actorWalking(Ann)", "false"},
        {"actorWalking(Joe, Ann)", "error: failed to get actor"},
        {"actorWalking(door)", "error: failed to get actor"},
        {"actorWalkTo(Joe, 300, 100); return actorWalking()", "true"},
        {"actorWalking(Joe)", "true"},
    });
    // Once no actor is current, the no-argument form fails instead of reporting false.
    engine.setCurrentActor(nullptr, false);
    cases.run({{"actorWalking()", "error: failed to get actor"}});
}

TEST_F(ActorPackTest, ActorAtPlacesByRoomSpotOrCoordinates)
{
    // Two to five arguments are accepted. With two, the second must be an object or a room; with
    // three, the rest are coordinates; with four or five, the second is a room followed by x, y
    // and an optional direction.
    cases.run({
        {"actorAt(Joe)", "error: invalid number of arguments"},
        {"actorAt(Joe, Kitchen, 1, 2, 4, 5)", "error: invalid number of arguments"},
        {"actorAt(door, Garden)", "error: failed to get actor"},
        {"actorAt(Joe, 5)", "error: failed to get object or room"},
        {"actorAt(Joe, Ann)", "error: failed to get object or room"},
        {"actorAt(Joe, \"a\", 2)", "error: failed to get x"},
        {"actorAt(Joe, 1, \"b\")", "error: failed to get y"},
        {"actorAt(Joe, 5, 1, 2)", "error: failed to get room"},
        {"actorAt(Joe, Garden, \"a\", 2)", "error: failed to get x"},
        {"actorAt(Joe, Garden, 1, \"b\")", "error: failed to get y"},
        {"actorAt(Joe, Garden, 1, 2, \"d\")", "error: failed to get direction"},
    });
    // None of the failing calls moved Joe.
    EXPECT_EQ(joe.getRoom(), &scene.kitchen);
    EXPECT_EQ(joe.getPosition(), EntityScene::JoeStart);

    // A room alone moves Joe into it and keeps his coordinates.
    cases.run({{"actorAt(Joe, Garden)", "null"}});
    EXPECT_EQ(joe.getRoom(), &scene.garden);
    EXPECT_EQ(joe.getPosition(), EntityScene::JoeStart) << "the position stays";

    // Coordinates alone keep the room, and 300.7 is truncated to 300.
    cases.run({{"actorAt(Joe, 300.7, 40)", "null"}});
    EXPECT_EQ(joe.getRoom(), &scene.garden) << "the room stays";
    EXPECT_EQ(joe.getPosition(), glm::vec2(300.0f, 40.0f));

    // a spot with a use position (10,-5) and direction DIR_BACK
    cases.run({{"actorAt(Joe, door)", "null"}});
    // The door is in the kitchen, so Joe goes back there and stands at the door plus its use
    // position, (100,50) + (10,-5) = (110,45). DIR_BACK turns him to face back.
    EXPECT_EQ(joe.getRoom(), &scene.kitchen);
    EXPECT_EQ(joe.getPosition(), glm::vec2(110.0f, 45.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::BACK);

    // one without either
    scene.spot.setUsePosition(std::nullopt);
    scene.spot.setUseDirection(std::nullopt);
    cases.run({{"actorAt(Joe, spot)", "null"}});
    // With no use position Joe lands on the spot's own position, and with no use direction he ends
    // facing front.
    EXPECT_EQ(joe.getPosition(), glm::vec2(300.0f, 100.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::FRONT);
}

TEST_F(ActorPackTest, ActorAtWithARoomKeepsOrFlipsTheFacing)
{
    // Starting from LEFT makes a flip show up as RIGHT.
    joe.getCostume().setFacing(bk::Facing::LEFT);
    // Without a direction the facing is kept.
    cases.run({{"actorAt(Joe, Garden, 50, 60)", "null"}});
    EXPECT_EQ(joe.getRoom(), &scene.garden);
    EXPECT_EQ(joe.getPosition(), glm::vec2(50.0f, 60.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::LEFT);

    cases.run({{"actorAt(Joe, Kitchen, 70, 80, FACE_FLIP)", "null"}});
    EXPECT_EQ(joe.getRoom(), &scene.kitchen);
    EXPECT_EQ(joe.getPosition(), glm::vec2(70.0f, 80.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::RIGHT);

    // any other direction keeps the facing
    cases.run({{"actorAt(Joe, Kitchen, 75, 85, FACE_FRONT)", "null"}});
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::RIGHT);
    EXPECT_EQ(joe.getPosition(), glm::vec2(75.0f, 85.0f));
}

TEST_F(ActorPackTest, AStoredFacingThatIsNoneOfTheFourNeverStopsThePlacement)
{
    // Each value is stored through actorTurnTo; the loop then checks that placements keep it and
    // that only a flip is refused.
    for (const char* facing : {"3", "-1", "FACE_FLIP", "0", "2147483647"})
    {
        SCOPED_TRACE(facing);
        // run returns false on failure, and the script errors are printed with the failure.
        ASSERT_TRUE(scene.host.run(std::string("actorTurnTo(Joe, ") + facing + ")")) << scene.host.scriptErrors();
        // The stored value is read back rather than assumed, so the checks hold whatever
        // actorTurnTo keeps for each input.
        const std::string stored = NativeCases::evaluate("actorFace(Joe)");
        // A placement with FACE_BACK keeps the odd value, because only FACE_FLIP acts on the
        // facing. Flipping a facing that is none of the four is refused by both actorAt and
        // actorFace.
        cases.run({
            {"actorAt(Joe, Garden, 10, 20)", "null"},
            {"actorAt(Joe, Kitchen, 30, 40, FACE_BACK)", "null"},
            {"actorFace(Joe)", stored},
            {"actorAt(Joe, Garden, 50, 60, FACE_FLIP)", "error: currentFacing is invalid"},
            {"actorFace(Joe, FACE_FLIP)", "error: Invalid facing"},
            {"actorFace(Joe)", stored},
        });
        EXPECT_EQ(joe.getRoom(), &scene.kitchen) << "a refused flip changes nothing";
        EXPECT_EQ(joe.getPosition(), glm::vec2(30.0f, 40.0f));
        scene.step(); // the costume updates with the odd facing
    }
    // actorTurnTo given FACE_FLIP stores a raw value instead of flipping, and it reads back as 16.
    EXPECT_EQ(NativeCases::evaluate("actorTurnTo(Joe, FACE_FLIP); return actorFace(Joe)"), "16");
}

TEST_F(ActorPackTest, WalksGoToPointsToSpotsAndToOtherActors)
{
    // A high speed makes each walk finish in few updates, well under walkToTheEnd's limit.
    joe.setWalkSpeed({1000, 1000});
    cases.run({
        {"actorWalkTo(Joe, \"a\", 1)", "error: failed to get x"},
        {"actorWalkTo(Joe, 1, \"b\")", "error: failed to get y"},
        {"actorWalkTo(Joe, 5)", "error: failed to get object or actor"},
        {"actorWalkTo(Joe, Kitchen)", "error: failed to get object or actor"},
        {"actorWalkTo(door, 1, 1)", "error: failed to get actor"},
    });
    // No failed call started a walk.
    EXPECT_FALSE(joe.isWalking());

    cases.run({{"actorWalkTo(Joe, 400, 150)", "null"}});
    EXPECT_TRUE(joe.isWalking());
    walkToTheEnd(joe);
    EXPECT_EQ(joe.getPosition(), glm::vec2(400.0f, 150.0f));

    // to a spot: its use position, then its use direction
    cases.run({{"actorWalkTo(Joe, door)", "null"}});
    walkToTheEnd(joe);
    EXPECT_EQ(joe.getPosition(), glm::vec2(110.0f, 45.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::BACK);

    // to another actor, ending face to face
    ann.getCostume().setFacing(bk::Facing::LEFT);
    cases.run({{"actorWalkTo(Joe, Ann)", "null"}});
    // Walking to Ann does not make Ann move.
    EXPECT_FALSE(ann.isWalking());
    walkToTheEnd(joe);
    EXPECT_EQ(joe.getPosition(), EntityScene::AnnStart);
    EXPECT_EQ(ann.getPosition(), EntityScene::AnnStart);
    // Joe ends on Ann's own position facing RIGHT while she faces LEFT, so the two face each
    // other.
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::RIGHT);
}

TEST_F(ActorPackTest, WalkForwardFollowsTheFacingAndStopWalkingEndsAWalk)
{
    // Walkboxes are off so each forward walk goes straight to its end point.
    joe.useWalkboxes(false);
    joe.setWalkSpeed({1000, 1000});
    struct Case
    {
        bk::Facing facing;
        glm::vec2 end;
    };
    // From JoeStart at (200,100), walking 50: RIGHT adds to x, LEFT subtracts from x, FRONT lowers
    // y to 50 and BACK raises it to 150.
    for (const Case& c : {Case{bk::Facing::RIGHT, {250.0f, 100.0f}}, Case{bk::Facing::LEFT, {150.0f, 100.0f}},
                          Case{bk::Facing::FRONT, {200.0f, 50.0f}}, Case{bk::Facing::BACK, {200.0f, 150.0f}}})
    {
        joe.setPosition(EntityScene::JoeStart);
        joe.getCostume().setFacing(c.facing);
        cases.run({{"actorWalkForward(Joe, 50)", "null"}});
        walkToTheEnd(joe);
        EXPECT_EQ(joe.getPosition(), c.end) << static_cast<int>(c.facing);
    }
    joe.setPosition(EntityScene::JoeStart);
    // 3 is none of the four facings, so the forward walk has no direction, yet the call still
    // returns null.
    joe.getCostume().setFacing(static_cast<bk::Facing>(3));
    cases.run({
        {"actorWalkForward(Joe, 50)", "null"},
        {"actorWalkForward(Joe, \"far\")", "error: failed to get distance"},
        {"actorWalkForward(Kitchen, 5)", "error: failed to get actor"},
    });
    walkToTheEnd(joe);
    EXPECT_EQ(joe.getPosition(), EntityScene::JoeStart) << "no way to go for a facing that is none of the four";
    joe.stopWalking();

    // A slow speed keeps the walk unfinished after three updates, so there is a walk left to stop.
    joe.setWalkSpeed({100, 100});
    cases.run({{"actorWalkTo(Joe, 400, 100)", "null"}});
    scene.step(3);
    const glm::vec2 stopped = joe.getPosition();
    EXPECT_GT(stopped.x, EntityScene::JoeStart.x);
    cases.run({
        {"actorStopWalking(Joe); return actorWalking(Joe)", "false"},
        {"actorStopWalking(5)", "error: failed to get actor"},
    });
    scene.step(3);
    // No update after the stop moves Joe.
    EXPECT_EQ(joe.getPosition(), stopped);
}

TEST_F(ActorPackTest, WalkSpeedWalkboxesAndUsePositions)
{
    // A null y is accepted and stored as 0, while an array y fails. The x of 40 set by the first
    // call stays.
    cases.run({
        {"actorWalkSpeed(Joe, 40, 20)", "null"},
        {"actorWalkSpeed(Joe, \"x\", 20)", "error: failed to get x"},
        {"actorWalkSpeed(Joe, 40, null)", "null"},
        {"actorWalkSpeed(Joe, 40, [])", "error: failed to get y"},
        {"actorWalkSpeed(door, 1, 1)", "error: failed to get actor"},
    });
    EXPECT_EQ(joe.getWalkSpeed(), glm::ivec2(40, 0));

    struct Case
    {
        const char* flag;
        bool uses;
    };
    // Any string or table counts as true here, so "no" turns walkboxes on; false, null, 0.0 and 0
    // turn them off.
    for (const Case& c : {Case{"false", false}, Case{"true", true}, Case{"null", false}, Case{"0.0", false},
                          Case{"\"no\"", true}, Case{"{}", true}, Case{"0", false}})
    {
        EXPECT_EQ(NativeCases::evaluate(std::string("actorUseWalkboxes(Joe, ") + c.flag + ")"), "null");
        EXPECT_EQ(joe.useWalkboxes(), c.uses) << c.flag;
    }
    // With no flag the call turns walkboxes off.
    EXPECT_EQ(NativeCases::evaluate("actorUseWalkboxes(Joe)"), "null");
    EXPECT_FALSE(joe.useWalkboxes());

    // A direction is set first to show which calls keep it.
    joe.setUseDirection(bk::UseDirection::RIGHT);
    // actorUsePos copies the door's use position (10,-5) and, with no third argument, leaves the
    // direction as it was.
    cases.run({{"actorUsePos(Joe, door)", "null"}});
    EXPECT_EQ(joe.getUsePosition(), std::optional<glm::vec2>(glm::vec2(10.0f, -5.0f)));
    EXPECT_EQ(joe.getUseDirection(), std::optional<bk::UseDirection>(bk::UseDirection::RIGHT)) << "unchanged";
    cases.run({{"actorUsePos(Joe, door, DIR_LEFT)", "null"}});
    EXPECT_EQ(joe.getUseDirection(), std::optional<bk::UseDirection>(bk::UseDirection::LEFT));
    cases.run({{"actorUsePos(Joe, door, \"left\")", "error: failed to get direction"}});
    // With no object the use position becomes (0,0) and the direction stays.
    cases.run({{"actorUsePos(Joe)", "null"}});
    EXPECT_EQ(joe.getUsePosition(), std::optional<glm::vec2>(glm::vec2(0.0f, 0.0f)));
    EXPECT_EQ(joe.getUseDirection(), std::optional<bk::UseDirection>(bk::UseDirection::LEFT));
    // Unsetting the door's use position shows that the copy carries the unset state over.
    scene.door.setUsePosition(std::nullopt);
    cases.run({{"actorUsePos(Joe, door)", "null"}});
    EXPECT_EQ(joe.getUsePosition(), std::nullopt) << "a copy of the object's, unset";
    // An actor given as the object gives (0,0), the same as giving no object.
    cases.run({{"actorUsePos(Joe, Ann)", "null"}, {"actorUsePos(5, door)", "error: failed to get actor"}});
    EXPECT_EQ(joe.getUsePosition(), std::optional<glm::vec2>(glm::vec2(0.0f, 0.0f)));
}

TEST_F(ActorPackTest, FacingIsReadSetFlippedAndTurnedTowardTargets)
{
    // Facings read back as numbers: RIGHT 1, LEFT 2, FRONT 4, BACK 8. A flip turns left to right,
    // right to left and back to front. actorFace accepts only an actor as its target, while
    // actorTurnTo also takes an object or a facing number.
    cases.run({
        {"actorFace(Joe)", "4"},
        {"actorFace(Joe, FACE_LEFT); return actorFace(Joe)", "2"},
        {"actorFace(Joe, FACE_FLIP); return actorFace(Joe)", "1"},
        {"actorFace(Joe, FACE_FLIP); return actorFace(Joe)", "2"},
        {"actorFace(Joe, FACE_BACK); actorFace(Joe, FACE_FLIP); return actorFace(Joe)", "4"},
        // toward Ann, who stands right of Joe
        {"actorFace(Joe, Ann); return actorFace(Joe)", "1"},
        {"actorFace(Joe, door)", "error: failed to get actor to face to"},
        {"actorFace(Joe, 2.0)", "error: failed to get actor to face to"},
        {"actorFace(door)", "error: failed to get actor"},
        // toward the door, left of Joe
        {"actorTurnTo(Joe, door); return actorFace(Joe)", "2"},
        {"actorTurnTo(Joe, Ann); return actorFace(Joe)", "1"},
        {"actorTurnTo(Joe, FACE_BACK); return actorFace(Joe)", "8"},
        {"actorTurnTo(Joe, \"Ann\")", "error: failed to get entity to face to"},
        {"actorTurnTo(Joe, Kitchen)", "error: failed to get entity to face to"},
        {"actorTurnTo(Kitchen, 1)", "error: failed to get actor"},
    });
    struct Case
    {
        glm::vec2 target;
        bk::Facing facing;
    };
    // Relative to Joe at (200,100), a larger y faces FRONT, a smaller or equal y faces BACK. A
    // half-unit x difference already chooses LEFT over FRONT.
    for (const Case& c : {Case{{200.0f, 300.0f}, bk::Facing::FRONT}, Case{{200.0f, 10.0f}, bk::Facing::BACK},
                          Case{{200.0f, 100.0f}, bk::Facing::BACK}, Case{{199.5f, 300.0f}, bk::Facing::LEFT}})
    {
        ann.setPosition(c.target);
        EXPECT_EQ(NativeCases::evaluate("actorTurnTo(Joe, Ann)"), "null");
        EXPECT_EQ(joe.getCostume().getFacing(), c.facing) << c.target.x << "," << c.target.y;
    }
}

TEST_F(ActorPackTest, FacingLocksMapFacingsUntilUnlocked)
{
    // A table lock maps named facings: with left mapped to RIGHT, asking for LEFT gives RIGHT,
    // while unmapped facings pass through. A lock of 0 removes the lock.
    cases.run({
        {"actorLockFacing(Joe, { left = FACE_RIGHT }); actorFace(Joe, FACE_LEFT); return actorFace(Joe)", "1"},
        {"actorFace(Joe, FACE_BACK); return actorFace(Joe)", "8"},
        {"actorFace(Joe, FACE_FRONT); return actorFace(Joe)", "4"},
        {"actorFace(Joe, FACE_RIGHT); return actorFace(Joe)", "1"},
        {"actorLockFacing(Joe, 0); actorFace(Joe, FACE_LEFT); return actorFace(Joe)", "2"},
    });
    EXPECT_FALSE(joe.getCostume().isFacingLocked());

    // A number locks every request to that facing. A table with reset sets the facing back to
    // FRONT and does not apply its other keys, so LEFT then comes through as 2, yet the lock flag
    // stays on.
    cases.run({
        {"actorLockFacing(Joe, FACE_BACK); actorFace(Joe, FACE_LEFT); return actorFace(Joe)", "8"},
        {"actorFace(Joe, FACE_FRONT); return actorFace(Joe)", "8"},
        {"actorLockFacing(Joe, { reset = 1, left = FACE_BACK }); return actorFace(Joe)", "4"},
        {"actorFace(Joe, FACE_LEFT); return actorFace(Joe)", "2"},
    });
    EXPECT_TRUE(joe.getCostume().isFacingLocked()) << "a reset keeps the lock on";

    // Lock keys are read through the delegate, unlike createActor's key. A new lock whose value is
    // not a number leaves Joe reading FRONT, and a string as the lock fails.
    cases.run({
        {"local t = {}; t.setdelegate({ front = FACE_BACK }); actorLockFacing(Joe, t); "
         "actorFace(Joe, FACE_FRONT); return actorFace(Joe)",
         "8"},
        {"actorLockFacing(Joe, { front = \"x\" }); return actorFace(Joe)", "4"},
        {"actorLockFacing(Joe, \"x\")", "error: failed to get facing"},
        {"actorLockFacing(door, 1)", "error: failed to get actor"},
    });
}

TEST_F(ActorPackTest, CostumesAnimationsAndLayers)
{
    // A sheet argument that is not a string is ignored and the call still succeeds.
    cases.run({
        {"actorCostume(Joe, 5)", "error: failed to get name"},
        {"actorCostume(door, \"ActorCostume\")", "error: failed to get actor"},
        {"actorCostume(Joe, \"ActorCostume\", 5)", "null"},
        {"actorCostume(Joe, \"ActorCostume\", \"ActorSheet\")", "null"},
    });
    EXPECT_EQ(joe.getCostume().getSheetName(), "ActorSheet");
    // Any error counts; rfind from position 0 only tests that the result starts with the error
    // prefix.
    EXPECT_NE(NativeCases::evaluate("actorCostume(Joe, \"Missing\")").rfind("error: ", 0), std::string::npos);
    EXPECT_EQ(joe.getCostume().getPath(), "ActorCostume.json") << "a costume that does not load changes nothing";

    // Flags start at 0 and take the wave animation's flags once it plays. Unlike
    // actorUseWalkboxes, a string loop argument does not loop: 1 loops and "x" does not.
    cases.run({
        {"actorAnimationFlags(Joe)", "0"},
        {"actorPlayAnimation(Joe, \"wave\")", "null", "[trace] Play anim Joe wave\n"},
        {"actorAnimationFlags(Joe)", std::to_string(EntityScene::WaveFlags)},
        {"actorPlayAnimation(Joe, \"wave\", 1)", "null", "[trace] Play anim Joe wave (loop)\n"},
        {"actorPlayAnimation(Joe, \"wave\", \"x\")", "null", "[trace] Play anim Joe wave\n"},
        {"actorPlayAnimation(Joe, 5)", "error: failed to get animation"},
        {"actorAnimationFlags(5)", "error: failed to get actor"},
    });
    EXPECT_EQ(joe.getCostume().getState(), "wave");

    // playing an animation ends a walk
    cases.run({{"actorWalkTo(Joe, 400, 100); actorPlayAnimation(Joe, \"wave\"); return actorWalking(Joe)", "false"}});

    // A name that is not a string leaves that animation's name unchanged, and an argument that is
    // not a table is ignored.
    cases.run({
        {"actorAnimationNames(Joe, { stand = \"idle\", walk = 5 })", "null"},
        {"actorAnimationNames(Joe, 5)", "null"},
        {"actorAnimationNames(5, {})", "error: failed to get actor"},
    });
    std::string head, stand, walk, reach;
    joe.getCostume().getAnimationNames(head, stand, walk, reach);
    EXPECT_EQ(stand, "idle");
    EXPECT_EQ(walk, "walk") << "a name that is no string is empty: the name stays";
    // The head name was not passed, so it keeps its value.
    EXPECT_EQ(head, "head");
    // actorStand plays the stand animation under its new name, idle.
    cases.run({{"actorStand(Joe)", "null"}, {"actorStand(door)", "error: failed to get actor"}});
    EXPECT_EQ(joe.getCostume().getState(), "idle");

    // Hiding adds a layer to the hidden set and showing removes it; eyes_right ends up hidden even
    // though no call here names it.
    cases.run({
        {"actorHideLayer(Joe, \"blink\")", "null"},
        {"actorShowLayer(Joe, \"eyes_left\")", "null"},
        {"actorHideLayer(Joe, 5)", "error: failed to get layerName"},
        {"actorShowLayer(Joe)", "error: failed to get layerName"},
    });
    const std::set<std::string>& hidden = joe.getCostume().getHiddenLayers();
    EXPECT_EQ(hidden.count("blink"), 1u);
    EXPECT_EQ(hidden.count("eyes_left"), 0u);
    EXPECT_EQ(hidden.count("eyes_right"), 1u);
}

TEST_F(ActorPackTest, BlinkColourVisibilityOffsetAndVolume)
{
    // Each bound must be a number, and times too large for an int64_t are refused with an error.
    cases.run({
        {"actorBlinkRate(Joe, 2.0, 5)", "null"},
        {"actorBlinkRate(Joe, \"a\", 5)", "error: failed to get min"},
        {"actorBlinkRate(Joe, 2.0, [])", "error: failed to get max"},
        {"actorBlinkRate(Ann, 1e30, 2e30)", "error: Specifed time is tool int64_t"},
    });

    // Colour and alpha are set apart: 0x336699 splits into the red, green and blue bytes 0x33,
    // 0x66 and 0x99, and the alpha of 0.5 survives within one 1/255 step.
    cases.run({
        {"actorAlpha(Joe, 0.5)", "null"},
        {"actorColor(Joe, 0x336699)", "null"},
        {"actorColor(Joe, \"red\")", "error: failed to get color"},
        {"actorAlpha(Joe, \"half\")", "error: failed to get alpha"},
    });
    const bkf::Color colour = joe.getColor();
    EXPECT_FLOAT_EQ(colour.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 0x99 / 255.0f);
    EXPECT_NEAR(colour.a, 0.5f, 1.0f / 255.0f) << "the colour keeps the alpha";
    cases.run({{"actorAlpha(Joe, 1.0)", "null"}});
    EXPECT_FLOAT_EQ(joe.getColor().g, 0x66 / 255.0f) << "the alpha keeps the colour";

    // actorHidden takes a number; a string is refused rather than treated as true.
    cases.run({
        {"actorHidden(Joe, 1)", "null"},
        {"actorHidden(Joe, \"yes\")", "error: failed to get hidden"},
    });
    EXPECT_FALSE(joe.isVisible());
    cases.run({{"actorHidden(Joe, 0)", "null"}});
    EXPECT_TRUE(joe.isVisible());

    cases.run({
        {"actorRenderOffset(Joe, 3, -4)", "null"},
        {"actorRenderOffset(Joe, \"3\", 4)", "error: failed to get x"},
        {"actorRenderOffset(Joe, 3, \"4\")", "error: failed to get y"},
    });
    EXPECT_EQ(joe.getRenderOffset(), glm::ivec2(3, -4));

    // A volume of 2.0 is accepted but reads back as 1.0.
    cases.run({
        {"actorVolume(Joe, 2.0)", "null"},
        {"actorVolume(Joe, \"loud\")", "error: failed to get volume"},
        {"actorVolume(door, 1.0)", "error: failed to get actor"},
    });
    EXPECT_FLOAT_EQ(joe.getVolume(), 1.0f);
}

} // namespace
} // namespace brelk::testing
