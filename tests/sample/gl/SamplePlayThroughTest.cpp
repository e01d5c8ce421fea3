// The sample game played through by the real program as a player would: from the start screen to a new
// game, walking, the debug tools, picking up, opening the door, the room changes, the dialog with the
// ferryman, the player's own save through the options' save page, using an item (the cutscene), the
// ending, the options and quitting (the game also keeps itself in the automatic slot on the quay). A
// second run loads the player's savegame from the start screen and finds the game as it was.
// Screenshots of a few moments go to the build folder for a person to look at; they are checked loosely.
#include "SampleProgram.h"

#include "ScopedWorkingDirectory.h"

#include "core/Engine.h"
#include "core/EngineImpl.h"
#include "core/Hud.h"
#include "core/Inventory.h"
#include "dialogs/DialogConditionState.h"
#include "dialogs/DialogManager.h"
#include "dialogs/DialogPlayer.h"
#include "dialogs/DialogSlot.h"
#include "dialogs/DialogState.h"
#include "menus/OptionsDialogImpl.h"
#include "menus/QuitDialogImpl.h"
#include "menus/SaveLoadDialogImpl.h"
#include "scripting/ScriptEngine.h"
#include "services/GlobalBounds.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "services/Preferences.h"
#include "world/ResourceManager.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/QZFont.h"
#include "world/Room.h"
#include "world/Text.h"

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

// Verb buttons of the panel (window pixels): the centres of the panel's slots.
constexpr glm::ivec2 OpenVerb{106, 590};
constexpr glm::ivec2 PickUpVerb{320, 590};
constexpr glm::ivec2 TalkToVerb{320, 693};
constexpr glm::ivec2 UseVerb{532, 693};
// The start screen's buttons.
constexpr glm::ivec2 LoadGameButton{640, 175};
constexpr glm::ivec2 NewGameButton{640, 255};
// The slot the player saves into from the options (slot 1 is the game's automatic save).
constexpr int PlayersSlot = 2;

bk::Engine* engine()
{
    return bk::Locator<bk::Engine>::get();
}

/// The value of a script expression as text ("<error>" when it fails).
std::string scriptValue(const std::string& expression)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    const std::string code = "return (" + expression + ");";
    std::string result = "<error>";
    if (SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "test", SQFalse)))
    {
        sq_pushroottable(v);
        if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)) && SQ_SUCCEEDED(sq_tostring(v, -1)))
        {
            const SQChar* text = nullptr;
            sq_getstring(v, -1, &text);
            result = text != nullptr ? text : "";
        }
    }
    sq_settop(v, top);
    return result;
}

bk::Actor* actor(const std::string& key)
{
    return dynamic_cast<bk::Actor*>(engine()->getEntity(key));
}

bk::Object* object(const std::string& key)
{
    return dynamic_cast<bk::Object*>(engine()->getEntity(key));
}

std::string roomName()
{
    const bk::Room* room = engine() != nullptr ? engine()->getRoom() : nullptr;
    return room != nullptr ? room->getName() : std::string();
}

/// Where a room position shows in the window.
/// Whether one of the player's footsteps is playing (her walk's sound trigger).
bool footstepPlaying()
{
    const auto* sounds = bk::Locator<bk::SoundManager>::get();
    if (sounds == nullptr)
        return false;
    for (const auto& sound : sounds->getSlots())
    {
        if (!sound || !sound->getSoundDefinition())
            continue;
        const std::string& path = sound->getSoundDefinition()->getPath();
        if (path == "Footstep1.ogg" || path == "Footstep2.ogg")
            return true;
    }
    return false;
}

glm::ivec2 windowPoint(const glm::vec2& roomPosition)
{
    const glm::vec2 screen = engine()->getImpl().roomToScreen(roomPosition);
    return {static_cast<int>(screen.x), 720 - static_cast<int>(screen.y)};
}

