// The sample game played through by the real program as a player would: from the start screen to a new
// game, walking, the debug tools, a verb's key, picking up, opening the door, the room changes, the quay's
// lighting (its dusk on the actors, and the lantern's light on them near it), the dialog with the
// ferryman, the options' text page, the player's own save through the options' save page, using an item
// (the cutscene), the ending, where a click does nothing and the options offer no saving, loading the
// player's savegame from there and playing it to the ending again, and quitting through the options (the
// game also keeps itself in the automatic slot on the quay); during either cutscene the options offer no
// saving. From the quay on the player clicks quickly, pressing and releasing between two updates. A second
// run loads the player's savegame from the start screen and finds the game as it was. Each picture goes to
// the build folder for a person to look at, and its check says what it is for.

#include "SamplePlayer.h"

#include "ScopedWorkingDirectory.h"

#include "menus/QuitDialogImpl.h"
#include "menus/StartScreenDialogImpl.h"
#include "menus/SwitchButton.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "services/Facing.h"
#include "world/TextObject.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

// The verbs' ids, as the game's verb table gives them.
constexpr int LookAt = 2;
constexpr int TalkTo = 3;
constexpr int PickUp = 4;
constexpr int Open = 5;
constexpr int Use = 10;
// The start screen's buttons.
constexpr glm::ivec2 LoadGameButton{640, 175};
constexpr glm::ivec2 NewGameButton{640, 255};
// Where the mouse rests while the title picture is photographed: away from what is compared.
constexpr glm::ivec2 Corner{1200, 40};
// The slot the player saves into from the options (slot 1 is the game's automatic save).
constexpr int PlayersSlot = 2;

/// The ids of the sounds playing now from one of the files (each start of a sound has an id of its own).
std::set<int> soundsPlaying(const std::set<std::string>& files)
{
    std::set<int> playing;
    const auto* sounds = bk::Locator<bk::SoundManager>::get();
    if (sounds == nullptr)
        return playing;
    for (const auto& sound : sounds->getSlots())
    {
        if (sound && sound->getSoundDefinition() && files.count(sound->getSoundDefinition()->getPath()) != 0)
            playing.insert(sound->getId());
    }
    return playing;
}

/// Whether one of the player's footsteps is playing (her walk's sound trigger).
bool footstepPlaying()
{
    return !soundsPlaying({"Footstep1.ogg", "Footstep2.ogg"}).empty();
}

/// Someone talks with a mouth shape of its own: lip-sync has hidden the layer "head".
bool talksWithMouthShape(const std::string& key)
{
    const bk::Actor* talker = actor(key);
    if (talker == nullptr)
        return false;
    const int mouth = talker->getCostume().getHeadIndex();
    return talker->isTalking() && mouth >= 1 && mouth <= 5;
}

/// The room shows, the verb panel shows the label of each verb, and the player's actor is drawn above the
/// panel: the picture against the frame drawn again at its update without what is looked for.
void checkGameScreen(const bkf::Image& image)
{
    EXPECT_GT(drawnByBackground(image).pixelsIn({0, 0}, {1280, 560}), 1280 * 560 / 2) << "the room's background";
    const Drawn labels = drawnByVerbLabels(image);
    for (const bkf::Rect<int>& button : bk::Hud::verbRects)
        EXPECT_GT(labels.pixelsIn(button.min, button.max), 400) << "the verb panel: a verb's label at " << button.min.x
                                                                << "," << button.min.y;
    expectStandsInTheRoom("wren", image);
}

/// The rows of the title picture that show the game's title in its lamp yellow, below the lighthouse's
/// own lamp.
std::vector<int> titleRows(const bkf::Image& image)
{
    std::vector<int> rows;
    const PixelRect inside = insideImages({100, 200}, {1180, 720}, {&image});
    for (int y = inside.min.y; y < inside.max.y; ++y)
    {
        int lamp = 0;
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            const auto rgb = pixel(image, x, y);
            lamp += std::abs(rgb[0] - 0xFF) + std::abs(rgb[1] - 0xD8) + std::abs(rgb[2] - 0x78) < 30 ? 1 : 0;
        }
        if (lamp >= 20)
            rows.push_back(y);
    }
    return rows;
}

/// The start screen: its menu, and below the lowest entry ("Quit") the game's title, uncovered.
void checkStartScreen(const bkf::Image& image)
{
    const std::vector<int> rows = titleRows(image);
    ASSERT_GE(rows.size(), 30u) << "the title shows";
    const auto& buttons = engine()->getImpl().startScreenDialog.getImpl().buttons;
    ASSERT_EQ(buttons.size(), 5u);
    const bkf::Rect<float> quit = bk::getGlobalBounds(buttons.back().getText());
    EXPECT_GT(textPixels(image, buttons.back().getText()), 300) << "the menu's \"Quit\"";
    EXPECT_GT(static_cast<float>(rows.front()), quit.max.y) << "the title lies below \"Quit\", not under it";
}

