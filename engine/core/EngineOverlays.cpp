// What the engine draws over the room: the cursor and its direction frames, the sentence line, the
// pause sign, the no-override icon and the debug drawings of hotspots.

#include "core/ArrowShape.h"
#include "core/FillRectangle.h"
#include "core/ObjectTypeColor.h"
#include "core/CrossShape.h"
#include "core/DebugFeatures.h"
#include "core/EngineImpl.h"
#include "core/SheetSprite.h"
#include "core/VerbUiColors.h"
#include "services/GlobalBounds.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/QZFont.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/SpriteSheet.h"
#include "world/Text.h"
#include "world/GraphDrawable.h"
#include "world/PathDrawable.h"
#include "world/VerbIds.h"
#include "world/WalkboxDrawable.h"

#include <bkf/RectangleShape.h>
#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/Vertex.h>
#include <bkf/View.h>
#include <bkf/Walkbox.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace bk {

namespace {

// Sheet and frame names looked up by name in the resource manager; a frame missing from its sheet
// makes the drawing that needs it skip itself.
const std::string SaveLoadSheetName = "SaveLoadSheet";
const std::string RetroFontName = "FontRetroSheet";
const std::string ModernFontName = "FontModernSheet";
const std::string CursorFrame = "cursor";
const std::string CursorLeftFrame = "cursor_left";
const std::string CursorRightFrame = "cursor_right";
const std::string CursorBackFrame = "cursor_back";
const std::string CursorFrontFrame = "cursor_front";
const std::string HotspotCursorFrame = "hotspot_cursor";
const std::string PauseCursorFrame = "cursor_pause";
const std::string NoOverrideFrame = "icon_no";
const std::string HotspotMarkerFrame = "hotspot_marker";
const std::string PauseDialogFrame = "pause_dialog";

// Edge length of the drawn cursor in the 1280x720 overlay view, whatever the frame's own size.
constexpr float CursorSize = 68.0f;
constexpr int PauseTextId = 99951;
/// The pause text is laid out for a 512-high screen.
constexpr float PauseTextScale = 720.0f / 512.0f;
/// How long the no-override icon shows, in seconds.
constexpr float NoOverrideSeconds = 2.0f;

// The fixed view the overlays draw in, so that positions such as 640 or 1260 below mean the same
// place at any window size.
const glm::vec2 ScreenSize{1280.0f, 720.0f};

/// The sheet of that name through the engine's resource manager, or null.
const SpriteSheet* sheetOf(ResourceManager* pResourceManager, const std::string& name)
{
    // A null manager gives null, so every caller only has to test the returned sheet.
    return pResourceManager != nullptr ? pResourceManager->tryGetSpriteSheet(name) : nullptr;
}

/// The game font the preferences choose.
const QZFont* gameFont(ResourceManager* pResourceManager, const Preferences& preferences)
{
    if (pResourceManager == nullptr)
        return nullptr;
    // Retro fonts are off unless the user preference turns them on.
    const bool retro = preferences.getUserPreference(PreferenceNames::RetroFonts, false);
    return pResourceManager->tryGetFont(retro ? RetroFontName : ModernFontName);
}

/// The text of the id written after the first character of a verb's text field ("@30021"); empty
/// when the field holds no number.
std::wstring verbText(const std::string& field)
{
    // A field shorter than two characters has no digits after its first one.
    if (field.size() < 2)
        return {};
    const std::string digits = field.substr(1);
    // At most nine digits keep std::stoi inside int range: 999999999 fits, while ten digits could
    // overflow. A sign, space or other character gives no text.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 9)
        return {};
    return Engine::getText(std::stoi(digits));
}

/// Whole numbers without decimals.
std::wstring fixed(float value)
{
    // std::lround rounds half away from zero, so 12.5 shows as 13 and -0.4 as 0.
    return std::to_wstring(static_cast<long long>(std::lround(value)));
}

} // namespace

bkf::Color toColor(const ObjectType& type)
{
    // Used by the debug hotspot drawing to tell object kinds apart.
    switch (type)
    {
    case ObjectType::Object: return bkf::Colors::Red;
    case ObjectType::Spot: return bkf::Colors::Green;
    case ObjectType::Prop: return bkf::Colors::Blue;
    case ObjectType::Trigger: return bkf::Colors::Magenta;
    }
    // Reached only by a value none of the cases name.
    return bkf::Colors::Black;
}

