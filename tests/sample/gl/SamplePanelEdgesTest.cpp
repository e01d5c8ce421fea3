// The edges of the verb panel in the sample game, in windows of several sizes: the sample's rooms are a
// quarter of the window's size or less, so a mouse read in the room's pixels reaches the panel in steps of
// four window pixels or more. Every pixel row drawn as a verb button, an inventory slot or arrow or an
// actor icon must answer a click, and a held button, as that thing, and never walk Wren; the row just
// above a verb button is the room's floor, and walks her.
#include "SamplePlayer.h"

#include "ScopedWorkingDirectory.h"

#include "core/ActorIcons.h"
#include "core/Hud.h"
#include "core/InputSource.h"
#include "core/Inventory.h"
#include "menus/StartScreenDialogImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

/// The window's size for this run.
glm::ivec2 g_window{1280, 720};

/// The first row of window pixels drawn as something whose top edge is at `top` of the 1280 x 720 screen:
/// a pixel is drawn as a shape when its centre lies in it.
int firstRowFrom(float top)
{
    return static_cast<int>(std::ceil(top * static_cast<float>(g_window.y) / 720.0f - 0.5f));
}

/// The window column under x of the 1280 x 720 screen.
int columnAt(float x)
{
    return static_cast<int>(x * static_cast<float>(g_window.x) / 1280.0f);
}

/// The top row of a rectangle of the screen, at its middle.
glm::ivec2 topRowOf(const bkf::Rect<float>& rect)
{
    return {columnAt((rect.min.x + rect.max.x) / 2.0f), firstRowFrom(rect.min.y)};
}

bkf::Rect<float> toFloat(const bkf::Rect<int>& rect)
{
    return {glm::vec2(rect.min), glm::vec2(rect.max)};
}

const bk::Inventory& inventory()
{
    return engine()->getHud().getInventory();
}

/// The hit box of inventory slot k: its size around its centre.
bkf::Rect<float> slotBox(int k)
{
    const bkf::Rect<float>& slot = inventory().getSlotRects().at(static_cast<std::size_t>(k));
    const glm::vec2 half = (slot.max - slot.min) / 2.0f;
    return {slot.min - half, slot.min + half};
}

/// The first verb button, on the panel's top row, and the id of the verb it shows in Wren's panel.
bkf::Rect<float> firstButton()
{
    return toFloat(bk::Hud::verbRects.at(0));
}
int firstButtonsVerb()
{
    const bk::Hud& hud = engine()->getHud();
    return hud.getVerbSlot(hud.getCurrentActorIndex()).at(1).id;
}

/// The click band of the actor icon i of the open column (0: the current actor's).
bkf::Rect<float> iconBand(int i)
{
    const float top = 4.0f + 60.0f * static_cast<float>(i);
    return {{1226.0f, top}, {1274.0f, top + 54.0f}};
}

/// Whether Wren walked since the case began.
struct Walks
{
    glm::vec2 from{0.0f, 0.0f};
    bool walked{false};
};

