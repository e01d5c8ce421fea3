#pragma once

// A player of the sample game for the program's end-to-end runs: steps repeated at every clock reading
// until each is done, with the mouse and keys pushed through SDL, and what the player sees read back
// from the engine's frame. An actor's or object's share of a frame is found by drawing the frame once as
// it is and once without it.

#include "SampleProgram.h"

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
#include "menus/SaveLoadDialogImpl.h"
#include "scripting/ScriptEngine.h"
#include "services/GlobalBounds.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/QZFont.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/RoomLayer.h"
#include "world/Text.h"

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing::sample {

/// Where the verb panel begins: nobody may stand lower (window pixels from the top).
constexpr int PanelTop = 720 - 170;

inline bk::Engine* engine()
{
    return bk::Locator<bk::Engine>::get();
}

/// The value of a script expression as text ("<error>" when it fails).
inline std::string scriptValue(const std::string& expression)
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

/// The actor or object of that key, or null (also without an engine).
inline bk::Actor* actor(const std::string& key)
{
    return engine() != nullptr ? dynamic_cast<bk::Actor*>(engine()->getEntity(key)) : nullptr;
}

inline bk::Object* object(const std::string& key)
{
    return engine() != nullptr ? dynamic_cast<bk::Object*>(engine()->getEntity(key)) : nullptr;
}

inline std::string roomName()
{
    const bk::Room* room = engine() != nullptr ? engine()->getRoom() : nullptr;
    return room != nullptr ? room->getName() : std::string();
}

/// Whether the actor carries the object (false when either is not in the game).
inline bool holds(const std::string& actorKey, const std::string& objectKey)
{
    const bk::Actor* holder = actor(actorKey);
    const bk::Object* item = object(objectKey);
    if (holder == nullptr || item == nullptr)
        return false;
    const auto& held = holder->getObjects();
    return std::find(held.begin(), held.end(), item) != held.end();
}

/// Nobody talks or walks, and no dialog or cutscene runs: the game waits for the player.
inline bool quiet()
{
    for (const auto& anActor : engine()->getActors())
        if (anActor->isTalking() || anActor->isWalking())
            return false;
    return engine()->getDialogManager().getState() == bk::DialogState::None && !engine()->inCutscene();
}

/// Where a room position shows in the window.
inline glm::ivec2 windowPoint(const glm::vec2& roomPosition)
{
    const glm::vec2 screen = engine()->getImpl().roomToScreen(roomPosition);
    return {static_cast<int>(screen.x), 720 - static_cast<int>(screen.y)};
}

/// Where an actor's feet show in the window: its position moved sideways by its render offset.
inline glm::ivec2 feetPoint(const bk::Actor& anActor)
{
    return windowPoint(anActor.getPosition() + glm::vec2(anActor.getRenderOffset().x, 0) * anActor.getScale());
}

/// Points of the window to aim at an entity: the middle of an object's hotspot, or an actor's body above
/// its feet (tried in turn until the entity shows as hovered).
inline std::vector<glm::ivec2> aimPoints(const bk::Entity& target)
{
    if (const auto* anObject = dynamic_cast<const bk::Object*>(&target))
    {
        if (anObject->isInventoryObject())
            return {glm::ivec2(engine()->getInventory().getPosition(anObject))};
        const bkf::Rect<int> hotspot = anObject->getHotspot();
        return {windowPoint(anObject->getPosition() + glm::vec2(hotspot.min + hotspot.max) / 2.0f)};
    }
    const auto* anActor = dynamic_cast<const bk::Actor*>(&target);
    const float scale = anActor != nullptr ? anActor->getScale() : 1.0f;
    const glm::vec2 feet = target.getPosition() + glm::vec2(target.getRenderOffset().x, 0) * scale;
    std::vector<glm::ivec2> points;
    for (float up = 12.0f; up <= 60.0f; up += 4.0f)
        for (const float side : {0.0f, -4.0f, 4.0f})
            points.push_back(windowPoint(feet + glm::vec2(side, up)));
    return points;
}

/// The middle of a verb's button in the panel.
inline glm::ivec2 verbPoint(int verbId)
{
    const glm::vec2 at = engine()->getHud().findScreenPosition(verbId);
    return {static_cast<int>(at.x), 720 - static_cast<int>(at.y)};
}

/// The middle of savegame slot 1 to 9 on the save and load pages (the 1280 x 720 screen is the window).
inline glm::ivec2 slotPoint(int slot)
{
    return glm::ivec2(bk::SaveLoadDialog::Impl::Slot::centre(slot - 1));
}

inline std::string slotFile(int slot)
{
    return "Savegame" + std::to_string(slot) + ".save";
}

inline bk::OptionsDialog::Impl& options()
{
    return engine()->getImpl().optionsDialog.getImpl();
}

/// The middle of a text in the 1280 x 720 screen (the window here).
inline glm::ivec2 textPoint(const bk::Text& text)
{
    const bkf::Rect<float> bounds = bk::getGlobalBounds(text);
    return glm::ivec2((bounds.min + bounds.max) / 2.0f);
}

/// The middle of the n-th offered dialog line (0 for the first), laid out as the dialog shows its lines:
/// from the top of the choices down, each line two thirds of its height below the one before.
inline glm::ivec2 dialogLinePoint(int n)
{
    const bk::DialogManager& dialogs = engine()->getDialogManager();
    const bool retro = engine()->getPreferences().getUserPreference(bk::PreferenceNames::RetroFonts, false);
    const bk::QZFont* font = engine()->getResourceManager().tryGetFont(retro ? "FontRetroSheet" : "FontModernSheet");
    if (font == nullptr)
    {
        ADD_FAILURE() << "no dialog font to lay out the dialog's lines";
        return {0, 0};
    }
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
    ADD_FAILURE() << "no dialog line " << n + 1 << " offered";
    return {0, 0};
}

/// Which of the dialog's choices (1 to 9) are offered now.
inline std::vector<int> offeredChoices()
{
    std::vector<int> offered;
    const auto& slots = engine()->getDialogManager().getSlots();
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k].pStatement != nullptr)
            offered.push_back(static_cast<int>(k) + 1);
    return offered;
}

