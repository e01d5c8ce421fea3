/*
 * Creates each engine service and publishes it through its Locator, then resets them in exactly
 * the reverse order. The logger is set first and reset last, so it exists while every other
 * service is created and reset.
 */
#include "core/Services.h"

#include "services/AchievementManager.h"
#include "services/CommandManager.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Preferences.h"
#include "services/RandomNumberGenerator.h"
#include "services/SoundManager.h"
#include "services/TextDatabase.h"
#include "world/ResourceManager.h"

#include <memory>

namespace bk {

void Services::init()
{
    // Set before anything else so the logInfo call on the next line has a logger to reach.
    Locator<Logger>::set(std::make_shared<Logger>());
    logInfo("Init services");
    Locator<RandomNumberGenerator>::set(std::make_shared<RandomNumberGenerator>());
    Locator<CommandManager>::set(std::make_shared<CommandManager>());
    Locator<AchievementManager>::set(std::make_shared<AchievementManager>());
    Locator<Preferences>::set(std::make_shared<Preferences>());
    // The data path depends on the preference "devPath": the packs mount after the preferences.
    Locator<EngineSettings>::set(std::make_shared<EngineSettings>());
    // Called on the published instance after Preferences is set, and before the entity, sound,
    // text and resource services are created.
    Locator<EngineSettings>::get()->loadPacks();
    Locator<EntityManager>::set(std::make_shared<EntityManager>());
    Locator<SoundManager>::set(std::make_shared<SoundManager>());
    Locator<TextDatabase>::set(std::make_shared<TextDatabase>());
    Locator<ResourceManager>::set(std::make_shared<ResourceManager>());
}

void Services::release()
{
    Locator<ResourceManager>::reset();
    Locator<TextDatabase>::reset();
    Locator<SoundManager>::reset();
    Locator<EntityManager>::reset();
    Locator<EngineSettings>::reset();
    Locator<Preferences>::reset();
    Locator<AchievementManager>::reset();
    Locator<CommandManager>::reset();
    Locator<RandomNumberGenerator>::reset();
    Locator<Logger>::reset();
}

} // namespace bk
