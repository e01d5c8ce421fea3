#pragma once

// The engine test host with the menus' art and texts, and a pointer script for the controls.

#include "EngineTestHost.h"
#include "GlTestContext.h"
#include "MenuFixture.h"

#include <core/Engine.h>

#include <utility>
#include <vector>

namespace brelk::testing {

inline EngineTestOptions menuOptions()
{
    EngineTestOptions options;
    options.texts = {{99904, "BACK"},  {99907, "YES"},   {99908, "NO"},     {99909, "QUIT?"},
                     {99962, "NEXT"},  {99963, "PREV"},  {1, "PLAY"},       {2, "MUSIC"},
                     {3, "SOUND"},     {4, "ON"},        {5, "OFF"},        {6, "AUTO"},
                     {99901, "AUTO"},  {99910, "LOAD"},  {99911, "SAVE"},   {99955, "(EASY) EASY"},
                     {99913, "OPTIONS"}, {99915, "QUIT"},   {99916, "SOUND"},  {99917, "VIDEO"},
                     {99918, "CONTROLS"}, {99919, "TEXT"},  {99961, "HELP"},   {99937, "SFX"},
                     {99938, "MUSIC"}, {99939, "VOICE"},    {99927, "FULL"},   {99929, "SAFE"},
                     {99965, "TP"},    {99971, "JOKES"},    {99940, "PAD"},    {99960, "SYNC"},
                     {99964, "INVERT"}, {99933, "RFONTS"},  {99934, "RVERBS"}, {99935, "CLASSIC"},
                     {99941, "SPEED"}, {99942, "SHOW"},     {99943, "HEAR"},   {98001, "EN"},
                     {98003, "FR"},    {98005, "IT"},       {98007, "DE"},     {98009, "ES"},
                     {99966, "INTRO"}, {99967, "MOUSE"},    {99968, "PADTIPS"}, {99969, "PADMAP"},
                     {99970, "KEYS"},  {99912, "NEW"}};
    return options;
}

class MenuTest : public GlTest
{
protected:
    MenuTest() { writeMenuAssets(host.folder()); }

    /// Sets the pointer (screen units: the target is 1280 x 720) and the left button.
    void pointer(glm::vec2 at, bool down)
    {
        host.input().mousePosition = glm::ivec2(at);
        host.input().leftButton = down;
    }

    EngineTestHost host{menuOptions()};
    bk::Engine& engine{host.engine()};
};

} // namespace brelk::testing