/// Points of the window to aim at an entity: the middle of an object's hotspot, or an actor's body above
/// its feet (tried in turn until the entity shows as hovered).
std::vector<glm::ivec2> aimPoints(const bk::Entity& target)
{
    if (const auto* anObject = dynamic_cast<const bk::Object*>(&target))
    {
        const bkf::Rect<int> hotspot = anObject->getHotspot();
        return {windowPoint(anObject->getPosition() + glm::vec2(hotspot.min + hotspot.max) / 2.0f)};
    }
    // where the actor is drawn: its position moved by its render offset, at its scale
    const auto* anActor = dynamic_cast<const bk::Actor*>(&target);
    const float scale = anActor != nullptr ? anActor->getScale() : 1.0f;
    const glm::vec2 feet = target.getPosition() + glm::vec2(target.getRenderOffset().x, 0) * scale;
    std::vector<glm::ivec2> points;
    for (float up = 12.0f; up <= 60.0f; up += 4.0f)
        for (const float side : {0.0f, -4.0f, 4.0f})
            points.push_back(windowPoint(feet + glm::vec2(side, up)));
    return points;
}

/// The middle of savegame slot 1 to 9 on the save and load pages (the 1280 x 720 screen is the window).
glm::ivec2 slotPoint(int slot)
{
    return glm::ivec2(bk::SaveLoadDialog::Impl::Slot::centre(slot - 1));
}

std::string slotFile(int slot)
{
    return "Savegame" + std::to_string(slot) + ".save";
}

bk::OptionsDialog::Impl& options()
{
    return engine()->getImpl().optionsDialog.getImpl();
}

/// The middle of a text in the 1280 x 720 screen (the window here).
glm::ivec2 textPoint(const bk::Text& text)
{
    const bkf::Rect<float> bounds = bk::getGlobalBounds(text);
    return glm::ivec2((bounds.min + bounds.max) / 2.0f);
}

/// The middle of the n-th offered dialog line (0 for the first), laid out as the dialog shows its lines:
/// from the top of the choices down, each line two thirds of its height below the one before.
glm::ivec2 dialogLinePoint(int n)
{
    const bk::DialogManager& dialogs = engine()->getDialogManager();
    const bool retro = engine()->getPreferences().getUserPreference(bk::PreferenceNames::RetroFonts, false);
    const bk::QZFont* font = engine()->getResourceManager().tryGetFont(retro ? "FontRetroSheet" : "FontModernSheet");
    if (font == nullptr)
        return {0, 0};
    float top = bk::DialogManager::FirstLineTop;
    int line = 0;
    for (const bk::DialogSlot& slot : dialogs.getSlots())
    {
        if (slot.pStatement == nullptr)
            continue;
        const bk::Text text(L"\u25CF " + slot.text, *font, 0u);
        const bkf::Rect<float> bounds = text.getLocalBounds();
        if (line++ == n)
            return {40, static_cast<int>(top + (bounds.min.y + bounds.max.y) / 2.0f)};
        top += bounds.getHeight() * 2.0f / 3.0f;
    }
    return {0, 0};
}

/// Which of the dialog's choices (1 to 9) are offered now.
std::vector<int> offeredChoices()
{
    std::vector<int> offered;
    const auto& slots = engine()->getDialogManager().getSlots();
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k].pStatement != nullptr)
            offered.push_back(static_cast<int>(k) + 1);
    return offered;
}

bool dialogWaits()
{
    return engine()->getDialogManager().getState() == bk::DialogState::WaitingForChoice;
}

/// A player made of steps, each repeated at every clock reading until it says it is done. A step that
/// takes longer than its allowance fails the test and ends the run.
class Player
{
public:
    using Step = std::function<bool()>;

    explicit Player(std::string screenshots) : m_screenshots(std::move(screenshots)) {}

    Player& then(std::string what, Step step, int allowance = 3000)
    {
        m_steps.push_back({std::move(what), std::move(step), allowance});
        return *this;
    }

    Player& waitFor(std::string what, std::function<bool()> condition, int allowance = 3000)
    {
        return then(std::move(what), std::move(condition), allowance);
    }

    Player& pause(int readings)
    {
        auto left = std::make_shared<int>(readings);
        return then("pause", [left] { return --*left <= 0; });
    }

    /// Moves to the point, presses and releases the left button over a few readings each.
    Player& clickAt(std::string what, std::function<glm::ivec2()> where, bool finishOnRelease = false)
    {
        auto phase = std::make_shared<int>(0);
        return then(std::move(what), [phase, where, finishOnRelease] {
            const int now = (*phase)++;
            if (now == 0)
                PushedMouse::moveTo(where().x, where().y);
            else if (now == 6)
                PushedMouse::button(true);
            else if (now == 12)
                PushedMouse::button(false);
            return now >= (finishOnRelease ? 12 : 18);
        });
    }
    Player& click(std::string what, glm::ivec2 at)
    {
        return clickAt(std::move(what), [at] { return at; });
    }

