// The verb panel, the inventory and the actor icons as they draw on the interface sheets, read back.

#include "core/ActorIcons.h"
#include "core/Engine.h"
#include "core/Hud.h"
#include "core/Inventory.h"
#include "core/VerbUiColors.h"

#include <EngineTestHost.h>
#include <GlTestContext.h>
#include <InterfaceSheets.h>
#include <PackWriter.h>
#include <TsvWriter.h>

#include <bkf/Color.h>
#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <services/Locator.h>
#include <services/Preferences.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

/// The colour channels match (alpha aside).
::testing::AssertionResult rgbNear(const bkf::Image& image, int x, int y, Rgba expected, int tolerance = 3)
{
    const Rgba actual = glPixel(image, static_cast<unsigned>(x), static_cast<unsigned>(y));
    expected[3] = actual[3];
    return nearPixel(actual, expected, tolerance) << " at (" << x << ", " << y << ")";
}

/// An actor of a new room "Hall" carrying one object for each icon name.
bk::Actor& carrying(EngineTestHost& host, const std::string& name, const std::vector<std::string>& icons)
{
    bk::Room& room = host.addRoom("Hall");
    bk::Actor& actor = host.addActor(name);
    actor.setRoom(&room);
    for (const std::string& icon : icons)
    {
        bk::Object* pObject = room.createObject();
        pObject->setIcon(icon);
        actor.pickupObject(pObject);
    }
    return actor;
}

/// Nine keys.
const std::vector<std::string> NineKeys(9, "key");

class InterfaceDrawGl : public GlTest
{
protected:
    InterfaceDrawGl() : hud(host.engine().getHud())
    {
        const auto& images = InterfaceSheets::verbImages();
        for (int k = 0; k < 10; ++k)
            hud.setVerb(0, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "", "", ""});
        bk::VerbUiColors colors;
        colors.verbNormalTint = bkf::Color(255, 0, 0, 255);
        colors.verbHighlight = bkf::Color(255, 255, 0, 255);
        colors.verbHighlightTint = bkf::Color(0, 255, 255, 255);
        colors.inventoryBackground = bkf::Color(0, 0, 255, 255);
        colors.inventoryFrame = bkf::Color(255, 0, 255, 255);
        hud.setVerbUiColors(0, colors);
        hud.setCurrentActorIndex(0);
        hud.setCurrentVerb(hud.getVerb(1));
        hud.setMousePosition({900, 100});
    }

    /// The drawable on a white 1280 x 720 target.
    static bkf::Image draw(const bkf::Drawable& drawable)
    {
        bkf::RenderTexture target({1280, 720});
        target.clear(bkf::Colors::White);
        drawable.draw(target, {});
        return target.captureFramebuffer(target.getHandle());
    }

    EngineTestHost host;
    bk::Hud& hud;
};

/// Inside the frame of verb 2 (button 1) and of verb 6 (button 5); on the backing between frames.
constexpr glm::ivec2 Verb2{60, 590};
constexpr glm::ivec2 Verb6{273, 642};
constexpr glm::ivec2 BackingOnly{5, 700};

TEST_F(InterfaceDrawGl, TheBackingDarkensAndTheVerbsTakeTheSlotsColours)
{
    const bkf::Image image = draw(hud);
    // black at alpha 0.33 over white
    EXPECT_TRUE(rgbNear(image, BackingOnly.x, BackingOnly.y, {171, 171, 171, 255}));
    EXPECT_TRUE(rgbNear(image, 700, 400, {255, 255, 255, 255})) << "above the backing";
    // white texels take the highlight tint; with the inverted highlight the others are tinted by
    // the highlight colour: cyan x yellow
    EXPECT_TRUE(rgbNear(image, Verb2.x, Verb2.y, {0, 255, 0, 255}));
    EXPECT_TRUE(rgbNear(image, Verb6.x, Verb6.y, {0, 255, 0, 255}));

    hud.setMousePosition({300, 640}); // over button 5
    const bkf::Image hovered = draw(hud);
    EXPECT_TRUE(rgbNear(hovered, Verb6.x, Verb6.y, {0, 255, 255, 255})) << "the highlighted verb stays white";
    EXPECT_TRUE(rgbNear(hovered, Verb2.x, Verb2.y, {0, 255, 0, 255}));

    host.engine().getPreferences().setUserPreference("invertVerbHighlight", false);
    const bkf::Image plain = draw(hud);
    EXPECT_TRUE(rgbNear(plain, Verb6.x, Verb6.y, {0, 255, 0, 255}));
    EXPECT_TRUE(rgbNear(plain, Verb2.x, Verb2.y, {0, 255, 255, 255}));
}