// Strips a leading '^' and a two-character "#x" ending: L"^door#1" becomes L"door#1", then
// L"door". A bare L"^" or a name of two characters ending in '#' stays as it is.
std::wstring Engine::Impl::getDisplayName(const std::wstring& name)
{
    std::wstring result = name;
    if (result.size() > 1 && result[0] == L'^')
        result.erase(0, 1);
    if (result.size() > 2 && result[result.size() - 2] == L'#')
        result.erase(result.size() - 2);
    return result;
}

// Adds the text of the pending use or give preposition after a space; with no flag the text is
// left untouched, with no trailing space.
void Engine::Impl::appendUseFlag(std::wstring& text) const
{
    int id = 0;
    switch (useFlag)
    {
    case UseFlag::UseWith: id = 10000; break;
    case UseFlag::UseOn: id = 10001; break;
    case UseFlag::UseIn: id = 10002; break;
    case UseFlag::GiveTo: id = 10003; break;
    case UseFlag::None: return;
    }
    text += L' ';
    text += Engine::getText(id);
}

glm::vec2 Engine::Impl::roomToScreen(const glm::vec2& position) const
{
    // The room position is made relative to the camera's lower corner and truncated to whole
    // pixels before conversion to the default view.
    const glm::vec2 cameraCorner = camera.getRect().min;
    return toDefaultView(glm::ivec2(static_cast<int>(position.x - cameraCorner.x),
                                    static_cast<int>(position.y - cameraCorner.y)),
                         getScreenSize());
}

const std::string& Engine::Impl::getCursorFrame() const
{
    // The checks run in order, so pause wins over everything, and menus, dialogs and fullscreen
    // rooms show the plain cursor even with direction bits set.
    if (state == EngineState::Paused)
        return PauseCursorFrame;
    if (state == EngineState::Options || dialogManager.getState() != DialogState::None ||
        (pRoom != nullptr && pRoom->getFullscreen() == 1))
        return CursorFrame;
    // When several direction bits are set the first tested wins: Left together with Hotspot shows
    // the left frame.
    if (cursorDirection & CursorDirection::Left)
        return CursorLeftFrame;
    if (cursorDirection & CursorDirection::Right)
        return CursorRightFrame;
    if (cursorDirection & CursorDirection::Back)
        return CursorBackFrame;
    if (cursorDirection & CursorDirection::Front)
        return CursorFrontFrame;
    if (cursorDirection & CursorDirection::Hotspot)
        return HotspotCursorFrame;
    return CursorFrame;
}

bkf::Rect<int> Engine::Impl::getCursorRect() const
{
    const SpriteSheet* pSheet = sheetOf(pResourceManager, GameSheetName);
    // An empty rectangle when the game sheet is not loaded.
    return pSheet != nullptr ? pSheet->getRect(getCursorFrame()) : bkf::Rect<int>();
}

void Engine::Impl::drawCursor(bkf::RenderTarget& target) const
{
    // A dialog waiting for a choice shows the cursor even when it is hidden otherwise, but a
    // hidden HUD hides it always.
    if (!hudVisible || !(cursorVisible || dialogManager.getState() == DialogState::WaitingForChoice))
        return;
    const SpriteSheet* pSheet = sheetOf(pResourceManager, GameSheetName);
    bkf::Sprite sprite;
    if (pSheet == nullptr || !setSheetFrame(sprite, pResourceManager, *pSheet, getCursorFrame()))
        return;
    const glm::vec2 frameSize = sprite.getLocalBounds().getSize();
    // A zero-size frame would divide by zero in the scale below.
    if (frameSize.x <= 0.0f || frameSize.y <= 0.0f)
        return;
    // The caller's view is saved and restored so that drawing after the cursor keeps its own
    // coordinates.
    const bkf::View previousView = target.getView();
    target.setView(viewOf(ScreenSize));
    bkf::Transform& transform = sprite.getTransform();
    const glm::vec2 scale(CursorSize / frameSize.x, CursorSize / frameSize.y);
    transform.setScale(scale);
    // The origin is given in frame pixels: 34 divided by the scale is half the frame, so a 34x34
    // frame at scale 2 has origin 17 and the cursor is centred on the pointer.
    transform.setOrigin(glm::vec2(CursorSize / 2.0f) / scale);
    transform.setPosition(toDefaultView(glm::ivec2(pointerPos), getScreenSize()));
    sprite.draw(target, {});
    target.setView(previousView);
}