inline bool dialogWaits()
{
    return engine()->getDialogManager().getState() == bk::DialogState::WaitingForChoice;
}

inline std::vector<bk::DialogConditionState> onceStates()
{
    const bk::DialogPlayer* player = engine()->getDialogManager().getPlayer();
    return player != nullptr ? player->getStates() : std::vector<bk::DialogConditionState>{};
}

// ---------------------------------------------------------------------------------------------------
// what the player sees

/// The engine's frame at this update. The engine draws it again, into a render texture of its own: the
/// window's picture is not read back, and what the program draws over the game in the window (the debug
/// UI) is not in it. Without an engine, an empty picture.
inline bkf::Image frame()
{
    if (engine() == nullptr)
    {
        ADD_FAILURE() << "no engine to draw a frame";
        return {};
    }
    bkf::RenderTexture target({1280, 720});
    target.clear(bkf::Colors::Black);
    engine()->draw(target, false);
    target.display();
    return target.captureFramebuffer(target.getHandle());
}

/// Pixel (x, y) counted from the top of an image read back from GL; the point must lie inside the image
/// (the counting helpers below keep to the part of their rectangle that does).
inline std::array<int, 3> pixel(const bkf::Image& image, int x, int y)
{
    const glm::uvec2 size = image.getSize();
    const std::size_t row = size.y - 1 - static_cast<std::size_t>(y);
    const std::uint8_t* p = image.getPixelsPtr() + (row * size.x + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
}

/// A rectangle of pixels, from `min` up to but not including `max`.
struct PixelRect
{
    glm::ivec2 min;
    glm::ivec2 max;
};

/// The part of the rectangle that lies inside every one of the images (empty when one is).
inline PixelRect insideImages(glm::ivec2 min, glm::ivec2 max, std::initializer_list<const bkf::Image*> images)
{
    PixelRect inside{glm::max(min, glm::ivec2(0, 0)), max};
    for (const bkf::Image* image : images)
        inside.max = glm::min(inside.max, glm::ivec2(image->getSize()));
    return inside;
}

/// Whether a pixel shows the colour: each channel within 20 of it.
inline bool showsColour(const std::array<int, 3>& rgb, const bkf::Color& colour)
{
    const std::array<float, 3> wanted{colour.r, colour.g, colour.b};
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(static_cast<float>(rgb[i]) - wanted[i] * 255.0f) > 20.0f)
            return false;
    return true;
}