TEST_F(InterfaceDrawGl, TheVerbPicturesFollowTheLanguageOfTheTexts)
{
    auto& preferences = host.engine().getPreferences();
    preferences.setUserPreference("language", "de");
    EXPECT_TRUE(rgbNear(draw(hud), Verb2.x, Verb2.y, {0, 255, 0, 255})) << "no German texts: the verbs stay English";
    for (const char* language : {"fr", "de"})
        std::ofstream(host.folder() / ("MarrowfenText_" + std::string(language) + ".tsv")) << "1\tx\n";
    preferences.setUserPreference("language", "fr");
    EXPECT_TRUE(rgbNear(draw(hud), Verb2.x, Verb2.y, {0, 255, 0, 255})) << "the sheet has the French pictures";
    preferences.setUserPreference("language", "de");
    EXPECT_TRUE(rgbNear(draw(hud), Verb2.x, Verb2.y, {171, 171, 171, 255})) << "no German pictures: none drawn";
    preferences.setUserPreference("language", "en");
    EXPECT_TRUE(rgbNear(draw(hud), Verb2.x, Verb2.y, {0, 255, 0, 255}));
}

TEST_F(InterfaceDrawGl, TheTallBackingServesTheSentenceInThePanel)
{
    host.engine().getPreferences().setUserPreference("hudSentence", true);
    const bkf::Image image = draw(hud);
    EXPECT_TRUE(rgbNear(image, 5, 510, {171, 171, 171, 255}));
    EXPECT_TRUE(rgbNear(image, 5, 495, {255, 255, 255, 255}));
}

TEST_F(InterfaceDrawGl, NothingIsDrawnHiddenWithoutASlotOrWithoutAWalkToVerb)
{
    hud.setVisible(false);
    EXPECT_TRUE(rgbNear(draw(hud), BackingOnly.x, BackingOnly.y, {255, 255, 255, 255}));
    hud.setVisible(true);
    hud.setVerb(0, 0, bk::Verb{});
    EXPECT_TRUE(rgbNear(draw(hud), BackingOnly.x, BackingOnly.y, {255, 255, 255, 255}));
    hud.setVerb(0, 0, bk::Verb{1, "walkto", "", "", ""});
    hud.setCurrentActorIndex(-1);
    EXPECT_TRUE(rgbNear(draw(hud), BackingOnly.x, BackingOnly.y, {255, 255, 255, 255}));
}

TEST_F(InterfaceDrawGl, AVerbWithoutAFrameIsSkipped)
{
    hud.setVerb(0, 1, bk::Verb{2, "nosuchverb", "", "", ""});
    const bkf::Image image = draw(hud);
    EXPECT_TRUE(rgbNear(image, Verb2.x, Verb2.y, {171, 171, 171, 255}));
    EXPECT_TRUE(rgbNear(image, Verb6.x, Verb6.y, {0, 255, 0, 255}));
}