std::optional<std::wstring> Engine::Impl::getSentenceText() const
{
    // Only plain game play with a visible HUD and cursor and no dialog has a sentence; a returned
    // empty string still means a sentence is shown.
    if (!hudVisible || !cursorVisible || state != EngineState::Game || dialogManager.getState() != DialogState::None)
        return std::nullopt;
    // A verb override from the HUD takes precedence over the selected verb.
    const Verb* pVerb = hud.getVerbOverride() != nullptr ? hud.getVerbOverride() : hud.getCurrentVerb();
    if (pVerb == nullptr || getCurrentActorIndex() < 0)
        return std::nullopt;
    // objId1 is the hovered entity; walk-to over it turns into that entity's default verb.
    const Entity* pEntity = getEntityFromId(objId1);
    if (pVerb->id == VerbIds::VERB_WALKTO && pEntity != nullptr)
    {
        // a default verb the slot lacks leaves the verb as it was
        if (const Verb* pDefault = hud.getVerb(pEntity->getDefaultVerb(VerbIds::VERB_WALKTO)))
            pVerb = pDefault;
    }

    std::wstring text;
    // Fullscreen rooms show only the names, never the verb; walk-to over nothing shows no verb
    // either, so the sentence may be empty.
    const bool fullscreen = pRoom != nullptr && pRoom->getFullscreen() == 1;
    if (!fullscreen && (pVerb->id != VerbIds::VERB_WALKTO || pEntity != nullptr))
        text = verbText(pVerb->text);
    if (pEntity != nullptr)
    {
        if (!text.empty())
            text += L' ';
        text += getDisplayName(Engine::getText(pEntity->getName()));
        if (DebugFeatures::showHoveredObject)
            text += L"(" + towstring(pEntity->getKey()) + L")";
    }
    // The use flag and the second object follow the first name, giving verb, name, preposition,
    // name.
    appendUseFlag(text);
    if (pObj2 != nullptr)
        text += L' ' + getDisplayName(Engine::getText(pObj2->getName()));
    // Debug coordinates come from the room mouse position, rounded to whole numbers.
    if (DebugFeatures::showCursorPosition)
        text += L" (" + fixed(mousePosInRoom.x) + L"," + fixed(mousePosInRoom.y) + L")";
    return text;
}

glm::vec2 Engine::Impl::getSentencePosition(const glm::vec2& size) const
{
    // With the HUD sentence preference the line is centred on x 640 at a fixed height of 510.
    if (preferences.getUserPreference(PreferenceNames::HudSentence, false))
        return {640.0f - size.x / 2.0f, 510.0f};
    const glm::vec2 v = toDefaultView(glm::ivec2(pointerPos), getScreenSize());
    glm::vec2 position;
    // The text is centred on the pointer, then kept 20 pixels inside each side: a 200-wide text at
    // pointer x 100 gives 0, clamped to 20.
    position.x = v.x - size.x / 2.0f;
    if (position.x < 20.0f)
        position.x = 20.0f;
    if (position.x > 1260.0f - size.x)
        position.x = 1260.0f - size.x;
    // Normally the text's edge sits 40 above the pointer; when v.y is under 60 it goes 80 the
    // other way instead. For v.y 300 and height 30 this gives 230, for v.y 50 it gives 100.
    position.y = (v.y - 20.0f < 40.0f ? v.y + 80.0f : v.y - 40.0f) - size.y;
    return position;
}

void Engine::Impl::drawCursorText(bkf::RenderTarget& target) const
{
    const std::optional<std::wstring> text = getSentenceText();
    if (!text)
        return;
    const QZFont* pFont = gameFont(pResourceManager, preferences);
    if (pFont == nullptr)
        return;
    // Size 30 is the same text size the pause text uses before its scale.
    Text sentence(*text, *pFont, 30);
    // The colour follows the current actor's HUD colours, so switching actors recolours the
    // sentence.
    sentence.setColor(hud.getVerbUiColors(getCurrentActorIndex()).sentence);
    // The bounds are read before placing, since the position depends on the text's own size.
    sentence.getTransform().setPosition(getSentencePosition(getGlobalBounds(sentence).getSize()));
    const bkf::View previousView = target.getView();
    target.setView(viewOf(ScreenSize));
    sentence.draw(target, {});
    target.setView(previousView);
}