    /// Clicks an object or actor of the room once the mouse over it shows it as hovered.
    Player& clickEntity(const std::string& key)
    {
        auto phase = std::make_shared<int>(0);
        auto aim = std::make_shared<std::size_t>(0);
        return then("click " + key, [phase, aim, key] {
            bk::Entity* target = engine()->getEntity(key);
            if (target == nullptr)
                return false;
            const int now = (*phase)++;
            if (now == 0)
            {
                const std::vector<glm::ivec2> points = aimPoints(*target);
                const glm::ivec2 at = points[*aim % points.size()];
                PushedMouse::moveTo(at.x, at.y);
            }
            if (now < 6)
                return false;
            if (now == 6 && engine()->getHud().getHoveredEntity() != target)
            {
                // not hovered there (or the camera still moves): aim again, elsewhere for an actor
                *phase = 0;
                ++*aim;
                return false;
            }
            if (now == 6)
                PushedMouse::button(true);
            else if (now == 12)
                PushedMouse::button(false);
            return now >= 18;
        });
    }

    Player& key(SDL_Keycode code, std::uint16_t modifiers = KMOD_NONE)
    {
        auto phase = std::make_shared<int>(0);
        return then("key", [phase, code, modifiers] {
            const int now = (*phase)++;
            if (now == 0)
                PushedMouse::key(code, true, modifiers);
            else if (now == 6)
                PushedMouse::key(code, false, modifiers);
            return now >= 10;
        });
    }

    /// Draws the engine's frame as the window shows it, saves it and hands it to the check.
    Player& screenshot(const std::string& name, std::function<void(const bkf::Image&)> check = {})
    {
        const std::string file = m_screenshots + "/" + name + ".png";
        return then("screenshot " + name, [file, check] {
            bkf::RenderTexture target({1280, 720});
            target.clear(bkf::Colors::Black);
            engine()->draw(target, false);
            target.display();
            const bkf::Image image = target.captureFramebuffer(target.getHandle());
            image.saveToFile(file);
            if (check)
                check(image);
            return true;
        });
    }

    /// The driver the program calls at every clock reading: false once every step is done or one failed.
    bool operator()(std::int64_t)
    {
        if (m_steps.empty() || engine() == nullptr)
            return !m_steps.empty();
        Entry& current = m_steps.front();
        if (current.step())
        {
            m_done.push_back(current.what);
            m_steps.pop_front();
            m_readings = 0;
            return !m_steps.empty();
        }
        if (++m_readings > current.allowance)
        {
            m_failed = current.what;
            return false;
        }
        return true;
    }

    /// What is left undone: the step that failed or was still running when the run ended.
    [[nodiscard]] std::string unfinished() const
    {
        if (!m_failed.empty())
            return "timed out: " + m_failed;
        return m_steps.empty() ? std::string() : "not reached: " + m_steps.front().what;
    }
    [[nodiscard]] const std::vector<std::string>& done() const { return m_done; }

private:
    struct Entry
    {
        std::string what;
        Step step;
        int allowance;
    };
    std::string m_screenshots;
    std::deque<Entry> m_steps;
    std::vector<std::string> m_done;
    std::string m_failed;
    int m_readings{0};
};

