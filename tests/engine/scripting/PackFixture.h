#pragma once

// The script engine with the services the packs' natives use (no engine): the natives that need only
// the VM and the services run here, registered straight from their packs.

#include "ScriptEngineFixture.h"

#include <NativeCases.h>

#include <scripting/GeneralPack.h>
#include <scripting/SystemPack.h>
#include <services/AchievementManager.h>
#include <services/Preferences.h>
#include <services/RandomNumberGenerator.h>
#include <services/SoundManager.h>

namespace brelk::testing {

class PackFixture : public ScriptEngineFixture
{
protected:
    PackFixture()
    {
        scripts->registerPack<bk::GeneralPack>();
        scripts->registerPack<bk::SystemPack>();
    }

    bk::RandomNumberGenerator& random = services.install<bk::RandomNumberGenerator>();
    bk::AchievementManager& achievements = services.install<bk::AchievementManager>();
    bk::Preferences& preferences = services.install<bk::Preferences>();
    bk::SoundManager& sounds = services.install<bk::SoundManager>();
    NativeCases cases{[this] { return services.logText(); }};
};

} // namespace brelk::testing
