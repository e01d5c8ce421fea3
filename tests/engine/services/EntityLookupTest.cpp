// The entity manager's lookups in a running engine: by id, from script values and from script VMs.
#include "services/EntityManager.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "services/Locator.h"
#include "services/SoundDefinition.h"
#include "services/SoundManager.h"
#include "world/Actor.h"
#include "world/Light.h"
#include "world/Object.h"
#include "world/Room.h"

#include "EngineTestHost.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;

// Packs a generated WAV under the name Tone.wav so the fixture's defineSound finds the file.
EngineTestOptions withTone()
{
    const auto tone = bktest::makeToneWav(22050, 2205);
    EngineTestOptions options;
    options.packEntries.emplace_back("Tone.wav", std::string(tone.begin(), tone.end()));
    return options;
}

/// Two rooms (Hall current, Attic not), an actor in the hall, an object in each room, a light of the
/// attic, a sound definition and a thread.
class EntityLookupTest : public ::testing::Test
{
protected:
    // Initialisers run in member declaration order with host first, so the rooms, actor, objects,
    // light, sound and thread all exist in one engine. The body then puts Joe in the hall and
    // makes the hall current.
    EntityLookupTest()
        : hall(host.addRoom("Hall")), attic(host.addRoom("Attic")), joe(host.addActor("Joe")),
          key(host.addObject(hall, "Key")), lamp(host.addObject(attic, "Lamp")),
          light(*attic.createLight(bkf::Colors::White, {10, 10})),
          tone(host.engine().getSoundManager().defineSound("Tone.wav")), thread(host.addThread("suspend()"))
    {
        joe.setRoom(&hall);
        host.engine().setRoom(&hall);
        host.takeCalls();
    }

    /// Runs the lookup on the value of the expression pushed on the main VM, and checks that the lookup
    /// leaves the stack as it was.
    template <typename Lookup>
    auto onValue(const std::string& expression, Lookup&& lookup)
    {
        // Every lookup runs on the main VM that ScriptEngine holds.
        HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        const SQInteger top = sq_gettop(v);
        // Wrapping the expression in a return lets any value, table or scalar, be pushed as the
        // call's result.
        const std::string code = "return (" + expression + ")";
        EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "v", SQTrue)));
        sq_pushroottable(v);
        // The call gets the root table as its this and keeps the result, so the stack goes from
        // top to top + 2: the closure, then the result.
        EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
        sq_remove(v, -2); // the closure
        // After the closure is removed, the result sits alone at top + 1, so index -1 hands it to
        // the lookup.
        const SQInteger pushed = sq_gettop(v);
        auto result = lookup(v, -1);
        // A lookup that leaves anything behind, or pops the value, fails here.
        EXPECT_EQ(sq_gettop(v), pushed) << expression;
        // Restoring the saved top also drops the result, so each call leaves the VM as it found
        // it.
        sq_settop(v, top);
        return result;
    }

    EngineTestHost host{withTone()};
    // Taken from the locator after host is built, so it is the engine's own manager.
    bk::EntityManager& entities = *bk::Locator<bk::EntityManager>::get();
    bk::Room& hall;
    bk::Room& attic;
    bk::Actor& joe;
    bk::Object& key;
    bk::Object& lamp;
    bk::Light& light;
    std::shared_ptr<bk::SoundDefinition> tone;
    bk::ThreadBase& thread;
};