/// Pixel (x, y) counted from the top of an image read back from GL.
std::array<int, 3> pixel(const bkf::Image& image, int x, int y)
{
    const std::uint8_t* p =
        image.getPixelsPtr() + (static_cast<std::size_t>(719 - y) * image.getSize().x + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
}

/// How many pixels of the rectangle are not black.
int litPixels(const bkf::Image& image, glm::ivec2 min, glm::ivec2 max)
{
    int lit = 0;
    for (int y = min.y; y < max.y; y += 2)
        for (int x = min.x; x < max.x; x += 2)
        {
            const auto rgb = pixel(image, x, y);
            lit += rgb[0] + rgb[1] + rgb[2] > 30 ? 1 : 0;
        }
    return lit;
}

/// How many different colours the rectangle shows (a picture shows many, an empty slot's fill one).
int colourCount(const bkf::Image& image, glm::ivec2 min, glm::ivec2 max)
{
    std::set<std::array<int, 3>> colours;
    for (int y = min.y; y < max.y; y += 2)
        for (int x = min.x; x < max.x; x += 2)
            colours.insert(pixel(image, x, y));
    return static_cast<int>(colours.size());
}

/// Whether savegame slot 1 to 9 of the save or load page shows a savegame's picture.
bool showsPicture(const bkf::Image& image, int slot)
{
    const glm::ivec2 at = slotPoint(slot);
    return colourCount(image, at - glm::ivec2(100, 55), at + glm::ivec2(100, 55)) > 12;
}

/// The room shows, the verb panel shows its labels, and the player's actor is drawn where it stands.
void checkGameScreen(const bkf::Image& image)
{
    EXPECT_GT(litPixels(image, {0, 0}, {1280, 560}), 1000) << "the room's background";
    EXPECT_GT(litPixels(image, {0, 565}, {640, 719}), 100) << "the verb panel";
    const bk::Actor* wren = actor("wren");
    ASSERT_NE(wren, nullptr);
    const glm::ivec2 feet = windowPoint(wren->getPosition());
    EXPECT_GT(litPixels(image, {feet.x - 20, feet.y - 120}, {feet.x + 20, feet.y}), 20) << "the actor where it stands";
}

std::string screenshotFolder()
{
    const std::string folder = std::string(BRELK_SAMPLE_SCREENSHOT_DIR);
    fs::create_directories(folder);
    return folder;
}

std::vector<bk::DialogConditionState> onceStates()
{
    const bk::DialogPlayer* player = engine()->getDialogManager().getPlayer();
    return player != nullptr ? player->getStates() : std::vector<bk::DialogConditionState>{};
}

TEST(SamplePlayThrough, FromTheStartScreenToQuittingAndBackFromTheSavegame)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    const std::string shots = screenshotFolder();

    // ---- the first run: a new game played to the winch, then quit through the options
    Player first(shots);
    std::vector<bk::DialogConditionState> statesAtTheSave;
    glm::vec2 positionAtTheSave{-1.0f, -1.0f};
    int debugWindows = 0;
    bool footsteps = false;
    first.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .screenshot("sample-1-start-screen",
                    [](const bkf::Image& image) { EXPECT_GT(litPixels(image, {0, 0}, {1280, 720}), 1000); })
        .click("New Game", NewGameButton)
        .waitFor("the workshop", [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        .pause(200) // the first remark is said
        // walking: a click on the floor
        .clickAt("the floor", [] { return windowPoint({200.0f, 30.0f}); })
        .waitFor("walked",
                 [&footsteps] {
                     footsteps = footsteps || footstepPlaying();
                     return !actor("wren")->isWalking() && actor("wren")->getPosition().x > 150.0f;
                 })
        .screenshot("sample-2-workshop", &checkGameScreen)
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
        // picking up the oil can
        .click("Pick up", PickUpVerb)
        .clickEntity("oilcan")
        .waitFor("the oil can in the inventory",
                 [] {
                     const auto& held = actor("wren")->getObjects();
                     return std::find(held.begin(), held.end(), object("oilcan")) != held.end() &&
                            !actor("wren")->isWalking();
                 })
        // opening the door and going through it
        .click("Open", OpenVerb)
        .clickEntity("workshopDoor")
        .waitFor("the door open", [] { return scriptValue("g.doorOpen") == "true"; })
        .clickEntity("workshopDoor")
        .waitFor("the quay", [] { return roomName() == "Quay" && !engine()->inCutscene(); })
        .pause(30)
        .screenshot("sample-3-quay", &checkGameScreen)
        // talking to the ferryman: the first line, then the dialog's choices by mouse
        .click("Talk to", TalkToVerb)
        .clickEntity("odo")
        .waitFor("the dialog's choices", &dialogWaits)
        .then("all four choices offered", [] {
            EXPECT_EQ(offeredChoices(), (std::vector<int>{1, 2, 3, 4}));
            return true;
        })
        .screenshot("sample-4-dialog")
        .clickAt("the first choice", [] { return dialogLinePoint(0); })
        .waitFor("Odo's answer, and the choices again", [] {
            return dialogWaits() && scriptValue("g.metOdo") == "true";
        })
        .then("the once-only choices gone", [] {
            // the first is taken once only, the third shown once only
            EXPECT_EQ(offeredChoices(), (std::vector<int>{2, 4}));
            return true;
        })
        .clickAt("goodbye", [] { return dialogLinePoint(1); })
        .waitFor("the dialog's end", [] {
            return engine()->getDialogManager().getState() == bk::DialogState::None && !engine()->inCutscene();
        })
        // back to the workshop and again onto the quay, where the game saves itself
        .clickEntity("quayDoor")
        .waitFor("the workshop again", [] { return roomName() == "Workshop"; })
        .pause(30)
        .clickEntity("workshopDoor")
        .waitFor("the quay again, saved", [] {
            return roomName() == "Quay" && fs::exists("Savegame1.save") && !engine()->inCutscene();
        })
        .then("nothing in the player's slot yet", [] {
            EXPECT_FALSE(fs::exists(slotFile(PlayersSlot)));
            return true;
        })
        // the player's own save: the options, their save page, a slot, and back in the game
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .clickAt("Save Game", [] { return textPoint(options().buttons.at(0).getText()); })
        .waitFor("the save page", [] { return options().saveLoadShown && options().saveLoadDialog.getSaveMode(); })
        .pause(30)
        .screenshot("sample-5-save-page",
                    [](const bkf::Image& image) {
                        // the automatic save's picture in the first slot; the player's slot still empty
                        EXPECT_TRUE(showsPicture(image, 1));
                        EXPECT_FALSE(showsPicture(image, PlayersSlot));
                    })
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
        .click("Use", UseVerb)
        .clickAt("the oil can", [] { return glm::ivec2(engine()->getInventory().getPosition(object("oilcan"))); })
        .clickEntity("winch")
        .waitFor("the winch oiled", [] { return scriptValue("g.winchOiled") == "true" && !engine()->inCutscene(); })
        .screenshot("sample-6-winch", &checkGameScreen)
        // aboard the ferry: the ending
        .clickEntity("gangway")
        .waitFor("the end of the game", [] { return scriptValue("g.finished") == "true" && !engine()->inCutscene(); })
        .pause(90)
        .screenshot("sample-7-the-end")
        // the options, and quitting from them
        .key(SDLK_o, KMOD_LCTRL)
        .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
        .pause(30)
        .screenshot("sample-8-options")
        .clickAt("Quit", [] { return textPoint(options().buttons.at(7).getText()); })
        .pause(20)
        .clickAt("Yes", [] {
            return textPoint(options().quitDialog.getImpl().buttons.at(0).getText());
        }, true) // the program ends with the release
        .waitFor("the end", [] { return false; }, 600);

    const ProgramRun run = runProgram(200000, std::ref(first));
    const std::string log = readFile(folder.path() / "log.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes.front();
    ASSERT_EQ(first.unfinished(), "not reached: the end") << "the program should have quit from the options\n"
                                                           << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    EXPECT_TRUE(footsteps) << "the player's footsteps while she walks";
    EXPECT_TRUE(fs::exists(folder.path() / "Savegame1.save")) << "the automatic save";
    ASSERT_TRUE(fs::exists(folder.path() / slotFile(PlayersSlot))) << "the player's save";
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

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
        .screenshot("sample-9-load-page",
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
            const auto& held = actor("wren")->getObjects();
            holdsTheOilCan = std::find(held.begin(), held.end(), object("oilcan")) != held.end();
            globals = scriptValue("g.oilcanTaken + \",\" + g.doorOpen + \",\" + g.metOdo + \",\" + g.winchOiled");
            return true;
        })
        .screenshot("sample-10-loaded", &checkGameScreen);
    const ProgramRun loaded = runProgram(50000, std::ref(second));
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(second.unfinished(), "");
    // a load leaves a readable copy beside the savegame it read: the player's, not the automatic one
    EXPECT_TRUE(fs::exists(folder.path() / (slotFile(PlayersSlot) + ".json")));
    EXPECT_FALSE(fs::exists(folder.path() / "Savegame1.save.json"));
    // what the savegame held: the quay as the player saved it on arriving the second time, before the winch
    EXPECT_EQ(statesLoaded, statesAtTheSave);
    // where the player stood at the save, near where the quay is entered
    EXPECT_NEAR(position.x, positionAtTheSave.x, 5.0f);
    EXPECT_NEAR(position.y, positionAtTheSave.y, 5.0f);
    EXPECT_NEAR(position.x, 60.0f, 15.0f);
    EXPECT_NEAR(position.y, 20.0f, 15.0f);
    EXPECT_TRUE(holdsTheOilCan);
    // savegames keep booleans as integers
    EXPECT_EQ(globals, "1,1,1,0");
}

} // namespace
} // namespace brelk::testing::sample