/// How many pixels of the rectangle show one of the colours.
inline int pixelsOfColours(const bkf::Image& image, glm::ivec2 min, glm::ivec2 max,
                           const std::vector<bkf::Color>& colours)
{
    const PixelRect inside = insideImages(min, max, {&image});
    int count = 0;
    for (int y = inside.min.y; y < inside.max.y; ++y)
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            const auto rgb = pixel(image, x, y);
            count += std::any_of(colours.begin(), colours.end(),
                                 [&rgb](const bkf::Color& colour) { return showsColour(rgb, colour); })
                         ? 1
                         : 0;
        }
    return count;
}

/// How many pixels inside a text's bounds show the text's own colour: its letters, not what lies behind
/// them (a text of the menus or the game is drawn in one colour, with a dark outline).
inline int textPixels(const bkf::Image& image, const bk::Text& text)
{
    const bkf::Rect<float> bounds = bk::getGlobalBounds(text);
    return pixelsOfColours(image, glm::ivec2(bounds.min), glm::ivec2(bounds.max), {text.getColor()});
}

/// How many different colours the rectangle shows (a picture shows many, an empty slot's fill one).
inline int colourCount(const bkf::Image& image, glm::ivec2 min, glm::ivec2 max)
{
    const PixelRect inside = insideImages(min, max, {&image});
    std::set<std::array<int, 3>> colours;
    for (int y = inside.min.y; y < inside.max.y; y += 2)
        for (int x = inside.min.x; x < inside.max.x; x += 2)
            colours.insert(pixel(image, x, y));
    return static_cast<int>(colours.size());
}

/// Whether a pixel differs between two frames by more than their drawing's rounding.
inline bool pixelDiffers(const bkf::Image& a, const bkf::Image& b, int x, int y)
{
    const auto p = pixel(a, x, y);
    const auto q = pixel(b, x, y);
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
}

/// How many pixels of the rectangle differ between two frames.
inline int differingPixels(const bkf::Image& a, const bkf::Image& b, glm::ivec2 min, glm::ivec2 max)
{
    const PixelRect inside = insideImages(min, max, {&a, &b});
    int differing = 0;
    for (int y = inside.min.y; y < inside.max.y; ++y)
        for (int x = inside.min.x; x < inside.max.x; ++x)
            differing += pixelDiffers(a, b, x, y) ? 1 : 0;
    return differing;
}

/// What something adds to the frame: the frame drawn with it and without it, the pixels that differ and
/// their bounds. Left empty (no pixels) when there was nothing to leave out.
struct Drawn
{
    bkf::Image with;
    bkf::Image without;
    int pixels{0};
    glm::ivec2 min{1280, 720};
    glm::ivec2 max{-1, -1};

    [[nodiscard]] int pixelsIn(glm::ivec2 from, glm::ivec2 to) const { return differingPixels(with, without, from, to); }
};

/// The frame as it is at this update (`shown`: the picture a check was handed, drawn at this update, or
/// one drawn now), and drawn again with something left out: `leaveOut(true)` leaves it out,
/// `leaveOut(false)` puts it back.
inline Drawn drawnBy(const std::function<void(bool)>& leaveOut, const bkf::Image& shown = frame())
{
    Drawn drawn;
    drawn.with = shown;
    leaveOut(true);
    drawn.without = frame();
    leaveOut(false);
    const PixelRect inside = insideImages({0, 0}, {1280, 720}, {&drawn.with, &drawn.without});
    for (int y = inside.min.y; y < inside.max.y; ++y)
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            if (!pixelDiffers(drawn.with, drawn.without, x, y))
                continue;
            ++drawn.pixels;
            drawn.min = glm::min(drawn.min, glm::ivec2(x, y));
            drawn.max = glm::max(drawn.max, glm::ivec2(x, y));
        }
    return drawn;
}