TEST_F(EntityLookupTest, IdsResolveToTheirObjectsInEveryRangeAndOnlyAsTheirOwnKind)
{
    // Tone.wav must have been found in the pack, or every tone case below would dereference null.
    ASSERT_TRUE(tone);
    struct Case
    {
        int id;
        bk::ScriptObject* object; // what the id stands for, null for nothing
    };
    // Besides each live object, the list holds ids that no object owns: below the first actor id,
    // zero, a negative, ids near other kinds' bases, the callback base and a thread's id.
    const Case cases[] = {
        {joe.getId(), &joe},     {hall.getId(), &hall},   {attic.getId(), &attic}, {key.getId(), &key},
        {lamp.getId(), &lamp},   {light.getId(), &light}, {tone->getId(), tone.get()},
        {999, nullptr},          {0, nullptr},            {-1000, nullptr},
        {1999, nullptr},         {2999, nullptr},         {99999, nullptr},
        {thread.getId(), nullptr}, // threads have lookups of their own
        {8000000, nullptr},
    };
    for (const Case& c : cases)
    {
        // every typed lookup finds the object exactly when it is of that kind
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Entity>(c.id), dynamic_cast<bk::Entity*>(c.object)) << c.id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Actor>(c.id), dynamic_cast<bk::Actor*>(c.object)) << c.id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Object>(c.id), dynamic_cast<bk::Object*>(c.object)) << c.id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Room>(c.id), dynamic_cast<bk::Room*>(c.object)) << c.id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Light>(c.id), dynamic_cast<bk::Light*>(c.object)) << c.id;
        // a sound definition is no playing sound
        EXPECT_EQ(entities.getScriptObjectFromId<bk::SoundId>(c.id), nullptr) << c.id;
        // The named lookups must agree with the template lookup of their kind.
        EXPECT_EQ(entities.getActorFromId(c.id), dynamic_cast<bk::Actor*>(c.object)) << c.id;
        EXPECT_EQ(entities.getRoomFromId(c.id), dynamic_cast<bk::Room*>(c.object)) << c.id;
        EXPECT_EQ(entities.getObjectFromId(c.id), dynamic_cast<bk::Object*>(c.object)) << c.id;
    }
    // Only the sound lookup resolves a definition's id.
    EXPECT_EQ(entities.getSoundFromId(tone->getId()), tone.get());
}

TEST_F(EntityLookupTest, ObjectsOfEveryRoomAreFoundAndAnObjectGoneFromItsRoomIsNot)
{
    ASSERT_EQ(host.engine().getRoom(), &hall);
    EXPECT_EQ(entities.getObjectFromId(lamp.getId()), &lamp); // a room that is not the current one
    const int id = lamp.getId();
    // Removing the lamp from its room must make its id unresolvable, both as an object and as any
    // entity.
    attic.removeEntity(&lamp);
    EXPECT_EQ(entities.getObjectFromId(id), nullptr);
    EXPECT_EQ(entities.getScriptObjectFromId<bk::Entity>(id), nullptr);
}

TEST_F(EntityLookupTest, ThreadsAreFoundByIdAndByTheirVm)
{
    EXPECT_EQ(entities.getThreadFromId(thread.getId()), &thread);
    // Thread lookup needs the exact id; a neighbouring id or an actor's id finds nothing.
    EXPECT_EQ(entities.getThreadFromId(thread.getId() + 1), nullptr);
    EXPECT_EQ(entities.getThreadFromId(joe.getId()), nullptr);
    // A thread is also found by the VM it runs on.
    EXPECT_EQ(entities.getThreadFromVm(thread.getThread()), &thread);
    EXPECT_EQ(entities.getThreadFromVm(bk::ScriptEngine::m_vm), nullptr); // the main VM runs no thread
}