void Engine::Impl::drawPause(bkf::RenderTarget& target) const
{
    if (state != EngineState::Paused)
        return;
    const bkf::View previousView = target.getView();
    // The dialog frame and the text are independent: either is skipped when its sheet or font is
    // missing, and the view is still restored at the end.
    if (const SpriteSheet* pSheet = sheetOf(pResourceManager, SaveLoadSheetName))
    {
        bkf::Sprite sprite;
        if (setSheetFrame(sprite, pResourceManager, *pSheet, PauseDialogFrame))
        {
            // The dialog frame is drawn in a 320x176 view, so (160, 88) with a centred origin puts
            // it in the middle of the screen.
            target.setView(viewOf({320.0f, 176.0f}));
            sprite.getTransform().setOrigin(sprite.getLocalBounds().getSize() / 2.0f);
            sprite.getTransform().setPosition({160.0f, 88.0f});
            sprite.draw(target, {});
        }
    }
    if (const QZFont* pFont = gameFont(pResourceManager, preferences))
    {
        target.setView(viewOf(ScreenSize));
        Text text(Engine::getText(PauseTextId), *pFont, 30);
        text.setColor(bkf::Colors::White);
        // Scaling by 720/512 (1.40625) makes the text as big on the 720-high view as on the screen
        // it was laid out for.
        text.getTransform().setScale({PauseTextScale, PauseTextScale});
        const bkf::Rect<float> bounds = getGlobalBounds(text);
        text.getTransform().setPosition(
            {640.0f - bounds.getWidth() / 2.0f, 360.0f - bounds.getHeight() * PauseTextScale / 2.0f});
        text.draw(target, {});
    }
    target.setView(previousView);
}

void Engine::Impl::drawNoOverride(bkf::RenderTarget& target) const
{
    // The icon shows for two seconds after the elapsed clock was last reset; after that nothing is
    // drawn.
    const float t = noOverrideElapsed.getTotalSeconds();
    if (t > NoOverrideSeconds)
        return;
    const SpriteSheet* pSheet = sheetOf(pResourceManager, GameSheetName);
    bkf::Sprite sprite;
    if (pSheet == nullptr || !setSheetFrame(sprite, pResourceManager, *pSheet, NoOverrideFrame))
        return;
    const bkf::View previousView = target.getView();
    target.setView(viewOf(ScreenSize));
    sprite.getTransform().setPosition({8.0f, 8.0f});
    sprite.getTransform().setScale({2.0f, 2.0f});
    // Alpha falls linearly with time: at 0.5 s it is 0.75, at 2 s it reaches 0.
    sprite.setColor({1.0f, 1.0f, 1.0f, 1.0f - t / NoOverrideSeconds});
    sprite.draw(target, {});
    target.setView(previousView);
}

void Engine::Impl::drawActorHotspot(bkf::RenderTarget& target) const
{
    if (pCurrentActor == nullptr || !pCurrentActor->isHotspotVisible())
        return;
    const glm::vec2 cameraCorner = camera.getRect().min;
    const glm::vec2 position = pCurrentActor->getPosition();
    bkf::RenderStates states;
    bkf::Transform translation;
    // Room y is flipped into screen space: screen height 720, camera corner y 0 and actor y 100
    // put the actor at 620.
    translation.setPosition({position.x - cameraCorner.x,
                             static_cast<float>(getScreenSize().y) + cameraCorner.y - position.y});
    states.transform = translation.getTransform();

    // The hotspot rectangle is relative to the actor's position, drawn as a 1-pixel red outline
    // with no fill.
    const bkf::Rect<int> hotspot = pCurrentActor->getHotspot();
    bkf::RectangleShape outline;
    outline.setSize(glm::vec2(hotspot.getSize()));
    outline.getTransform().setPosition(glm::vec2(hotspot.min));
    outline.setOutlineThickness(1.0f);
    outline.setOutlineColor(bkf::Colors::Red);
    outline.setColor(bkf::Colors::Transparent);
    outline.draw(target, states);
    // A 2x2 red square from (-1,-1) marks the actor's own position.
    fillRectangle(target, states, {-1.0f, -1.0f}, {2.0f, 2.0f}, bkf::Colors::Red);
}

void Engine::Impl::drawObjectHotspot(const Object& object, bkf::RenderTarget& target) const
{
    // Only touchable objects get a marker, and only while the temporary ShowHotspot preference is
    // on.
    if (!object.isTouchable() || !preferences.getTempPreference(TempPreferenceNames::ShowHotspot, false))
        return;
    const SpriteSheet* pSheet = sheetOf(pResourceManager, GameSheetName);
    bkf::Sprite sprite;
    if (pSheet == nullptr || !setSheetFrame(sprite, pResourceManager, *pSheet, HotspotMarkerFrame))
        return;
    const glm::vec2 p = roomToScreen(object.getPosition());
    const bkf::View previousView = target.getView();
    target.setView(viewOf(ScreenSize));
    // The marker frame is tinted orange.
    sprite.setColor(bkf::Color(255, 165, 0, 255));
    // The origin (15, 15) places the frame's corner 15 pixels off the object's position, so that
    // point lands on the object.
    sprite.getTransform().setOrigin({15.0f, 15.0f});
    // roomToScreen gives y counted the other way from the overlay view, so it is flipped against
    // the 720 height.
    sprite.getTransform().setPosition({p.x, 720.0f - p.y});
    sprite.draw(target, {});
    target.setView(previousView);
}

