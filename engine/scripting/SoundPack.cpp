/*
 * Connects the sound script functions to the SoundManager service. Each native reads its arguments
 * from stack slot 2 on through ScriptArgs, answers a bad required argument with ScriptArgs::fail
 * naming it, then calls the manager and returns how many values it pushed. Sounds and definitions
 * go back to scripts as fresh tables whose only slot "_id" holds the id. Natives that accept
 * either a playing sound or a definition try the SoundId read first and fall back to the
 * definition.
 */
#include "scripting/SoundPack.h"

#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "services/Logger.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "services/SoundTrigger.h"
#include "world/Entity.h"

#include <bkf/AudioChannel.h>

#include <memory>
#include <string>
#include <vector>

namespace bk {

namespace {

using Definition = std::shared_ptr<SoundDefinition>;

SoundManager& soundManager()
{
    return requireService<SoundManager>("sound manager");
}

/// Pushes a new table whose only slot "_id" holds the id of the sound object, or 0 for none.
SQInteger pushSoundTable(HSQUIRRELVM v, const Sound* sound)
{
    sq_newtable(v);
    sq_pushstring(v, "_id", -1);
    sq_pushinteger(v, sound ? sound->getId() : 0);
    sq_newslot(v, -3, SQFalse);
    // Returns 1 so a native can return this call directly as its count of pushed values; a null
    // sound still yields a table, with "_id" 0.
    return 1;
}

/// The optional loop count and fade-in time at `index` and `index + 1`: an argument that is not given
/// or is no number keeps its default.
void readLoopAndFade(HSQUIRRELVM v, SQInteger index, int& loops, bkf::TimeSpan& fadeIn)
{
    // The results of the reads are ignored, so a wrong-typed optional argument raises no script
    // error.
    if (ScriptArgs::isPassed(v, index))
        ScriptArgs::get(v, index, loops);
    if (ScriptArgs::isPassed(v, index + 1))
        ScriptArgs::get(v, index + 1, fadeIn);
}

/// Every sound in the slots 1 to 32 that plays that very definition.
template <typename TAction>
void forEachSoundOf(const SoundDefinition* definition, TAction action)
{
    const auto& sounds = soundManager();
    // Slot indices run from 1 to SlotCount inclusive; definitions are matched by pointer, not by
    // name.
    for (std::size_t index = 1; index <= SoundManager::SlotCount; ++index)
    {
        const auto sound = sounds.getSound(index);
        if (sound && sound->getSoundDefinition().get() == definition)
            action(*sound);
    }
}

/// Sets one of the manager's volumes (each clamped to 0..1 by the manager) from the first argument.
SQInteger setMixVolume(HSQUIRRELVM v, void (SoundManager::*setter)(float))
{
    // One body serves the master, sound, music and talk natives; the setter is chosen by member
    // pointer.
    float volume = 0.0f;
    if (!ScriptArgs::get(v, 2, volume))
        return ScriptArgs::fail(v, "volume");
    (soundManager().*setter)(volume);
    return 0;
}

/// Plays the definition at value 2 with the entity at value 3 as emitter; the loop count and fade-in
/// time may follow. A sound no channel took gives a table with "_id" 0 when playing once and null when
/// looping.
SQInteger playFromEntity(HSQUIRRELVM v, int defaultLoops)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "sound");
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 3, entity))
        return ScriptArgs::fail(v, "actor or object");
    int loops = defaultLoops;
    bkf::TimeSpan fadeIn = bkf::TimeSpan::Zero;
    readLoopAndFade(v, 4, loops, fadeIn);
    // The entity's id is passed as the emitter, where the unattached natives pass 0; loops and
    // fade-in may come from slots 4 and 5.
    const auto sound = soundManager().playSound(definition, loops, fadeIn, entity->getId());
    // Only defaultLoops picks null over a table: loopObjectSound(sound, obj, 3) with no channel
    // still returns null, and playObjectSound given loops -1 still returns a table.
    if (sound == nullptr && defaultLoops < 0)
        return 0;
    return pushSoundTable(v, sound.get());
}

} // namespace