void runAtWindowSize(glm::ivec2 window)
{
    SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y));
    g_window = window;
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    auto walks = std::make_shared<Walks>();
    Player player(screenshotFolder(), 3);
    player.quickClicks(true); // each click pressed and let go between two updates, as a quick player clicks
    player.watch([walks] {
        if (const bk::Actor* wren = actor("wren"))
            walks->walked = walks->walked || wren->isWalking() || wren->getPosition() != walks->from;
    });

    // a case: Wren stands, the mouse goes to the point, a quick click or a button held there
    const auto standStill = [walks] {
        scriptValue("actorStopWalking(wren)");
        walks->from = actor("wren")->getPosition();
        walks->walked = false;
        return true;
    };
    const auto click = [&](const std::string& what, std::function<glm::ivec2()> at) {
        player.then("stand before " + what, standStill).clickAt(what, std::move(at));
    };
    const auto hold = [&](const std::string& what, std::function<glm::ivec2()> at) {
        auto reading = std::make_shared<int>(0);
        player.then("stand before holding " + what, standStill)
            .then("hold the button on " + what, [reading, at] {
                const int now = (*reading)++;
                if (now == 0)
                    PushedMouse::moveTo(at().x, at().y);
                else if (now == 3)
                    PushedMouse::button(true);
                else if (now == 15) // 36 updates: long enough to start running
                    PushedMouse::button(false);
                return now >= 18;
            });
    };
    const auto walkedNot = [walks](const std::string& what) {
        return [walks, what] {
            EXPECT_FALSE(walks->walked) << what << " walked Wren";
            return true;
        };
    };

    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .then("the window's size",
              [window] {
                  engine()->getApplication()->getWindow().setSize(window);
                  return true;
              })
        .waitFor("the window resized", [window] { return engine()->getInputSource().getTargetSize() == window; })
        .pause(5)
        .clickAt("New Game",
                 [] {
                     const glm::ivec2 at =
                         textPoint(engine()->getImpl().startScreenDialog.getImpl().buttons.at(1).getText());
                     return glm::ivec2(columnAt(static_cast<float>(at.x)), firstRowFrom(static_cast<float>(at.y)));
                 })
        .waitFor("the workshop",
                 [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game && quiet(); })
        .then("Wren holds the oil can", [] {
            engine()->execute("g.oilcanTaken = true; pickupObject(Workshop.oilcan, wren)");
            return holds("wren", "oilcan");
        })
        .pause(5);

    // the top row of a verb button chooses the verb; the row above it is the floor
    click("the top row of the first verb", [] { return topRowOf(firstButton()); });
    player.then("the first verb chosen, nobody walked", [walks] {
        EXPECT_EQ(engine()->getHud().getCurrentVerb()->id, firstButtonsVerb()) << "a click on the top row of a verb";
        EXPECT_FALSE(walks->walked) << "a click on the top row of a verb";
        return true;
    });
    // (the third column's top button, far to the right of where Wren stands)
    click("the row above a verb", [] { return topRowOf(toFloat(bk::Hud::verbRects.at(6))) - glm::ivec2(0, 1); });
    player.then("the floor walks", [walks] {
        EXPECT_TRUE(walks->walked) << "a click on the floor just above a verb walks Wren, from "
                                   << actor("wren")->getPosition().x << "," << actor("wren")->getPosition().y;
        return true;
    });

    // the top row of the oil can's slot looks at it: Wren says what she sees
    click("the top row of the oil can's slot", [] { return topRowOf(slotBox(0)); });
    player.waitFor("Wren talks about the oil can", [] { return actor("wren")->isTalking(); }, 100)
        .then("nobody walked to the oil can", walkedNot("a click on the top row of the oil can's slot"))
        .then("Wren says no more", [] {
            engine()->stopTalking();
            return true;
        });

    // an empty slot, on the panel's first row
    click("the top row of an empty slot", [] { return topRowOf(slotBox(1)); });
    player.then("an empty slot walks nobody", walkedNot("a click on the top row of an empty slot"));

    // held buttons on the same top rows, and on the up arrow's place (no arrow shown there: the panel)
    hold("the top row of the first verb", [] { return topRowOf(firstButton()); });
    player.then("held on the verb", walkedNot("a button held on the top row of a verb"));
    hold("the top row of the oil can's slot", [] { return topRowOf(slotBox(0)); });
    player.then("held on the oil can", walkedNot("a button held on the top row of the oil can's slot"))
        .then("Wren says no more after the held look", [] {
            engine()->stopTalking();
            return true;
        });
    hold("the top row of an empty slot", [] { return topRowOf(slotBox(1)); });
    player.then("held on an empty slot", walkedNot("a button held on the top row of an empty slot"));
    hold("the top row of the up arrow's place", [] { return topRowOf(inventory().getArrowUpRect()); });
    player.then("held on the arrows' place", walkedNot("a button held on the top row of the up arrow's place"));

    // eight spare cans more: the down arrow shows, and its top row scrolls down, the up arrow's up
    player.then("Wren carries nine things", [] {
        engine()->execute("for (local i = 0; i < 8; i++) { local can = createObject(); can.icon <- \"oilcan\";"
                          " can.name <- \"spare can\"; pickupObject(can, wren) }");
        return inventory().hasDownArrow();
    });
    click("the top row of the down arrow", [] { return topRowOf(inventory().getArrowDownRect()); });
    player.then("scrolled down", [walks] {
        EXPECT_TRUE(inventory().hasUpArrow()) << "a click on the top row of the down arrow scrolls";
        EXPECT_FALSE(walks->walked) << "a click on the top row of the down arrow";
        return true;
    });
    click("the top row of the up arrow", [] { return topRowOf(inventory().getArrowUpRect()); });
    player.then("scrolled up", [walks] {
        EXPECT_FALSE(inventory().hasUpArrow()) << "a click on the top row of the up arrow scrolls";
        EXPECT_FALSE(walks->walked) << "a click on the top row of the up arrow";
        return true;
    });

    // the actor icons: the top row of Wren's own icon opens the column, that of the gear the options
    hold("the top row of Wren's icon", [] { return topRowOf(iconBand(0)); });
    player.then("held on Wren's icon", walkedNot("a button held on the top row of Wren's icon"));
    click("the top row of Wren's icon", [] { return topRowOf(iconBand(0)); });
    player.then("the column opened", [walks] {
        EXPECT_TRUE(engine()->getActorIcons().isMouseOver()) << "the top row of Wren's icon is the icon";
        EXPECT_FALSE(walks->walked) << "a click on the top row of Wren's icon";
        return true;
    });
    player.pause(5);
    click("the top row of the gear", [] { return topRowOf(iconBand(1)); });
    player.then("the options", [walks] {
        EXPECT_EQ(engine()->getState(), bk::EngineState::Options) << "a click on the top row of the gear";
        EXPECT_FALSE(walks->walked) << "a click on the top row of the gear";
        engine()->showOptions(false);
        return true;
    });

    const ProgramRun run = runProgram(20000, std::ref(player), 51);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "");
}

TEST(SamplePanelEdges, TheTopRowOfEveryPanelThingActsAsItAndWalksNobodyAtAnyWindowSize)
{
    for (const glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1000, 563), glm::ivec2(1920, 1080)})
        runAtWindowSize(window);
}

} // namespace
} // namespace brelk::testing::sample