void Engine::Impl::drawDebugHotspot(const Object& object, bkf::RenderTarget& target) const
{
    if (!object.isHotspotVisible())
        return;
    const glm::vec2 cameraCorner = camera.getRect().min;
    const glm::vec2 position = object.getPosition();
    bkf::Transform translation;
    // The same flipped translation as the actor hotspot; everything drawn with these states is
    // relative to the object's position.
    translation.setPosition({position.x - cameraCorner.x,
                             static_cast<float>(getScreenSize().y) - position.y + cameraCorner.y});
    bkf::RenderStates states;
    states.transform = translation.getTransform();
    const bkf::Color color = toColor(object.getType());

    const bkf::Rect<int> hotspot = object.getHotspot();
    const glm::vec2 min(hotspot.min);
    const glm::vec2 max(hotspot.max);
    // Hotspot y values are negated because the translated space points y the other way from room
    // coordinates.
    const std::array<bkf::Vertex, 4> loop{{
        {{min.x, -min.y}, color, {0.0f, 0.0f}},
        {{min.x, -max.y}, color, {0.0f, 0.0f}},
        {{max.x, -max.y}, color, {0.0f, 0.0f}},
        {{max.x, -min.y}, color, {0.0f, 0.0f}},
    }};
    target.draw(bkf::PrimitiveType::LineLoop, loop.data(), loop.size(), states);

    // An object without a use position gets its cross and arrow at its own position.
    const glm::vec2 usePosition = object.getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    bkf::Transform at;
    at.setPosition({usePosition.x, -usePosition.y});
    bkf::RenderStates marker = states;
    // The marker transform puts the use position on top of the object translation, so both shapes
    // sit at the spot where the actor stands to use the object.
    marker.transform = bkf::combineTransforms(at.getTransform(), states.transform);
    CrossShape(color).draw(target, marker);
    // A missing use direction draws the arrow for FRONT.
    const int direction = static_cast<int>(object.getUseDirection().value_or(UseDirection::FRONT));
    ArrowShape(3.0f, direction, color).draw(target, marker);
}

void Engine::Impl::drawWalkboxes(bkf::RenderTarget& target) const
{
    // Nothing is drawn with no room or with every debug flag cleared.
    if (pRoom == nullptr || walkboxesFlags == WalkboxesFlags::None)
        return;
    const glm::vec2 cameraCorner = camera.getRect().min;
    bkf::Transform translation;
    // Only the camera offset is applied here; the drawables flip y themselves with the room's
    // screen height.
    translation.setPosition({-cameraCorner.x, cameraCorner.y});
    bkf::RenderStates states;
    states.transform = translation.getTransform();

    const auto screenHeight = static_cast<float>(pRoom->getScreenSize().y);
    // Each flag is a separate bit, so raw, merged and graph layers can show together in any mix.
    if (walkboxesFlags & WalkboxesFlags::Walkboxes)
    {
        for (const bkf::Walkbox& walkbox : pRoom->getWalkboxes())
            WalkboxDrawable(walkbox, screenHeight).draw(target, states);
    }
    if (walkboxesFlags & WalkboxesFlags::Merged)
    {
        for (const bkf::Walkbox& walkbox : pRoom->getGraphWalkboxes())
            WalkboxDrawable(walkbox, screenHeight).draw(target, states);
    }
    // the graph is flipped like the walkboxes it is built on, so that its nodes sit on their corners
    // also in a room taller than the screen
    if (walkboxesFlags & WalkboxesFlags::Graph)
    {
        if (const bkf::Graph* pGraph = pRoom->getGraph())
            GraphDrawable(*pGraph, pRoom->getScreenSize().y).draw(target, states);
    }
    // the actor hands its last walk's path over once: it shows for one frame
    if (pCurrentActor != nullptr)
    {
        if (const std::unique_ptr<PathDrawable> pPath = pCurrentActor->getPath())
            pPath->draw(target, states);
    }
}

} // namespace bk