TEST_F(InterfaceDrawGl, TheInventoryShowsSlotsArrowsAndScaledIcons)
{
    std::vector<std::string> icons = NineKeys;
    icons[1] = "coin";
    bk::Actor& joe = carrying(host, "Joe", icons);
    hud.setCurrentActor(&joe);
    const bkf::Image image = draw(hud.getInventory());
    // slot 0 centred at (697, 573): the key's 8 x 8 scaled by 4 covers 681..713
    EXPECT_TRUE(rgbNear(image, 697, 573, {255, 128, 0, 255}));
    EXPECT_TRUE(rgbNear(image, 711, 587, {255, 128, 0, 255}));
    // beyond the icon: the slot's background, blue at half alpha over white
    EXPECT_TRUE(rgbNear(image, 679, 555, {127, 127, 255, 255}, 4));
    // slot 1 (744, 573): the trimmed coin, centred as its untrimmed 10 x 10 source: 6 x 6 at (1, 1)
    // scaled by 4 covers 744 - 20 + 4 .. 744 - 20 + 28
    EXPECT_TRUE(rgbNear(image, 744, 573, {255, 255, 0, 255}));
    EXPECT_TRUE(rgbNear(image, 744 - 18, 573, {127, 127, 255, 255}, 4)) << "the coin's transparent margin";
    // the down arrow at (653, 647), 20 x 40, in verbNormal (black by default); no up arrow
    EXPECT_TRUE(rgbNear(image, 660, 660, {0, 0, 0, 255}));
    EXPECT_TRUE(rgbNear(image, 660, 570, {255, 255, 255, 255}));
}

TEST_F(InterfaceDrawGl, AnInventoryGivenNoColoursDrawsInTheDefaultOnes)
{
    bk::Actor& joe = carrying(host, "Joe", NineKeys);
    bk::Inventory inventory;
    inventory.setTextureManager(&host.engine().getResourceManager());
    inventory.setCurrentActor(&joe);
    ASSERT_EQ(inventory.getVerbUiColors(), nullptr);
    const bkf::Image image = draw(inventory);
    // the default set is opaque black: the slot's background at half alpha over white, the arrow black
    EXPECT_TRUE(rgbNear(image, 679, 555, {127, 127, 127, 255}, 4));
    EXPECT_TRUE(rgbNear(image, 660, 660, {0, 0, 0, 255}));
    EXPECT_TRUE(rgbNear(image, 697, 573, {255, 128, 0, 255})) << "the icon keeps its own colours";
}

TEST_F(InterfaceDrawGl, IconsNamingAFrameTheSheetLacksAreSkipped)
{
    bk::Actor& a = carrying(host, "A", {"no_such_item", "key"});
    ASSERT_TRUE(host.run("A.icon <- \"no_such_icon\""));
    host.engine().addSelectableActor(1, &a);
    host.engine().setCurrentActor(&a, false);

    const bkf::Image inventory = draw(hud.getInventory());
    EXPECT_TRUE(rgbNear(inventory, 697, 573, {127, 127, 255, 255}, 4)) << "slot 0 shows only its background";
    EXPECT_TRUE(rgbNear(inventory, 744, 573, {255, 128, 0, 255})) << "the next icon is drawn";

    bk::ActorIcons& icons = host.engine().getActorIcons();
    icons.flash(false);
    const bkf::Image closed = draw(icons);
    // the background and the frame bar at half alpha, nothing between them
    EXPECT_TRUE(rgbNear(closed, 1250, 35, {127, 127, 255, 255}, 4));
    EXPECT_TRUE(rgbNear(closed, 1250, 31 - 22, {191, 63, 255, 255}, 4));
}