/// The end screen shows the thanks line once: the room holds one text object, the thanks, and the picture
/// shows its letters above the menu's place (against the frame drawn again without it).
void expectThanksLineOnce(const bkf::Image& image)
{
    ASSERT_EQ(roomName(), "StartScreen") << "the end screen";
    std::vector<bk::TextObject*> lines;
    for (const auto& anObject : engine()->getRoom()->getObjects())
        if (auto* text = dynamic_cast<bk::TextObject*>(anObject.get()))
            lines.push_back(text);
    ASSERT_EQ(lines.size(), 1u) << "one thanks line";
    EXPECT_EQ(lines.front()->getText(), scriptValue("translate(\"@20900\")"));
    const Drawn thanks = drawnBy(*lines.front(), image);
    EXPECT_GT(thanks.pixels, 2000) << "the thanks line drawn";
    EXPECT_EQ(thanks.pixelsIn({0, 60}, {1280, 150}), thanks.pixels) << "the thanks line above the menu's place";
}

/// The quay's lantern gives its light: leaving a room puts out its lights, so the quay lights it again at
/// every entering.
void expectLanternLit()
{
    ASSERT_EQ(roomName(), "Quay");
    EXPECT_EQ(engine()->getRoom()->getNumberLights(), 1) << "the lantern's light";
}

/// How an actor's figure changes when something is left out of the frame: over the pixels of the figure
/// (those the frame drawn without the actor shows otherwise), how many change, and the sums of each
/// colour channel drawn with the thing and without it.
struct FigureChange
{
    int figure{0};
    int changed{0};
    std::array<double, 3> with{};
    std::array<double, 3> without{};

    /// The channel (0 red, 1 green, 2 blue) drawn with the thing, as a share of the channel without it.
    [[nodiscard]] double ratio(std::size_t channel) const
    {
        return with.at(channel) / std::max(without.at(channel), 1.0);
    }
};

FigureChange figureChange(const std::string& key, const std::function<void(bool)>& leaveOut, const bkf::Image& shown)
{
    FigureChange change;
    bk::Actor* figure = actor(key);
    if (figure == nullptr)
    {
        ADD_FAILURE() << "no actor " << key;
        return change;
    }
    const Drawn drawn = drawnBy(*figure, shown);
    const Drawn thing = drawnBy(leaveOut, shown);
    const PixelRect inside = insideImages(drawn.min, drawn.max + 1, {&drawn.without, &thing.without});
    for (int y = inside.min.y; y < inside.max.y; ++y)
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            if (!pixelDiffers(drawn.with, drawn.without, x, y))
                continue;
            ++change.figure;
            change.changed += pixelDiffers(thing.with, thing.without, x, y) ? 1 : 0;
            const auto with = pixel(thing.with, x, y);
            const auto without = pixel(thing.without, x, y);
            for (std::size_t c = 0; c < 3; ++c)
            {
                change.with.at(c) += with.at(c);
                change.without.at(c) += without.at(c);
            }
        }
    return change;
}

/// The lantern's light turned off, through the quay script's own handle on it, and on again.
void lanternLightOff(bool off)
{
    EXPECT_NE(scriptValue(std::string("lightTurnOn(quayLight, ") + (off ? "NO" : "YES") + ")"), "<error>")
        << "the quay script's lantern light";
}

/// The room's ambient colour made white, which tints nothing, and put back.
std::function<void(bool)> ambientWhite()
{
    bk::Room* room = engine()->getRoom();
    const bkf::Color ambient = room->getAmbientLight();
    return [room, ambient](bool off) { room->setAmbientLight(off ? bkf::Colors::White : ambient); };
}

/// An actor near the quay's lantern stands in its light: turning the light off changes most of the figure;
/// the light brightens every colour channel and takes away the dusk's cool cast (it raises red by a larger
/// share than blue).
void expectInTheLanternsLight(const std::string& key, const bkf::Image& shown)
{
    SCOPED_TRACE(key + " by the lantern");
    ASSERT_EQ(roomName(), "Quay");
    const FigureChange light = figureChange(key, &lanternLightOff, shown);
    ASSERT_GT(light.figure, 500) << "the actor is drawn";
    EXPECT_GT(light.changed, light.figure / 2) << "the lantern's light on the figure: " << light.changed << " of "
                                               << light.figure << " pixels";
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_GT(light.ratio(c), 1.1) << "brighter in the light, channel " << c;
    EXPECT_GT(light.ratio(0), light.ratio(2)) << "the dusk's blue cast taken away: red raised more than blue";
}

/// On the quay an actor takes its dusk: the ambient colour changes most of the figure, darkens it and
/// tints it cool (blue kept more than red and green).
void expectTintedByTheDusk(const std::string& key, const bkf::Image& shown)
{
    SCOPED_TRACE(key + " in the dusk");
    ASSERT_EQ(roomName(), "Quay");
    const FigureChange ambient = figureChange(key, ambientWhite(), shown);
    ASSERT_GT(ambient.figure, 500) << "the actor is drawn";
    EXPECT_GT(ambient.changed, ambient.figure / 2) << "the ambient colour on the figure: " << ambient.changed
                                                   << " of " << ambient.figure << " pixels";
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_LT(ambient.ratio(c), 0.9) << "darker in the dusk, channel " << c;
    EXPECT_GT(ambient.ratio(2), ambient.ratio(0)) << "a cool dusk: blue kept more than red";
    EXPECT_GT(ambient.ratio(2), ambient.ratio(1)) << "a cool dusk: blue kept more than green";
}

