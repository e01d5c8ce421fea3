/*
 * Reads script ids and finds sound objects for the entity manager. getScriptId reads a table's raw
 * integer "_id" from a Squirrel stack slot. The sound lookups turn that id into a definition or a
 * playing sound by scanning the located SoundManager. Every function that touches the stack
 * records its top first and restores it with sq_settop, so the caller sees the stack unchanged.
 */
#include "services/EntityManager.h"

#include "services/Locator.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"

namespace bk {
namespace {

std::shared_ptr<SoundDefinition> findDefinition(SQInteger id)
{
    // The range check avoids scanning for ids of other kinds; a missing SoundManager also gives an
    // empty result.
    if (!EntityManager::SoundIds.contains(id))
        return {};
    const SoundManager* sounds = Locator<SoundManager>::get();
    if (sounds == nullptr)
        return {};
    for (const auto& definition : sounds->getSoundDefinitions())
    {
        if (definition->getId() == id)
            return definition;
    }
    return {};
}

} // namespace

std::optional<SQInteger> EntityManager::getScriptId(HSQUIRRELVM vm, SQInteger index)
{
    if (sq_gettype(vm, index) != OT_TABLE)
        return std::nullopt;
    HSQOBJECT table;
    // The handle is taken before anything is pushed, so the table can be pushed again to the top.
    sq_getstackobj(vm, index, &table);
    // Two slots are needed: one for the table copy and one for the key, which rawget replaces with
    // the value.
    if (SQ_FAILED(sq_reservestack(vm, 2)))
        return std::nullopt;
    const SQInteger top = sq_gettop(vm);
    sq_pushobject(vm, table);
    sq_pushstring(vm, "_id", -1);
    std::optional<SQInteger> id;
    // A raw get skips delegates and metamethods, so only an "_id" stored in the table itself
    // counts.
    if (SQ_SUCCEEDED(sq_rawget(vm, -2)) && sq_gettype(vm, -1) == OT_INTEGER)
    {
        SQInteger value = 0;
        sq_getinteger(vm, -1, &value);
        id = value;
    }
    sq_settop(vm, top);
    return id;
}

Sound* EntityManager::getSoundFromId(int id) const
{
    if (!SoundIds.contains(id))
        return nullptr;
    const SoundManager* sounds = Locator<SoundManager>::get();
    if (sounds == nullptr)
        return nullptr;
    for (const auto& definition : sounds->getSoundDefinitions())
    {
        if (definition->getId() == id)
            return definition.get();
    }
    // Playing sounds are searched only after every definition; empty slots are skipped.
    for (const auto& slot : sounds->getSlots())
    {
        if (slot && slot->getId() == id)
            return slot.get();
    }
    return nullptr;
}

std::shared_ptr<SoundDefinition> EntityManager::getSoundDefinition(HSQUIRRELVM vm, SQInteger index) const
{
    const auto id = getScriptId(vm, index);
    return id ? findDefinition(*id) : nullptr;
}

std::shared_ptr<SoundDefinition> EntityManager::getSoundDefinition(HSQUIRRELVM vm, const std::string& name) const
{
    if (SQ_FAILED(sq_reservestack(vm, 2)))
        return {};
    const SQInteger top = sq_gettop(vm);
    std::shared_ptr<SoundDefinition> definition;
    sq_pushroottable(vm);
    sq_pushstring(vm, name.c_str(), static_cast<SQInteger>(name.size()));
    // An ordinary lookup in the root table. On success the value takes the key's place at the top,
    // which is index -1.
    if (SQ_SUCCEEDED(sq_get(vm, -2)))
        definition = getSoundDefinition(vm, -1);
    sq_settop(vm, top);
    return definition;
}

} // namespace bk