/// What an entity adds to the frame.
inline Drawn drawnBy(bk::Entity& entity, const bkf::Image& shown = frame())
{
    const bool visible = entity.isVisible();
    return drawnBy([&entity, visible](bool out) { entity.setVisible(visible && !out); }, shown);
}

/// What the room's background adds to the frame: the frame as it is, and drawn with the pictures of every
/// layer of the room left out (its objects and actors stay).
inline Drawn drawnByBackground(const bkf::Image& shown = frame())
{
    bk::Room* room = engine() != nullptr ? engine()->getRoom() : nullptr;
    if (room == nullptr)
    {
        ADD_FAILURE() << "no room shown, so no background to leave out";
        return {};
    }
    auto kept = std::make_shared<std::map<int, std::vector<bk::SpriteSheetItem>>>();
    return drawnBy(
        [room, kept](bool out) {
            for (const auto& [z, layer] : room->getLayers())
            {
                if (out)
                    (*kept)[z] = std::exchange(layer->tiles, {});
                else
                    layer->tiles = std::move((*kept)[z]);
            }
        },
        shown);
}

/// What the verb panel's labels add to the frame: the current actor's verbs as they are, and drawn
/// without their pictures (the panel's backing stays).
inline Drawn drawnByVerbLabels(const bkf::Image& shown = frame())
{
    if (engine() == nullptr)
    {
        ADD_FAILURE() << "no engine, so no verb panel";
        return {};
    }
    bk::Hud& hud = engine()->getHud();
    const int slot = hud.getCurrentActorIndex();
    if (slot < 0)
    {
        ADD_FAILURE() << "no actor slot selected, so no verbs to leave out";
        return {};
    }
    const bk::Hud::VerbSlot verbs = hud.getVerbSlot(slot);
    return drawnBy(
        [&hud, slot, verbs](bool out) {
            for (std::size_t i = 1; i < verbs.size(); ++i)
            {
                bk::Verb verb = verbs[i];
                if (out)
                    verb.image.clear();
                hud.setVerb(slot, static_cast<int>(i), verb);
            }
        },
        shown);
}

/// One of the dialog's lines as the frame shows it: the rows its letters cover, and how many of its
/// pixels show the dialog's highlight colour and its normal colour.
struct DialogLineRows
{
    int top{0};
    int bottom{0};
    int lit{0};
    int normal{0};
};

/// The dialog's lines in the frame, from the top: each run of rows from the first line's top down in which
/// the dialog's colours (those of the actor the dialog runs for) show. Lines that touch make one run.
inline std::vector<DialogLineRows> dialogLineRows(const bkf::Image& image)
{
    std::vector<DialogLineRows> lines;
    const bk::DialogPlayer* player = engine()->getDialogManager().getPlayer();
    const bk::VerbUiColors* colours = player != nullptr ? engine()->getVerbUiColors(player->getActor()) : nullptr;
    if (colours == nullptr)
    {
        ADD_FAILURE() << "no dialog running for an actor with verb colours, so no dialog colours to find";
        return lines;
    }
    const PixelRect inside =
        insideImages({0, static_cast<int>(bk::DialogManager::FirstLineTop)}, {1280, 720}, {&image});
    bool inLine = false;
    for (int y = inside.min.y; y < inside.max.y; ++y)
    {
        int lit = 0;
        int normal = 0;
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            const auto rgb = pixel(image, x, y);
            lit += showsColour(rgb, colours->dialogHighlight) ? 1 : 0;
            normal += showsColour(rgb, colours->dialogNormal) ? 1 : 0;
        }
        if (lit + normal < 3)
        {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.push_back({y, y, 0, 0});
        inLine = true;
        lines.back().bottom = y;
        lines.back().lit += lit;
        lines.back().normal += normal;
    }
    return lines;
}

/// Which of the dialog's lines the frame shows lit (in the highlight colour): its index from the top, or
/// -1 for none.
inline int litDialogLine(const bkf::Image& image)
{
    const std::vector<DialogLineRows> lines = dialogLineRows(image);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].lit > lines[i].normal)
            return static_cast<int>(i);
    return -1;
}