/// Far from the lantern its light changes nothing of an actor.
void expectBeyondTheLantern(const std::string& key, const bkf::Image& shown)
{
    SCOPED_TRACE(key + " far from the lantern");
    const FigureChange light = figureChange(key, &lanternLightOff, shown);
    ASSERT_GT(light.figure, 500) << "the actor is drawn";
    EXPECT_EQ(light.changed, 0) << "the lantern's light reaches no further than its cut-off radius";
}

/// The quay's lighting as the player finds it on arriving: Odo by the lantern in its light, Wren at the
/// workshop's door in the dusk.
void expectQuayLighting(const bkf::Image& shown)
{
    expectInTheLanternsLight("odo", shown);
    expectTintedByTheDusk("wren", shown);
}

/// Wren in front of the lantern's post hides it; behind it, the post hides her.
void expectLanternPostAgainstWren(bool wrenInFront)
{
    ASSERT_NE(object("quayLantern"), nullptr) << "no lantern in the game";
    ASSERT_NE(actor("wren"), nullptr) << "no actor wren";
    const bk::Object& lantern = *object("quayLantern");
    const bkf::Rect<int> hotspot = lantern.getHotspot();
    const glm::ivec2 top = windowPoint(lantern.getPosition() + glm::vec2(0.0f, static_cast<float>(hotspot.max.y)));
    const glm::ivec2 foot = windowPoint(lantern.getPosition() + glm::vec2(0.0f, static_cast<float>(hotspot.min.y)));
    const Drawn wren = drawnBy(*actor("wren"));
    ASSERT_GT(wren.pixels, 500);
    // the post's column (three pixels of art right of the lantern's middle), where it crosses her figure
    const glm::ivec2 from(top.x - 3, std::max(top.y, wren.min.y));
    const glm::ivec2 to(top.x + 6, std::min(foot.y, wren.max.y));
    ASSERT_GT(to.y - from.y, 40) << "the post crosses her figure";
    const int area = (to.x - from.x) * (to.y - from.y);
    const int wrenShows = wren.pixelsIn(from, to);
    if (wrenInFront)
        EXPECT_GT(wrenShows, area / 2) << "Wren drawn over the post she stands in front of";
    else
        EXPECT_LT(wrenShows, area / 10) << "the post drawn over Wren behind it";
}

/// The Text and Speech page: the language switch shows the language's name.
void checkTextAndSpeechPage(const bkf::Image& image)
{
    ASSERT_EQ(options().switchButtons.size(), 1u);
    const bk::Text& language = options().switchButtons.front().getText();
    EXPECT_EQ(language.getString(), "English");
    const bkf::Rect<float> bounds = bk::getGlobalBounds(language);
    EXPECT_GT(bounds.getWidth(), 40.0f) << "the switch has a text to show";
    EXPECT_GT(textPixels(image, language), 300) << "the switch is drawn";
}

/// The save page: the automatic save's picture in slot 1, the player's slot still empty, and the labels
/// of a filled slot inside its frame.
void checkSavePage(const bkf::Image& image)
{
    EXPECT_TRUE(showsPicture(image, 1));
    EXPECT_FALSE(showsPicture(image, PlayersSlot));
    const auto& slot = options().saveLoadDialog.getImpl().slots.at(0);
    const bkf::Rect<float> frameBounds = bk::getGlobalBounds(slot.frame);
    for (const bk::Text* label : {&slot.gameTime, &slot.saveTime})
    {
        const bkf::Rect<float> text = bk::getGlobalBounds(*label);
        EXPECT_GT(text.getHeight(), 10.0f);
        EXPECT_GE(text.min.y, frameBounds.min.y) << "a label inside the slot's frame, not on its edge";
        EXPECT_LE(text.max.y, frameBounds.max.y) << "a label inside the slot's frame, not on its edge";
    }
}

/// The options opened while the cutscene runs (it goes on under them): Save Game is disabled and opens
/// nothing, since a savegame of a cutscene loads with no input; once the cutscene is over saving is offered
/// as the game allows it then. Back to the game.
void optionsDuringTheCutscene(Player& player, const std::string& cutscene, bool savingAfter)
{
    player.waitFor(cutscene, [] { return engine()->inCutscene(); })
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options over " + cutscene,
                 [] { return engine()->getState() == bk::EngineState::Options && options().page == 1; })
        .then("no saving during " + cutscene,
              [] {
                  EXPECT_TRUE(engine()->inCutscene()) << "the options came during the cutscene";
                  EXPECT_EQ(options().buttons.at(0).getState(), bk::Control::Disabled);
                  return true;
              })
        .clickAt("Save Game during " + cutscene, [] { return textPoint(options().buttons.at(0).getText()); })
        .pause(10)
        .then("no save page during " + cutscene,
              [] {
                  EXPECT_FALSE(options().saveLoadShown);
                  return true;
              })
        .waitFor(cutscene + " over, under the options", [] { return !engine()->inCutscene(); })
        .pause(5)
        .then("saving after " + cutscene,
              [savingAfter] {
                  EXPECT_EQ(options().buttons.at(0).getState() != bk::Control::Disabled, savingAfter);
                  return true;
              })
        .clickAt("Back", [] { return textPoint(options().buttons.back().getText()); })
        .waitFor("the game after " + cutscene, [] { return engine()->getState() == bk::EngineState::Game; });
}

