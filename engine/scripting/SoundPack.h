/*
 * Declares the sound pack, a PackOf<SoundPack> whose registerPack binds script names to the static
 * natives declared here, all defined in SoundPack.cpp. Each native follows the Squirrel native
 * form: it takes the VM, reads its arguments from the stack and returns how many values it left
 * there, 0 or 1.
 */
#pragma once

#include "scripting/Pack.h"

#include <squirrel.h>

namespace bk {

class Engine;

/// The script functions of sounds: definition, playing, stopping, volumes and sound triggers.
class SoundPack final : public PackOf<SoundPack>
{
public:
    void registerPack() const override;

    static SQInteger actorSound(HSQUIRRELVM v);
    static SQInteger defineSound(HSQUIRRELVM v);
    static SQInteger fadeOutSound(HSQUIRRELVM v);
    static SQInteger isSoundPlaying(HSQUIRRELVM v);
    static SQInteger loadSound(HSQUIRRELVM v);
    static SQInteger loopSound(HSQUIRRELVM v);
    static SQInteger loopObjectSound(HSQUIRRELVM v);
    static SQInteger loopMusic(HSQUIRRELVM v);
    static SQInteger masterSoundVolume(HSQUIRRELVM v);
    static SQInteger playMusic(HSQUIRRELVM v);
    static SQInteger playSound(HSQUIRRELVM v);
    static SQInteger playSoundVolume(HSQUIRRELVM v);
    static SQInteger playObjectSound(HSQUIRRELVM v);
    static SQInteger soundVolume(HSQUIRRELVM v);
    static SQInteger soundMixVolume(HSQUIRRELVM v);
    static SQInteger musicMixVolume(HSQUIRRELVM v);
    static SQInteger talkieMixVolume(HSQUIRRELVM v);
    static SQInteger stopAllSounds(HSQUIRRELVM v);
    static SQInteger stopSound(HSQUIRRELVM v);
};

} // namespace bk