void SoundPack::registerPack() const
{
    registerNatives({
        {"actorSound", &SoundPack::actorSound},
        {"defineSound", &SoundPack::defineSound},
        {"fadeOutSound", &SoundPack::fadeOutSound},
        {"isSoundPlaying", &SoundPack::isSoundPlaying},
        {"loadSound", &SoundPack::loadSound},
        {"loopSound", &SoundPack::loopSound},
        {"loopObjectSound", &SoundPack::loopObjectSound},
        {"loopMusic", &SoundPack::loopMusic},
        {"masterSoundVolume", &SoundPack::masterSoundVolume},
        {"playMusic", &SoundPack::playMusic},
        {"playSound", &SoundPack::playSound},
        {"playSoundVolume", &SoundPack::playSoundVolume},
        {"playObjectSound", &SoundPack::playObjectSound},
        {"soundVolume", &SoundPack::soundVolume},
        {"soundMixVolume", &SoundPack::soundMixVolume},
        {"musicMixVolume", &SoundPack::musicMixVolume},
        {"talkieMixVolume", &SoundPack::talkieMixVolume},
        {"stopAllSounds", &SoundPack::stopAllSounds},
        {"stopSound", &SoundPack::stopSound},
    });
}

SQInteger SoundPack::defineSound(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "filename");
    // The definition itself fills the table, so its "_id" is the definition's id.
    return pushSoundTable(v, soundManager().defineSound(name).get());
}

SQInteger SoundPack::loadSound(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "sound");
    definition->load();
    return 0;
}

SQInteger SoundPack::playSound(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "sound");
    // One play, no fade-in and emitter 0, unlike playObjectSound which passes an entity id.
    return pushSoundTable(v, soundManager().playSound(definition, 1, bkf::TimeSpan::Zero, 0).get());
}

SQInteger SoundPack::loopSound(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "sound");
    // Loops forever by default (-1); slots 3 and 4 may give a loop count and fade-in.
    int loops = -1;
    bkf::TimeSpan fadeIn = bkf::TimeSpan::Zero;
    readLoopAndFade(v, 3, loops, fadeIn);
    return pushSoundTable(v, soundManager().playSound(definition, loops, fadeIn, 0).get());
}

SQInteger SoundPack::playSoundVolume(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "sound");
    float volume = 0.0f;
    if (!ScriptArgs::get(v, 3, volume))
        return ScriptArgs::fail(v, "volume");
    // The volume is applied only when a channel took the sound; without one the table with "_id" 0
    // is still returned.
    const auto sound = soundManager().playSound(definition, 1, bkf::TimeSpan::Zero, 0);
    if (sound)
        sound->getChannel().setVolume(volume); // until the manager's next update
    return pushSoundTable(v, sound.get());
}

SQInteger SoundPack::playMusic(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "music");
    // playMusic plays once and loopMusic with -1; neither reads a loop count or fade-in from the
    // script.
    return pushSoundTable(v, soundManager().playMusic(definition, 1, bkf::TimeSpan::Zero).get());
}

SQInteger SoundPack::loopMusic(HSQUIRRELVM v)
{
    Definition definition;
    if (!ScriptArgs::get(v, 2, definition))
        return ScriptArgs::fail(v, "music");
    return pushSoundTable(v, soundManager().playMusic(definition, -1, bkf::TimeSpan::Zero).get());
}

SQInteger SoundPack::masterSoundVolume(HSQUIRRELVM v)
{
    return setMixVolume(v, &SoundManager::setMasterVolume);
}

SQInteger SoundPack::soundMixVolume(HSQUIRRELVM v)
{
    return setMixVolume(v, &SoundManager::setSoundVolume);
}

SQInteger SoundPack::musicMixVolume(HSQUIRRELVM v)
{
    return setMixVolume(v, &SoundManager::setMusicVolume);
}

SQInteger SoundPack::talkieMixVolume(HSQUIRRELVM v)
{
    return setMixVolume(v, &SoundManager::setTalkVolume);
}