TEST(SamplePlayThrough, FromTheStartScreenToTheEndingAndBackFromTheSavegame)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    const std::string shots = screenshotFolder();

    // ---- the first run: a new game played to its ending, then quit through the options
    Player first(shots);
    std::vector<bk::DialogConditionState> statesAtTheSave;
    glm::vec2 positionAtTheSave{-1.0f, -1.0f};
    int debugWindows = 0;
    bool footsteps = false;
    std::set<int> creaks;
    first.watch([&creaks] {
        const std::set<int> playing = soundsPlaying({"WinchCreak.ogg"});
        creaks.insert(playing.begin(), playing.end());
    });
    auto titlePicture = std::make_shared<bkf::Image>();
    auto dialogLines = std::make_shared<std::vector<DialogLineRows>>();
    glm::vec2 positionAtTheEnd{-1.0f, -1.0f};
    std::size_t creaksAtTheEnd = 0;
    first.click("the mouse rests in a corner", Corner)
        .waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .screenshot("sample-1-start-screen",
                    [titlePicture](const bkf::Image& image) {
                        checkStartScreen(image);
                        *titlePicture = image;
                    })
        .click("New Game", NewGameButton)
        .waitFor("the workshop", [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        // the first remark, with the head on while the mouth moves
        .waitFor("Wren's first remark", [] { return talksWithMouthShape("wren"); })
        .screenshot("sample-2-workshop-remark",
                    [](const bkf::Image& image) {
                        checkGameScreen(image);
                        expectHeadOnWhileTalking("wren", image);
                    })
        .waitFor("the remark said", &quiet)
        // walking: a click on the floor, and one just above the verbs, which she stops short of
        .clickAt("the floor", [] { return windowPoint({200.0f, 60.0f}); })
        .waitFor("walked",
                 [&footsteps] {
                     footsteps = footsteps || footstepPlaying();
                     return !actor("wren")->isWalking() && actor("wren")->getPosition().x > 150.0f;
                 })
        .click("between the floor and the verbs", {260, PanelTop + 6})
        .waitFor("walked to the front", [] { return !actor("wren")->isWalking(); })
        .screenshot("sample-3-workshop-front", &checkGameScreen)
        // the debug tools, opened and closed with their key (the debug UI's windows counted)
        .then("the debug UI's windows", [&debugWindows] {
            debugWindows = ImGui::GetIO().MetricsActiveWindows;
            return true;
        })
        .key(SDLK_d, KMOD_LCTRL)
        .pause(10)
        .then("the debug tools shown", [&debugWindows] {
            EXPECT_GT(ImGui::GetIO().MetricsActiveWindows, debugWindows);
            return true;
        })
        .key(SDLK_d, KMOD_LCTRL)
        .pause(10)
        .then("the debug tools hidden", [&debugWindows] {
            EXPECT_EQ(ImGui::GetIO().MetricsActiveWindows, debugWindows);
            return true;
        })
        // picking up the oil can, the verb chosen with its key: it leaves the shelf for the inventory
        .key(SDLK_p)
        .then("the key chose Pick up", [] {
            EXPECT_EQ(engine()->getHud().getCurrentVerb()->id, PickUp);
            return true;
        })
        .clickEntity("oilcan")
        .waitFor("the oil can in the inventory", [] { return holds("wren", "oilcan") && quiet(); })
        .screenshot("sample-4-oil-can",
                    [](const bkf::Image& image) {
                        EXPECT_EQ(drawnBy(*object("oilcan"), image).pixels, 0)
                            << "the oil can no longer drawn on the shelf";
                        const glm::ivec2 slot(engine()->getInventory().getPosition(object("oilcan")));
                        int red = 0;
                        for (int y = slot.y - 30; y < slot.y + 30; ++y)
                            for (int x = slot.x - 60; x < slot.x + 60; ++x)
                            {
                                const auto rgb = pixel(image, x, y);
                                red += rgb[0] > 150 && rgb[1] < 110 && rgb[2] < 100 ? 1 : 0;
                            }
                        EXPECT_GT(red, 100) << "the oil can drawn in the inventory";
                    })
        .clickAt("hover the oil can in the inventory",
                 [] { return glm::ivec2(engine()->getInventory().getPosition(object("oilcan"))); })
        .then("its verb is to look at it", [] {
            EXPECT_EQ(engine()->getHud().getHoveredEntity(), object("oilcan"));
            EXPECT_EQ(engine()->getHud().getHighlightedVerbId(), LookAt) << "not to pick it up again";
            return true;
        })
        .waitFor("looked at", &quiet)
        // opening the door and going through it
        .clickVerb("Open", Open)
        .clickEntity("workshopDoor")
        .waitFor("the door open", [] { return scriptValue("g.doorOpen") == "true" && quiet(); })
        .clickEntity("workshopDoor")
        .waitFor("the quay", [] { return roomName() == "Quay" && quiet(); })
        .pause(30)
        // from here on the player clicks quickly: each press and its release come between two updates
        .quickClicks(true)
        .screenshot("sample-5-quay",
                    [](const bkf::Image& image) {
                        checkGameScreen(image);
                        expectStandsInTheRoom("odo", image);
                        expectQuayLighting(image);
                    })
        // the lantern's post: in front of it, and behind it where she looks up at the lamp
        .clickAt("in front of the lantern", [] { return windowPoint({191.0f, 56.0f}); })
        .waitFor("there", &quiet)
        .screenshot("sample-5-quay-by-the-lantern",
                    [](const bkf::Image& image) { expectInTheLanternsLight("wren", image); })
        .then("Wren over the post", [] {
            expectLanternPostAgainstWren(true);
            return true;
        })
        .clickVerb("Look at", LookAt)
        .clickEntity("quayLantern")
        .waitFor("looked at the lantern from behind", &quiet)
        .then("the post over Wren", [] {
            expectLanternPostAgainstWren(false);
            return true;
        })
        // the quay's left edge, as far as she goes
        .click("the screen's left edge", {4, 450})
        .waitFor("walked left", &quiet)
        .then("Wren whole at the left edge, out of the lantern's light", [] {
            const bkf::Image shown = frame();
            expectStandsInTheRoom("wren", shown);
            expectBeyondTheLantern("wren", shown);
            expectTintedByTheDusk("wren", shown);
            return true;
        })
        // the ferry answers over its hull, not the gangway
        .clickAt("hover the ferry's middle", [] { return windowPoint(object("ferry")->getPosition()); })
        .then("the ferry hovered", [] {
            EXPECT_EQ(engine()->getHud().getHoveredEntity(), object("ferry"));
            return true;
        })
        .waitFor("the ferry's answer", &quiet)
        // talking to the ferryman: his first line, then the dialog's choices by mouse
        .clickVerb("Talk to", TalkTo)
        .clickEntity("odo")
        .waitFor("Odo's greeting", [] { return talksWithMouthShape("odo"); })
        .screenshot("sample-6-odo-greets",
                    [](const bkf::Image& image) {
                        checkGameScreen(image);
                        expectStandsInTheRoom("odo", image);
                        expectHeadOnWhileTalking("odo", image);
                    })
        .waitFor("the dialog's choices", &dialogWaits)
        .then("all four choices offered", [] {
            EXPECT_EQ(offeredChoices(), (std::vector<int>{1, 2, 3, 4}));
            return true;
        })
        .screenshot("sample-7-dialog",
                    [dialogLines](const bkf::Image& image) {
                        EXPECT_GT(drawnByBackground(image).pixelsIn({0, 0}, {1280, 560}), 1280 * 560 / 2)
                            << "the quay behind the choices";
                        ASSERT_NE(engine()->getVerbUiColors("wren"), nullptr) << "no verb colours for wren";
                        const bk::VerbUiColors& colours = *engine()->getVerbUiColors("wren");
                        const int y = dialogLinePoint(0).y;
                        EXPECT_GT(pixelsOfColours(image, {0, y - 10}, {600, y + 10},
                                                  {colours.dialogNormal, colours.dialogHighlight}),
                                  400)
                            << "the first choice";
                        *dialogLines = dialogLineRows(image);
                        ASSERT_EQ(dialogLines->size(), 4u) << "four lines, none touching the next";
                        for (std::size_t i = 1; i < dialogLines->size(); ++i)
                            EXPECT_GE((*dialogLines)[i].top - (*dialogLines)[i - 1].bottom, 5)
                                << "room between the letters of lines " << i << " and " << i + 1
                                << " (their outlines apart)";
                    });
    // the line lit is the line under the pointer, at the top of its letters and at their bottom
    for (int line = 0; line < 4; ++line)
        for (const bool atTop : {true, false})
            first.then("point at a dialog line",
                       [dialogLines, line, atTop] {
                           if (dialogLines->size() == 4u)
                           {
                               const DialogLineRows& rows = (*dialogLines)[static_cast<std::size_t>(line)];
                               PushedMouse::moveTo(40, atTop ? rows.top : rows.bottom);
                           }
                           return true;
                       })
                .pause(3)
                .then("the line under the pointer lit", [line, atTop] {
                    EXPECT_EQ(litDialogLine(frame()), line) << (atTop ? "the top" : "the bottom") << " of line "
                                                            << line + 1;
                    return true;
                });
    first.clickAt("the first choice", [] { return dialogLinePoint(0); })
        .waitFor("Wren asks", [] { return talksWithMouthShape("wren"); })
        .then("Wren's head on the quay", [] {
            expectHeadOnWhileTalking("wren");
            return true;
        })
        .waitFor("Odo's answer, and the choices again", [] {
            return dialogWaits() && scriptValue("g.metOdo") == "true";
        })
        .then("the once-only choices gone", [] {
            // the first is taken once only, the third shown once only
            EXPECT_EQ(offeredChoices(), (std::vector<int>{2, 4}));
            return true;
        })
        .clickAt("goodbye", [] { return dialogLinePoint(1); })
        .waitFor("the dialog's end", &quiet)
        // back to the workshop, where she comes in through its door, and again onto the quay, where the
        // game saves itself
        .clickEntity("quayDoor")
        .waitFor("the workshop again", [] { return roomName() == "Workshop"; })
        .then("Wren inside the door, facing into the room", [] {
            const bk::Actor* wren = actor("wren");
            EXPECT_NEAR(wren->getPosition().x, 284.0f, 8.0f);
            EXPECT_NEAR(wren->getPosition().y, 84.0f, 8.0f);
            EXPECT_EQ(wren->getCostume().getFacing(), bk::Facing::LEFT);
            return true;
        })
        .then("Wren drawn as her art in the workshop, which sets no lighting", [] {
            bk::Actor& wren = *actor("wren");
            EXPECT_TRUE(wren.isLit()) << "she takes the light of the room she is in";
            const FigureChange lit = figureChange("wren", [&wren](bool off) { wren.setLit(!off); }, frame());
            EXPECT_GT(lit.figure, 500) << "Wren is drawn";
            EXPECT_EQ(lit.changed, 0) << "no quay dusk or lantern in the workshop";
            return true;
        })
        .pause(30)
        .clickEntity("workshopDoor")
        .waitFor("the quay again, saved", [] { return roomName() == "Quay" && fs::exists("Savegame1.save") && quiet(); })
        .then("nothing in the player's slot yet, the lantern lit again", [] {
            EXPECT_FALSE(fs::exists(slotFile(PlayersSlot)));
            expectLanternLit();
            return true;
        })
        // the options: the text page with its language switch, then the player's own save
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .clickAt("Text and Speech", [] { return textPoint(options().buttons.at(5).getText()); })
        .waitFor("the text page", [] { return options().page == 5; })
        .pause(10)
        .screenshot("sample-8-text-and-speech", &checkTextAndSpeechPage)
        .clickAt("Back", [] { return textPoint(options().buttons.back().getText()); })
        .waitFor("the main page", [] { return options().page == 1; })
        .pause(10)
        .clickAt("Save Game", [] { return textPoint(options().buttons.at(0).getText()); })
        .waitFor("the save page", [] { return options().saveLoadShown && options().saveLoadDialog.getSaveMode(); })
        .pause(30)
        .screenshot("sample-9-save-page", &checkSavePage)
        .then("the once-states and the actor's place at the save", [&statesAtTheSave, &positionAtTheSave] {
            statesAtTheSave = onceStates();
            positionAtTheSave = actor("wren")->getPosition();
            EXPECT_FALSE(statesAtTheSave.empty()) << "the dialog's once-only choices";
            return true;
        })
        .click("slot 2", slotPoint(PlayersSlot))
        .waitFor("saved, and back in the game", [] {
            return fs::exists(slotFile(PlayersSlot)) && engine()->getState() == bk::EngineState::Game;
        })
        .pause(10)
        .then("the player stays where she saved", [&positionAtTheSave] {
            // the click that chose the slot belongs to the menu
            EXPECT_FALSE(actor("wren")->isWalking());
            EXPECT_EQ(actor("wren")->getPosition(), positionAtTheSave);
            return true;
        })
        // the oil can used on the winch: the cutscene
        .clickVerb("Use", Use)
        .clickEntity("oilcan")
        .clickEntity("winch");
    optionsDuringTheCutscene(first, "the winch's cutscene", true);
    first.waitFor("the winch oiled", [] { return scriptValue("g.winchOiled") == "true" && quiet(); })
        .waitFor("the verb panel back after the cutscene", [] { return engine()->getHud().getAlpha() >= 1.0f; })
        .screenshot("sample-10-winch", &checkGameScreen)
        // aboard the ferry: the ending, on the title picture with the thanks line
        .clickEntity("gangway");
    // the game refuses saving at its end, which comes as the boarding cutscene ends
    optionsDuringTheCutscene(first, "the boarding cutscene", false);
    first.waitFor("the end of the game", [] { return scriptValue("g.finished") == "true" && quiet(); })
        // a click on the end screen, as a player tries one: nobody walks off, seen or unseen
        .then("where the player is at the end", [&positionAtTheEnd, &creaks, &creaksAtTheEnd] {
            positionAtTheEnd = actor("wren")->getPosition();
            creaksAtTheEnd = creaks.size();
            return true;
        })
        .click("a click on the end screen", {640, 420})
        .pause(40)
        .then("nobody walked", [&positionAtTheEnd] {
            for (const auto& anActor : engine()->getActors())
                EXPECT_FALSE(anActor->isWalking()) << anActor->getKey();
            EXPECT_EQ(actor("wren")->getPosition(), positionAtTheEnd) << "the click walks nobody";
            return true;
        })
        .click("the mouse rests in the corner again", Corner)
        .pause(90)
        .screenshot("sample-11-the-end",
                    [titlePicture](const bkf::Image& image) {
                        EXPECT_EQ(roomName(), "StartScreen") << "the title picture's room";
                        EXPECT_EQ(engine()->getState(), bk::EngineState::Game) << "the game's end, not the menu";
                        EXPECT_FALSE(engine()->getHud().getActive()) << "no verbs";
                        // below the menu's place: the title as the start screen shows it, no verb panel
                        // or inventory over it
                        EXPECT_LT(differingPixels(image, *titlePicture, {0, 540}, {1280, 720}), 100)
                            << "the title picture's lower part as on the start screen";
                        // above it: the thanks line, which the start screen does not show
                        EXPECT_GT(differingPixels(image, *titlePicture, {0, 60}, {1280, 150}), 2000)
                            << "the thanks line";
                        // the top right as on the start screen: no portrait of the player's actor to click
                        EXPECT_LT(differingPixels(image, *titlePicture, {1238, 4}, {1274, 58}), 20)
                            << "no portrait at the top right";
                        expectThanksLineOnce(image);
                    })
        .pause(120)
        .then("the ending stays", [] {
            // when the ending cutscene was over, the camera followed the hidden player back to the quay
            EXPECT_EQ(roomName(), "StartScreen");
            return true;
        })
        // the options: no saving at the end, but the player's savegame loads, with Wren where she was saved
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .screenshot("sample-12-options",
                    [](const bkf::Image& image) {
                        EXPECT_GT(textPixels(image, options().buttons.at(7).getText()), 300) << "the Quit entry";
                    })
        .clickAt("Save Game", [] { return textPoint(options().buttons.at(0).getText()); })
        .pause(20)
        .then("no save page at the end", [] {
            EXPECT_FALSE(options().saveLoadShown) << "the game is over: nothing to save";
            EXPECT_EQ(options().page, 1);
            return true;
        })
        .clickAt("Load Game", [] { return textPoint(options().buttons.at(1).getText()); })
        .waitFor("the load page", [] { return options().saveLoadShown && !options().saveLoadDialog.getSaveMode(); })
        .pause(30)
        .click("slot 2", slotPoint(PlayersSlot))
        .waitFor("the quay, loaded", [] { return roomName() == "Quay" && engine()->getState() == bk::EngineState::Game; })
        .pause(30)
        .screenshot("sample-13-loaded-after-the-end",
                    [&positionAtTheSave](const bkf::Image& image) {
                        const bk::Actor* wren = actor("wren");
                        EXPECT_TRUE(wren->isVisible()) << "Wren shown, whatever the ending did";
                        EXPECT_NEAR(wren->getPosition().x, positionAtTheSave.x, 1.0f) << "where she was saved";
                        EXPECT_NEAR(wren->getPosition().y, positionAtTheSave.y, 1.0f) << "where she was saved";
                        EXPECT_TRUE(holds("wren", "oilcan"));
                        expectLanternLit();
                        checkGameScreen(image);
                        expectQuayLighting(image);
                    })
        .clickAt("the floor", [] { return windowPoint({150.0f, 60.0f}); })
        .waitFor("she walks there", [&positionAtTheSave] {
            return !actor("wren")->isWalking() && actor("wren")->getPosition().x > positionAtTheSave.x + 40.0f;
        }, 300)
        // the loaded game played to its end again: the end screen thanks the player once more
        .clickVerb("Use", Use)
        .clickEntity("oilcan")
        .clickEntity("winch")
        .waitFor("the winch oiled again", [] { return scriptValue("g.winchOiled") == "true" && quiet(); })
        .waitFor("the verb panel back again", [] { return engine()->getHud().getAlpha() >= 1.0f; })
        .clickEntity("gangway")
        .waitFor("the end of the game again", [] { return scriptValue("g.finished") == "true" && quiet(); })
        .click("the mouse rests in the corner at the second end", Corner)
        .pause(90)
        .screenshot("sample-14-the-end-again",
                    [titlePicture](const bkf::Image& image) {
                        EXPECT_LT(differingPixels(image, *titlePicture, {0, 540}, {1280, 720}), 100)
                            << "the title picture's lower part as on the start screen";
                        expectThanksLineOnce(image);
                    })
        // quitting through the options
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options again", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .clickAt("Quit", [] { return textPoint(options().buttons.at(7).getText()); })
        .pause(20)
        .clickAt("Yes", [] {
            return textPoint(options().quitDialog.getImpl().buttons.at(0).getText());
        }, true) // the program ends with the release
        .waitFor("the end", [] { return false; }, 600);

    // three updates to a reading of the clock: the pictures are drawn by the steps that take them
    const ProgramRun run = runProgram(200000, std::ref(first), 51);
    const std::string log = readFile(folder.path() / "log.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes.front();
    ASSERT_EQ(first.unfinished(), "not reached: the end") << "the program should have quit from the options\n"
                                                           << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    EXPECT_TRUE(footsteps) << "the player's footsteps while she walks";
    EXPECT_TRUE(fs::exists(folder.path() / "Savegame1.save")) << "the automatic save";
    ASSERT_TRUE(fs::exists(folder.path() / slotFile(PlayersSlot))) << "the player's save";
    // among others: every text the menus ask for is in the table ("Text ID ... does not exist" otherwise)
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    // the quay's winch creaks twice as the oil frees it, and twice more in the game loaded and played again
    EXPECT_EQ(creaksAtTheEnd, 2u) << "the winch's creaks";
    EXPECT_EQ(creaks.size(), 4u) << "the winch's creaks in the loaded game";
    // the load after the ending left its readable copy: the second run's load leaves its own
    fs::remove(folder.path() / (slotFile(PlayersSlot) + ".json"));

    // ---- the second run: the player's savegame of the quay, loaded from the start screen
    Player second(shots);
    std::vector<bk::DialogConditionState> statesLoaded;
    glm::vec2 position{-1.0f, -1.0f};
    bool holdsTheOilCan = false;
    std::string globals;
    second.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .click("Load Game", LoadGameButton)
        .pause(30)
        .screenshot("sample-15-load-page",
                    [](const bkf::Image& image) {
                        // the player's savegame shows its picture, as the automatic one does
                        EXPECT_TRUE(showsPicture(image, 1));
                        EXPECT_TRUE(showsPicture(image, PlayersSlot));
                        EXPECT_FALSE(showsPicture(image, PlayersSlot + 1));
                    })
        .clickAt("slot 2", [] { return slotPoint(PlayersSlot); }, true)
        .waitFor("the quay", [&position] {
            if (roomName() != "Quay" || engine()->getState() != bk::EngineState::Game)
                return false;
            position = actor("wren")->getPosition();
            return true;
        })
        .pause(10)
        .then("look around", [&] {
            // the click that chose the slot belongs to the menu: the player does not walk off
            EXPECT_FALSE(actor("wren")->isWalking());
            EXPECT_EQ(actor("wren")->getPosition(), position);
            statesLoaded = onceStates();
            holdsTheOilCan = holds("wren", "oilcan");
            globals = scriptValue("g.oilcanTaken + \",\" + g.doorOpen + \",\" + g.metOdo + \",\" + g.winchOiled");
            return true;
        })
        .screenshot("sample-16-loaded",
                    [](const bkf::Image& image) {
                        checkGameScreen(image);
                        expectQuayLighting(image);
                    });
    const ProgramRun loaded = runProgram(50000, std::ref(second), 51);
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(second.unfinished(), "");
    // a load leaves a readable copy beside the savegame it read: the player's, not the automatic one
    EXPECT_TRUE(fs::exists(folder.path() / (slotFile(PlayersSlot) + ".json")));
    EXPECT_FALSE(fs::exists(folder.path() / "Savegame1.save.json"));
    // what the savegame held: the quay as the player saved it on arriving the second time, before the winch
    EXPECT_EQ(statesLoaded, statesAtTheSave);
    // where the player stood at the save: where she steps out of the workshop's door
    EXPECT_NEAR(position.x, positionAtTheSave.x, 5.0f);
    EXPECT_NEAR(position.y, positionAtTheSave.y, 5.0f);
    EXPECT_NEAR(position.x, 52.0f, 15.0f);
    EXPECT_NEAR(position.y, 82.0f, 15.0f);
    EXPECT_TRUE(holdsTheOilCan);
    // savegames keep booleans as integers
    EXPECT_EQ(globals, "1,1,1,0");
}

TEST(SamplePlayThrough, AGameSavedBeforeThePickUpAndLoadedAfterItHasTheOilCanOnTheShelfAgain)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());

    Player player(screenshotFolder());
    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .click("New Game", NewGameButton)
        .waitFor("the workshop",
                 [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        .waitFor("Wren's first remark said", [] { return actor("wren")->isTalking(); })
        .waitFor("quiet", &quiet)
        // the player's save, with the oil can still on its shelf
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .clickAt("Save Game", [] { return textPoint(options().buttons.at(0).getText()); })
        .waitFor("the save page", [] { return options().saveLoadShown && options().saveLoadDialog.getSaveMode(); })
        .pause(30)
        .click("slot 2", slotPoint(PlayersSlot))
        .waitFor("saved, and back in the game", [] {
            return fs::exists(slotFile(PlayersSlot)) && engine()->getState() == bk::EngineState::Game;
        })
        .pause(10)
        // the oil can picked up, which takes it off the shelf
        .clickVerb("Pick up", PickUp)
        .clickEntity("oilcan")
        .waitFor("the oil can in the inventory", [] { return holds("wren", "oilcan") && quiet(); })
        // the savegame from before, loaded: the oil can is back on its shelf, and can be picked up
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options again", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .clickAt("Load Game", [] { return textPoint(options().buttons.at(1).getText()); })
        .waitFor("the load page", [] { return options().saveLoadShown && !options().saveLoadDialog.getSaveMode(); })
        .pause(30)
        .click("slot 2", slotPoint(PlayersSlot))
        .waitFor("the workshop, loaded",
                 [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        .pause(30)
        .screenshot("sample-oil-can-on-the-shelf-after-a-load",
                    [](const bkf::Image& image) {
                        EXPECT_FALSE(holds("wren", "oilcan")) << "not carried in the game loaded";
                        EXPECT_GT(drawnBy(*object("oilcan"), image).pixels, 200) << "the oil can drawn on its shelf";
                    })
        .clickVerb("Pick up", PickUp)
        .clickEntity("oilcan")
        .waitFor("the oil can in the inventory again", [] { return holds("wren", "oilcan") && quiet(); });
    const ProgramRun run = runProgram(50000, std::ref(player), 51);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "");
}

} // namespace
} // namespace brelk::testing::sample
