/*
 * Tests for the verb panel: bounds checks on the slot and colour tables, hit testing of the
 * buttons against the mouse, lookup by id, mouse-over rules, fade timing, and sprite names built
 * from preferences. fillSlot0 fills slot 0 and makes it current, because lookups and hovering read
 * only the current slot. The preference test installs a Preferences service inside a scoped
 * working directory.
 */
#include "core/Hud.h"

#include <ScopedServices.h>
#include <ScopedWorkingDirectory.h>

#include <services/Preferences.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

/// A panel whose slot 0 holds the verbs 1 (walk to) and 11..19 on buttons 1..9.
void fillSlot0(bk::Hud& hud)
{
    hud.setVerb(0, 0, bk::Verb{1, "walkto", "walkTo", "Walk to", ""});
    for (int button = 1; button <= 9; ++button)
        hud.setVerb(0, button, bk::Verb{10 + button, "verb", "", "", ""});
    // Makes slot 0 current. Without this, getVerb and getHoveredVerb return null.
    hud.setCurrentActorIndex(0);
}

// The accepted range is slots 0..5 and buttons 0..9, so 6, 10 and -1 throw while (5, 9) does not.
TEST(Hud, SlotAndVerbIndicesOutsideTheTablesThrow)
{
    bk::Hud hud;
    EXPECT_THROW(hud.setVerb(6, 0, {}), std::out_of_range);
    EXPECT_THROW(hud.setVerb(0, 10, {}), std::out_of_range);
    EXPECT_THROW(hud.setVerb(-1, 0, {}), std::out_of_range);
    EXPECT_THROW((void)hud.getVerbSlot(6), std::out_of_range);
    EXPECT_THROW(hud.setVerbUiColors(6, {}), std::out_of_range);
    EXPECT_THROW((void)hud.getVerbUiColors(-1), std::out_of_range);
    EXPECT_NO_THROW(hud.setVerb(5, 9, {}));
}

TEST(Hud, HoveredVerbFollowsTheButtonRectangles)
{
    bk::Hud hud;
    EXPECT_EQ(hud.getHoveredVerb(), nullptr) << "no current slot";
    fillSlot0(hud);
    struct Case
    {
        glm::vec2 mouse;
        // 0 is free to mean no button, because the ids in use are 1 and 11..19.
        int expectedId; // 0: none
    };
    // The cases sit just inside and just outside button edges. At x 100, y 616 hits nothing but y
    // 617 hits 12, x 639 misses while 638.9 still hits 19, and y 564 is below the buttons.
    const Case cases[] = {
        {{100, 616}, 0}, {{100, 617}, 12}, {{213, 600}, 14}, {{639, 600}, 0},
        {{0, 565}, 11},  {{638.9f, 718.9f}, 19}, {{100, 564}, 0},
    };
    for (const Case& c : cases)
    {
        hud.setMousePosition(c.mouse);
        const bk::Verb* pVerb = hud.getHoveredVerb();
        EXPECT_EQ(pVerb != nullptr ? pVerb->id : 0, c.expectedId) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(Hud, GetVerbFindsTheFirstVerbWithTheIdInTheCurrentSlot)
{
    bk::Hud hud;
    fillSlot0(hud);
    // A second verb with id 12 on button 5. Lookup must still return the one on button 2.
    hud.setVerb(0, 5, bk::Verb{12, "second", "", "", ""});
    ASSERT_NE(hud.getVerb(12), nullptr);
    EXPECT_EQ(hud.getVerb(12)->image, "verb");
    // Address equality shows getVerb returns a pointer into the slot's own storage.
    EXPECT_EQ(hud.getVerb(12), &hud.getVerbSlot(0)[2]);
    EXPECT_EQ(hud.getVerb(99), nullptr);
    // -1 means no current slot, so even the walk-to id 1 is not found.
    hud.setCurrentActorIndex(-1);
    EXPECT_EQ(hud.getVerb(1), nullptr);
}

TEST(Hud, MouseOverNeedsAnActivePanelAndTheButtonRows)
{
    bk::Hud hud;
    hud.setMousePosition({1000, 700});
    EXPECT_FALSE(hud.isMouseOver());
    hud.setActive(true);
    // Once the panel is active, a point far to the right at y 700 counts as over it, but y 564
    // does not.
    EXPECT_TRUE(hud.isMouseOver()) << "the inventory lies there";
    hud.setMousePosition({1000, 564});
    EXPECT_FALSE(hud.isMouseOver());
}

TEST(Hud, FadesTakeOneSecondAndTurnBackFromTheCurrentAlpha)
{
    const bkf::TimeSpan tenth = bkf::TimeSpan::seconds(0.1f);
    bk::Hud hud;
    // Alpha starts at 1, and activating the panel does not change it.
    EXPECT_FLOAT_EQ(hud.getAlpha(), 1.0f) << "hidden at full opacity until the first fade out";
    hud.setActive(true);
    hud.update(tenth);
    EXPECT_FLOAT_EQ(hud.getAlpha(), 1.0f);
    hud.setActive(false);
    for (int i = 0; i < 5; ++i)
        hud.update(tenth);
    // Five tenths of fading out take alpha from 1 to 0.5, so a full fade lasts one second.
    EXPECT_NEAR(hud.getAlpha(), 0.5f, 1e-5f);
    // Calling setActive(false) again does not reset alpha, and the fade in then starts from 0.5,
    // giving 0.6 after a tenth.
    hud.setActive(false);
    hud.setActive(true);
    hud.update(tenth);
    EXPECT_NEAR(hud.getAlpha(), 0.6f, 1e-5f) << "a fade in continues from the current alpha";
    for (int i = 0; i < 10; ++i)
        hud.update(tenth);
    // Ten more tenths would reach 1.6, but alpha stops at 1, and the inventory's alpha matches it.
    EXPECT_FLOAT_EQ(hud.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(hud.getInventory().getAlpha(), 1.0f);
}

TEST(Hud, VerbSpriteNamesFollowTheLanguageAndRetroPreferences)
{
    const bk::Verb verb{2, "verb_look", "", "", ""};
    EXPECT_EQ(bk::Hud::getVerbName(verb), "verb_look_en") << "without preferences";
    brelk::testing::ScopedWorkingDirectory folder;
    // Declared after the folder, so the services are torn down first.
    brelk::testing::ScopedServices services;
    auto& preferences = services.install<bk::Preferences>();
    EXPECT_EQ(bk::Hud::getVerbName(verb), "verb_look_en");
    preferences.setUserPreference("language", "fr");
    preferences.setUserPreference("retroVerbs", true);
    // The language suffix defaults to en, and the retro flag adds retro before the language.
    EXPECT_EQ(bk::Hud::getVerbName(verb), "verb_look_retro_fr");
}

} // namespace