/// An actor is drawn whole inside the screen and above the verb panel (in `shown`, the frame at this
/// update).
inline void expectStandsInTheRoom(const std::string& key, const bkf::Image& shown = frame())
{
    SCOPED_TRACE(key);
    bk::Actor* standing = actor(key);
    ASSERT_NE(standing, nullptr) << "no actor " << key;
    const Drawn drawn = drawnBy(*standing, shown);
    ASSERT_GT(drawn.pixels, 500) << "the actor is drawn";
    EXPECT_LT(drawn.max.y, PanelTop) << "the actor's feet above the verb panel";
    EXPECT_GT(drawn.min.x, 0) << "the actor inside the screen's left edge";
    EXPECT_LT(drawn.max.x, 1279) << "the actor inside the screen's right edge";
}

/// A talking actor shows its whole head with the mouth of the moment, and its line ends just above it (in
/// `shown`, the frame at this update). Called while lip-sync shows a mouth shape other than the first
/// (the layer "head" hidden then).
inline void expectHeadOnWhileTalking(const std::string& key, const bkf::Image& shown = frame())
{
    SCOPED_TRACE(key);
    ASSERT_NE(actor(key), nullptr) << "no actor " << key;
    bk::Actor& talker = *actor(key);
    const int mouth = talker.getCostume().getHeadIndex();
    ASSERT_TRUE(talker.isTalking());
    ASSERT_GE(mouth, 1) << "a mouth shape of its own";
    ASSERT_LE(mouth, 5);
    const Drawn drawn = drawnBy(talker, shown);
    // the face: rows 4 to 16 of the 48-row frame, 7 columns to each side of the middle
    const float px = 4.0f * talker.getScale();
    const glm::ivec2 feet = feetPoint(talker);
    const glm::ivec2 faceMin(feet.x - static_cast<int>(7 * px), feet.y - static_cast<int>(44 * px));
    const glm::ivec2 faceMax(feet.x + static_cast<int>(7 * px), feet.y - static_cast<int>(32 * px));
    EXPECT_GT(drawn.pixelsIn(faceMin, faceMax), static_cast<int>(60 * px * px)) << "the head while the mouth moves";
    // the line's bottom edge lies at the talking state's position, unless kept inside the screen
    const float lineBottom = talker.getTalkingState().getPosition().y;
    EXPECT_LE(lineBottom, static_cast<float>(drawn.min.y) + 4.0f) << "the line above the head";
    EXPECT_GT(lineBottom, static_cast<float>(drawn.min.y) - 60.0f) << "the line just above the head";
    // and the line shows there, in the actor's talk colour
    const int bottom = static_cast<int>(lineBottom);
    EXPECT_GT(pixelsOfColours(drawn.with, {feet.x - 400, bottom - 40}, {feet.x + 400, bottom + 2},
                              {talker.getTalkingState().getTalkColor()}),
              300)
        << "the line drawn above the head";
}

/// Whether savegame slot 1 to 9 of the save or load page shows a savegame's picture: the many colours of a
/// room where an empty slot shows its fill, between the slot's two texts (the pointer may rest on it).
inline bool showsPicture(const bkf::Image& image, int slot)
{
    const glm::ivec2 at = slotPoint(slot);
    return colourCount(image, at - glm::ivec2(120, 40), at + glm::ivec2(120, 40)) > 20;
}