TEST_F(EntityLookupTest, ScriptTablesResolveThroughTheirOwnIntegerIdOnly)
{
    const std::string joeId = std::to_string(joe.getId());
    const std::string keyId = std::to_string(key.getId());
    struct Case
    {
        std::string expression;
        bk::Entity* entity;
    };
    // getEntity accepts only a table whose own _id slot holds an integer equal to a live entity's
    // id. Rooms, non-integer ids, delegated slots, values off by 2^32 and non-tables all give
    // null.
    const Case cases[] = {
        {"::Joe", &joe},
        {"::Key", &key},
        {"::Lamp", &lamp},
        {"{ _id = " + joeId + " }", &joe},
        {"::Hall", nullptr},                                      // a room is no entity
        {"{ _id = \"" + joeId + "\" }", nullptr},                 // a string id
        {"{ _id = " + joeId + ".0 }", nullptr},                   // a float id
        {"{ _id = true }", nullptr},
        {"{ _id = null }", nullptr},
        {"{}", nullptr},
        {"{ x = 1 }.setdelegate({ _id = " + keyId + " })", nullptr}, // read raw: no delegates
        {"{ _id = 4294967296 + " + keyId + " }", nullptr},        // not the low bits of a larger number
        {"{ _id = -4294967296 + " + joeId + " }", nullptr},
        {joeId, nullptr},                                         // no table
        {"[" + joeId + "]", nullptr},
        {"null", nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case runs through onValue, which also checks that the lookup leaves the stack as it
        // found it.
        EXPECT_EQ(onValue(c.expression, [&](HSQUIRRELVM v, SQInteger i) { return entities.getEntity(v, i); }),
                  c.entity)
            << c.expression;
    }
    // Typed getters accept only their own kind, so an actor's table gives null to the object and
    // room getters, and the reverse.
    const auto actor = [&](HSQUIRRELVM v, SQInteger i) { return entities.getActor(v, i); };
    const auto object = [&](HSQUIRRELVM v, SQInteger i) { return entities.getObject(v, i); };
    const auto room = [&](HSQUIRRELVM v, SQInteger i) { return entities.getRoom(v, i); };
    const auto sound = [&](HSQUIRRELVM v, SQInteger i) { return entities.getSound(v, i); };
    EXPECT_EQ(onValue("::Joe", actor), &joe);
    EXPECT_EQ(onValue("::Key", actor), nullptr);
    EXPECT_EQ(onValue("::Key", object), &key);
    EXPECT_EQ(onValue("::Joe", object), nullptr);
    EXPECT_EQ(onValue("::Attic", room), &attic);
    EXPECT_EQ(onValue("::Joe", room), nullptr);
    EXPECT_EQ(onValue("{ _id = " + std::to_string(tone->getId()) + " }", sound), nullptr); // a definition
}

TEST_F(EntityLookupTest, ALightIsTakenFromATableAndTheIntegerZeroMeansNoLight)
{
    struct Case
    {
        std::string expression;
        bool answer;
        bk::Light* light;
    };
    // tryGetLight returns false only for the integer 0, with the light set to null. Any other
    // value returns true, and the light is set only when the value is a table whose _id is a live
    // light.
    const Case cases[] = {
        {"0", false, nullptr},
        {"{ _id = " + std::to_string(light.getId()) + " }", true, &light},
        {"{ _id = 5 }", true, nullptr},
        {"::Joe", true, nullptr},
        {"0.0", true, nullptr},
        {"1", true, nullptr},
        {"\"0\"", true, nullptr},
        {"null", true, nullptr},
    };
    for (const Case& c : cases)
    {
        bk::Light* found = &light; // overwritten on every path
        const bool answer = onValue(c.expression, [&](HSQUIRRELVM v, SQInteger i) {
            return entities.tryGetLight(v, i, found);
        });
        // 0.0, "0" and null are not the integer zero, so they answer true yet find no light.
        EXPECT_EQ(answer, c.answer) << c.expression;
        EXPECT_EQ(found, c.light) << c.expression;
    }
}

TEST(EntityLookupWithoutEngine, EveryLookupGivesNothing)
{
    // Only the folder, the services and a bare entity manager exist here: no engine, rooms or
    // threads.
    brelk::testing::ScopedWorkingDirectory folder;
    brelk::testing::ScopedServices services;
    const bk::EntityManager& entities = services.install<bk::EntityManager>();
    // Each id is the first id of one kind, and with nothing created none of them resolve.
    for (int id : {1000, 2000, 3000, 100000, 300000})
    {
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Entity>(id), nullptr) << id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Room>(id), nullptr) << id;
        EXPECT_EQ(entities.getScriptObjectFromId<bk::Light>(id), nullptr) << id;
        EXPECT_EQ(entities.getActorFromId(id), nullptr) << id;
        EXPECT_EQ(entities.getRoomFromId(id), nullptr) << id;
        EXPECT_EQ(entities.getObjectFromId(id), nullptr) << id;
        EXPECT_EQ(entities.getThreadFromId(id), nullptr) << id;
    }
    // A null VM maps to no thread rather than failing.
    EXPECT_EQ(entities.getThreadFromVm(nullptr), nullptr);
}

} // namespace