SQInteger SoundPack::soundVolume(HSQUIRRELVM v)
{
    float volume = 0.0f;
    // The volume at slot 3 is checked before the target, so a missing volume fails even for a
    // valid sound; a target that is neither sound nor definition is ignored.
    if (!ScriptArgs::get(v, 3, volume))
        return ScriptArgs::fail(v, "volume");
    SoundId* sound = nullptr;
    Definition definition;
    if (ScriptArgs::get(v, 2, sound))
        sound->getChannel().setVolume(volume); // not clamped; until the manager's next update
    else if (ScriptArgs::get(v, 2, definition))
        soundManager().setVolume(definition.get(), volume);
    return 0;
}

SQInteger SoundPack::stopSound(HSQUIRRELVM v)
{
    SoundId* sound = nullptr;
    Definition definition;
    // A single sound stops with zero fade; a definition is handed to the manager; any other value
    // is ignored without error.
    if (ScriptArgs::get(v, 2, sound))
        sound->stop(bkf::TimeSpan::Zero);
    else if (ScriptArgs::get(v, 2, definition))
        soundManager().stopSound(definition);
    return 0;
}

SQInteger SoundPack::stopAllSounds(HSQUIRRELVM)
{
    soundManager().stopAllSounds();
    return 0;
}

SQInteger SoundPack::fadeOutSound(HSQUIRRELVM v)
{
    SoundId* sound = nullptr;
    // A failed read leaves sound null; slot 2 is then tried as a definition, only after the fade
    // time is validated.
    ScriptArgs::get(v, 2, sound);
    bkf::TimeSpan time;
    if (!ScriptArgs::get(v, 3, time))
        return ScriptArgs::fail(v, "fadeOut time");
    Definition definition;
    // For a definition, every slot playing it fades out over the same time; when slot 2 is
    // neither, the call only logs an error and the script gets no value.
    if (sound)
        sound->stop(time);
    else if (ScriptArgs::get(v, 2, definition))
        forEachSoundOf(definition.get(), [&](SoundId& each) { each.stop(time); });
    else
        logError("no sound to fadeOutSound");
    return 0;
}

SQInteger SoundPack::isSoundPlaying(HSQUIRRELVM v)
{
    SoundId* sound = nullptr;
    Definition definition;
    bool playing = false;
    // Pushes an integer 1 or 0, not a bool; for a definition it is 1 when any slot plays it, and
    // any other argument gives 0.
    if (ScriptArgs::get(v, 2, sound))
        playing = sound->isPlaying();
    else if (ScriptArgs::get(v, 2, definition))
        forEachSoundOf(definition.get(), [&](const SoundId& each) { playing = playing || each.isPlaying(); });
    sq_pushinteger(v, playing ? 1 : 0);
    return 1;
}

SQInteger SoundPack::playObjectSound(HSQUIRRELVM v)
{
    return playFromEntity(v, 1);
}

SQInteger SoundPack::loopObjectSound(HSQUIRRELVM v)
{
    return playFromEntity(v, -1);
}

SQInteger SoundPack::actorSound(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor or object");
    int number = 0;
    if (!ScriptArgs::get(v, 3, number))
        return ScriptArgs::fail(v, "triggerNumber");
    // Counts the arguments after the trigger number: actorSound(a, 2) does nothing, actorSound(a,
    // 2, 0) removes trigger 2, and actorSound(a, 2, s1, s2) sets trigger 2 to one built from [s1,
    // s2].
    const SQInteger count = ScriptArgs::top(v) - 3;
    if (count == 0)
        return 0;
    SQInteger zero = 1;
    // Only a single trailing integer 0 removes the trigger; a lone value that is not an integer
    // falls through and must be a definition.
    if (count == 1 && ScriptArgs::get(v, 4, zero) && zero == 0)
    {
        entity->removeTrigger(number);
        return 0;
    }
    std::vector<Definition> definitions;
    for (SQInteger index = 4; index <= ScriptArgs::top(v); ++index)
    {
        Definition definition;
        // Every value after the trigger number must be a definition; one bad value fails the whole
        // call before any trigger changes.
        if (!ScriptArgs::get(v, index, definition))
            return ScriptArgs::fail(v, "sounds");
        definitions.push_back(std::move(definition));
    }
    entity->setTrigger(number, entity->createSoundTrigger(engine(), definitions));
    return 0;
}

} // namespace bk
