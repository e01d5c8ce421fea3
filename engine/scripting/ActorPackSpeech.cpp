// The actor pack: actors and objects saying lines, lines at room positions, and their talk colours and
// offsets.

#include "scripting/ActorPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Entity.h"

#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace bk {

namespace {

/// The string elements of the array at the index, in order.
std::vector<std::string> stringsOf(HSQUIRRELVM v, SQInteger index)
{
    // The iterator starts as null, and each sq_next pushes a key and a value; popping both leaves
    // the iterator for the next round. Non-string elements are skipped, and the guard removes the
    // iterator once sq_next fails at the end. The index must be absolute, because the pushes shift
    // relative ones.
    std::vector<std::string> texts;
    ScriptStackGuard guard(v);
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, index)))
    {
        std::string text;
        if (ScriptArgs::get(v, -1, text))
            texts.push_back(std::move(text));
        sq_pop(v, 2);
    }
    return texts;
}

/// The speaker says (or mumbles) the texts from the index on: the strings of an array there, else every
/// argument from there to the last, each of which must be a string.
SQInteger say(HSQUIRRELVM v, bool mumble)
{
    Entity* speaker = nullptr;
    SQInteger first = 2;
    // Actors and objects are tables, so a table in argument 2 is taken as the speaker and the
    // texts start at 3. Any other argument 2 makes the current actor speak, with the texts
    // starting at 2. A table that is no entity leaves the speaker null, which then fails.
    if (ScriptArgs::getType(v, 2) == OT_TABLE)
    {
        ScriptArgs::get(v, 2, speaker);
        first = 3;
    }
    else
    {
        speaker = ActorPack::engine().getCurrentActor();
    }
    if (speaker == nullptr)
        return ScriptArgs::fail(v, "actor/object");

    // In the array form, only that array is used and later arguments are ignored. An empty array
    // says nothing and still succeeds.
    if (ScriptArgs::getType(v, first) == OT_ARRAY)
    {
        for (const std::string& text : stringsOf(v, first))
            speaker->say(text, mumble);
        return 0;
    }
    // Lines are said in argument order. A non-string argument raises an error after the earlier
    // lines have already been queued. If there are no text arguments, nothing is said.
    for (SQInteger index = first; index <= ScriptArgs::top(v); ++index)
    {
        std::string text;
        if (!ScriptArgs::get(v, index, text))
            return ScriptArgs::fail(v, "text");
        speaker->say(text, mumble);
    }
    return 0;
}

} // namespace

SQInteger ActorPack::actorTalking(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    // Only a call with exactly one argument names the actor; with no arguments the current actor
    // is asked. A null actor reports false.
    if (ScriptArgs::top(v) == 2)
    {
        if (!ScriptArgs::get(v, 2, actor))
            return ScriptArgs::fail(v, "actor");
    }
    else
    {
        actor = engine().getCurrentActor();
    }
    ScriptEngine::push(v, actor != nullptr && actor->isTalking());
    return 1;
}

SQInteger ActorPack::sayLine(HSQUIRRELVM v)
{
    // every other talker stops first, whatever the call then finds wrong
    Actor* keep = nullptr;
    // When argument 2 is not an actor (an object or a text), the current actor is the one kept
    // talking.
    if (!ScriptArgs::get(v, 2, keep))
        keep = engine().getCurrentActor();
    engine().stopTalkingExcept(keep);
    return say(v, false);
}

SQInteger ActorPack::mumbleLine(HSQUIRRELVM v)
{
    // Unlike sayLine, mumbling leaves the other talkers alone.
    return say(v, true);
}

SQInteger ActorPack::sayLineAt(HSQUIRRELVM v)
{
    glm::ivec2 position;
    if (!ScriptArgs::get(v, 2, position.x))
        return ScriptArgs::fail(v, "x");
    if (!ScriptArgs::get(v, 3, position.y))
        return ScriptArgs::fail(v, "y");
    std::string text;
    // There are two forms. An integer at 4 is a colour, followed by a duration at 5 and the text
    // at 6. Otherwise an actor is at 4 and the text at 6, and argument 5 is not read.
    if (ScriptArgs::getType(v, 4) == OT_INTEGER)
    {
        SQInteger colour = 0;
        ScriptArgs::get(v, 4, colour);
        bkf::TimeSpan duration;
        if (!ScriptArgs::get(v, 5, duration))
            return ScriptArgs::fail(v, "time");
        if (!ScriptArgs::get(v, 6, text))
            return ScriptArgs::fail(v, "text");
        engine().sayLineAt(position, fromRgb(colour), duration, text);
        return 0;
    }
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 4, actor))
        return ScriptArgs::fail(v, "actor");
    if (!ScriptArgs::get(v, 6, text))
        return ScriptArgs::fail(v, "text");
    engine().sayLineAt(position, *actor, text);
    return 0;
}

SQInteger ActorPack::stopTalking(HSQUIRRELVM v)
{
    // With no arguments, only the current actor stops, if there is one. Any integer argument,
    // whatever its value, goes to the engine-wide stopTalking instead.
    if (ScriptArgs::top(v) == 1)
    {
        if (Actor* actor = engine().getCurrentActor())
            actor->stopTalking();
        return 0;
    }
    if (ScriptArgs::getType(v, 2) == OT_INTEGER)
    {
        engine().stopTalking();
        return 0;
    }
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor/object");
    entity->stopTalking();
    return 0;
}

SQInteger ActorPack::actorTalkColors(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor/object");
    SQInteger colour = 0;
    if (!ScriptArgs::get(v, 3, colour))
        return ScriptArgs::fail(v, "color");
    // The integer is converted by fromRgb and stored on the entity. This works for objects as well
    // as actors.
    entity->setTalkColor(fromRgb(colour));
    return 0;
}

SQInteger ActorPack::actorTalkOffset(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor/object");
    glm::ivec2 offset;
    if (!ScriptArgs::get(v, 3, offset.x))
        return ScriptArgs::fail(v, "x");
    if (!ScriptArgs::get(v, 4, offset.y))
        return ScriptArgs::fail(v, "y");
    entity->setTalkOffset(offset);
    return 0;
}

} // namespace bk