/// Writes the interface's pack without one sheet; removed with the object.
class PackWithout
{
public:
    explicit PackWithout(const std::string& sheet)
        : m_path(std::filesystem::path(::testing::TempDir()) / ("without-" + sheet) / "Test.qzpack")
    {
        std::filesystem::create_directories(m_path.parent_path());
        TsvWriter texts;
        for (const auto& [id, text] : InterfaceSheets::texts())
            texts.add(id, text);
        PackWriter pack;
        pack.add("MarrowfenText_en.tsv", texts.build());
        for (const auto& [name, bytes] : InterfaceSheets::packEntries())
            if (name.rfind(sheet + ".", 0) != 0)
                pack.add(name, bytes);
        pack.write(m_path);
    }
    ~PackWithout() { std::filesystem::remove_all(m_path.parent_path()); }
    PackWithout(const PackWithout&) = delete;
    PackWithout& operator=(const PackWithout&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

using MissingInterfaceSheetGl = GlTest;

TEST_F(MissingInterfaceSheetGl, AnInventorySheetMissingFromThePacksIsWarnedOfAndDrawsNothing)
{
    struct Case
    {
        const char* sheet;
        /// Slot 3's centre, where its key lies over the slot's background.
        Rgba slot3;
        /// Inside the down arrow.
        Rgba arrow;
    };
    const Case cases[] = {
        {"GameSheet", {255, 255, 255, 255}, {255, 255, 255, 255}},  // no slots and no arrows
        {"InventoryItems", {127, 127, 127, 255}, {0, 0, 0, 255}},   // the slots and arrows, no icons
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheet);
        const PackWithout pack(c.sheet);
        EngineTestOptions options;
        options.packs = {pack.path()};
        EngineTestHost host(options);
        EXPECT_TRUE(host.logHas("warning", std::string("The sprite sheet ") + c.sheet +
                                               " is missing: the inventory is drawn without it"))
            << host.logText();

        bk::Actor& joe = carrying(host, "Joe", NineKeys);
        bk::Hud& hud = host.engine().getHud();
        hud.setCurrentActorIndex(0);
        hud.setCurrentActor(&joe);
        bkf::RenderTexture target({1280, 720});
        target.clear(bkf::Colors::White);
        hud.getInventory().draw(target, {});
        const bkf::Image image = target.captureFramebuffer(target.getHandle());
        EXPECT_TRUE(rgbNear(image, 838, 573, c.slot3, 4));
        EXPECT_TRUE(rgbNear(image, 660, 660, c.arrow));
    }
}

TEST_F(InterfaceDrawGl, ActorIconsShowTheCurrentActorAndOpenWithTheOthersAndTheGear)
{
    bk::Room& room = host.addRoom("Hall");
    bk::Actor& a = host.addActor("A");
    bk::Actor& b = host.addActor("B");
    ASSERT_TRUE(host.run("A.icon <- \"icon_a\"; B.icon <- \"icon_b\""));
    a.setRoom(&room);
    b.setRoom(&room);
    host.engine().addSelectableActor(1, &a);
    host.engine().addSelectableActor(2, &b);
    host.engine().setCurrentActor(&a, false);
    bk::ActorIcons& icons = host.engine().getActorIcons();
    icons.flash(false); // alpha 0.5 while closed

    const bkf::Image closed = draw(icons);
    // the icon, 16 x 16 at scale 2, centred at (1250, 31), at half alpha over the background at half
    // alpha (blue) over white
    EXPECT_TRUE(rgbNear(closed, 1250, 35, {163, 113, 127, 255}, 4));
    // the background (24 x 24 at scale 2) in the slot's inventory background
    EXPECT_TRUE(rgbNear(closed, 1250 - 20, 40, {127, 127, 255, 255}, 4));
    // the frame bar (the top 4 rows of the 24 x 24 source) in the slot's frame colour
    EXPECT_TRUE(rgbNear(closed, 1250, 31 - 22, {191, 63, 255, 255}, 4));
    EXPECT_TRUE(rgbNear(closed, 1250, 91, {255, 255, 255, 255})) << "closed: no other icon";

    icons.setMousePosition({1250, 30});
    host.clock().advance(EngineTestHost::Step);
    icons.update(EngineTestHost::Step);
    host.clock().advance(bkf::TimeSpan::seconds(1.0f));
    icons.update(EngineTestHost::Step);
    const bkf::Image open = draw(icons);
    EXPECT_TRUE(rgbNear(open, 1250, 35, {200, 100, 0, 255}));
    EXPECT_TRUE(rgbNear(open, 1250, 95, {0, 100, 200, 255})) << "B below";
    EXPECT_TRUE(rgbNear(open, 1250, 155, {64, 64, 64, 255})) << "the gear";
    EXPECT_TRUE(rgbNear(open, 1250 - 20, 160, {0, 0, 0, 255})) << "the gear's black background";

    icons.setVisible(false);
    EXPECT_TRUE(rgbNear(draw(icons), 1250, 35, {255, 255, 255, 255})) << "the interface is hidden";
    icons.setVisible(true);
    host.engine().setActorSlotSelectable(bk::ActorSlotSelectableMode::On |
                                         bk::ActorSlotSelectableMode::TemporaryUnselectable);
    EXPECT_TRUE(rgbNear(draw(icons), 1250, 35, {255, 255, 255, 255}));
}

} // namespace
} // namespace brelk::testing