inline std::string screenshotFolder()
{
    const std::string folder = std::string(BRELK_SAMPLE_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    return folder;
}

// ---------------------------------------------------------------------------------------------------
// the player

/// A player made of steps, each repeated at every clock reading until it says it is done. A step that
/// takes longer than its allowance fails the test and ends the run.
class Player
{
public:
    using Step = std::function<bool()>;

    /// `phase`: the clock readings between moving the mouse, pressing and releasing a button or key.
    explicit Player(std::string screenshots, int phase = 6) : m_screenshots(std::move(screenshots)), m_phase(phase) {}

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

    /// From here on, a click presses and releases the button between two updates (quick), or holds it
    /// down over a few updates.
    Player& quickClicks(bool quick)
    {
        m_quick = quick;
        return *this;
    }

    /// Moves to the point, then presses and releases the left button.
    Player& clickAt(std::string what, std::function<glm::ivec2()> where, bool finishOnRelease = false)
    {
        auto reading = std::make_shared<int>(0);
        const bool quick = m_quick;
        const int phase = m_phase;
        return then(std::move(what), [reading, where, finishOnRelease, quick, phase] {
            const int now = (*reading)++;
            if (now == 0)
                PushedMouse::moveTo(where().x, where().y);
            return pressAndRelease(now - phase, quick, phase, finishOnRelease);
        });
    }
    Player& click(std::string what, glm::ivec2 at)
    {
        return clickAt(std::move(what), [at] { return at; });
    }
    Player& clickVerb(const std::string& name, int verbId)
    {
        return clickAt(name, [verbId] { return verbPoint(verbId); });
    }

    /// Clicks an object or actor of the room (or of the inventory) once the mouse over it shows it as
    /// hovered.
    Player& clickEntity(const std::string& key)
    {
        auto reading = std::make_shared<int>(0);
        auto aim = std::make_shared<std::size_t>(0);
        const bool quick = m_quick;
        const int phase = m_phase;
        return then("click " + key, [reading, aim, key, quick, phase] {
            bk::Entity* target = engine()->getEntity(key);
            if (target == nullptr)
                return false;
            const int now = (*reading)++;
            if (now == 0)
            {
                const std::vector<glm::ivec2> points = aimPoints(*target);
                const glm::ivec2 at = points[*aim % points.size()];
                PushedMouse::moveTo(at.x, at.y);
            }
            if (now == phase && engine()->getHud().getHoveredEntity() != target)
            {
                // not hovered there (or the camera still moves): aim again, elsewhere for an actor
                *reading = 0;
                ++*aim;
                return false;
            }
            return pressAndRelease(now - phase, quick, phase, false);
        });
    }

    Player& key(SDL_Keycode code, std::uint16_t modifiers = KMOD_NONE)
    {
        auto reading = std::make_shared<int>(0);
        const int phase = m_phase;
        return then("key", [reading, code, modifiers, phase] {
            const int now = (*reading)++;
            if (now == 0)
                PushedMouse::key(code, true, modifiers);
            else if (now == phase)
                PushedMouse::key(code, false, modifiers);
            return now >= 2 * phase;
        });
    }

    /// Draws the engine's frame as the window shows it, saves it and hands it to the check, which says
    /// what the picture is for.
    Player& screenshot(const std::string& name, std::function<void(const bkf::Image&)> check)
    {
        const std::string file = m_screenshots + "/" + name + ".png";
        return then("screenshot " + name, [file, check, name] {
            const bkf::Image image = frame();
            image.saveToFile(file);
            SCOPED_TRACE("screenshot " + name);
            check(image);
            return true;
        });
    }

    /// Something to look at at every clock reading, whichever step runs.
    Player& watch(std::function<void()> watcher)
    {
        m_watchers.push_back(std::move(watcher));
        return *this;
    }

    /// The driver the program calls at every clock reading: false once every step is done or one failed.
    bool operator()(std::int64_t)
    {
        if (m_steps.empty() || engine() == nullptr)
            return !m_steps.empty();
        for (const auto& watcher : m_watchers)
            watcher();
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
    /// The left button at `now` readings after the mouse came to rest: pressed at once, released in the
    /// same reading (quick) or `phase` readings later; done once the game had `phase` readings more to
    /// answer, or at the release.
    static bool pressAndRelease(int now, bool quick, int phase, bool finishOnRelease)
    {
        if (now == 0 && quick)
            PushedMouse::click();
        else if (now == 0)
            PushedMouse::button(true);
        else if (now == phase && !quick)
            PushedMouse::button(false);
        const int released = quick ? 0 : phase;
        return now >= (finishOnRelease ? released : released + phase);
    }

    struct Entry
    {
        std::string what;
        Step step;
        int allowance;
    };
    std::string m_screenshots;
    std::deque<Entry> m_steps;
    std::vector<std::function<void()>> m_watchers;
    std::vector<std::string> m_done;
    std::string m_failed;
    int m_readings{0};
    int m_phase{6};
    bool m_quick{false};
};

} // namespace brelk::testing::sample
