/*
 * Draws the debug windows for actors. render lists every actor the engine holds with a visibility
 * box and a selectable name, keeps one selected actor as a raw pointer, and then opens each
 * companion window whose flag is set for that actor: its script table, editable properties,
 * inventory objects or costume. Each editor widget edits a local copy of a value read from the
 * actor and writes it back only when the widget reports a change. The index helpers map facings
 * and use directions to positions in the Directions list that both combos share, and the costume
 * list is built from the entries of every pack in the engine settings.
 */
#include "tools/ActorTools.h"

#include "core/Engine.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "tools/DebugControls.h"
#include "world/Actor.h"
#include "world/AnimControl.h"
#include "world/AnimState.h"
#include "world/Animation.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/VerbIds.h"

#include <bkf/ImGuiExtensions.h>
#include <bkf/QZPack.h>

#include <cctype>
#include <cstdio>
#include <exception>

namespace bk {

namespace {

// The order must match facingToInt and intToFacing: 0 Front, 1 Back, 2 Left, 3 Right.
const char* const Directions[] = {"Front", "Back", "Left", "Right"};

// Gives the label for the costume window's State line; a value outside the three listed gives "?".
const char* animStateText(AnimState state)
{
    switch (state)
    {
    case AnimState::Playing:
        return "Play";
    case AnimState::Paused:
        return "Pause";
    case AnimState::Stopped:
        return "Stopped";
    default:
        return "?";
    }
}

// Compares only the first prefix.size() bytes after tolower, passing each byte through unsigned
// char so bytes above 127 never reach tolower as negative values; an empty prefix always matches.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Compares the tail of the same length as the suffix using the prefix comparison, so
// "WalkAnimation.JSON" ends with "animation.json".
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return startsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

ActorTools::ActorTools(Engine& engine) : m_engine(engine) {}

// FRONT and any value not listed give 0, so the combo shows Front for them.
int ActorTools::facingToInt(Facing facing)
{
    switch (facing)
    {
    case Facing::BACK:
        return 1;
    case Facing::LEFT:
        return 2;
    case Facing::RIGHT:
        return 3;
    default:
        return 0;
    }
}

// Any index outside 1..3, negative ones included, gives FRONT.
Facing ActorTools::intToFacing(int index)
{
    switch (index)
    {
    case 1:
        return Facing::BACK;
    case 2:
        return Facing::LEFT;
    case 3:
        return Facing::RIGHT;
    default:
        return Facing::FRONT;
    }
}

// Reuses the facing mapping through a cast, so a direction lands on the combo index of the Facing
// with the same underlying value.
int ActorTools::directionToInt(UseDirection direction)
{
    return facingToInt(static_cast<Facing>(direction));
}

// Inverts directionToInt through the same cast; indices outside 1..3 give the direction cast from
// FRONT.
UseDirection ActorTools::intToDirection(int index)
{
    return static_cast<UseDirection>(intToFacing(index));
}

// Each set person flag adds its name and a space, and the whole flag word follows in hex; with no
// named flag set, only the hex remains, such as "0".
std::string ActorTools::getFlags(const Actor& actor)
{
    const int flags = actor.getFlags();
    std::string text;
    if (flags & VerbIds::GIVEABLE)
        text += "GIVEABLE ";
    if (flags & VerbIds::TALKABLE)
        text += "TALKABLE ";
    if (flags & VerbIds::FEMALE)
        text += "FEMALE ";
    if (flags & VerbIds::MALE)
        text += "MALE ";
    if (flags & VerbIds::PERSON)
        text += "PERSON ";
    // Holds the hex digits of the flag word plus NUL; snprintf cuts the output off rather than
    // writing past the array.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(flags));
    return text + hex;
}

// The list is drawn first, then the selection is checked against the engine's current actors, and
// only then are the windows that dereference the pointer drawn.
void ActorTools::render()
{
    if (!m_open)
        return;

    DebugControls::beginWindow("Actors", &m_open);
    if (ImGui::SmallButton("Table..."))
        m_tableOpen = true;
    ImGui::Checkbox("General", &m_propertiesOpen);
    ImGui::Checkbox("Inventory", &m_inventoryOpen);
    ImGui::Checkbox("Costume", &m_costumeOpen);
    ImGui::Separator();

    for (const auto& actor : m_engine.getActors())
    {
        // Using the actor's address as the ID keeps the unlabelled checkboxes, and actors with
        // equal names, distinct.
        ImGui::PushID(actor.get());
        bool visible = actor->isVisible();
        if (ImGui::Checkbox("", &visible))
            actor->setVisible(visible);
        ImGui::SameLine();
        const std::string name = actor->getTranslatedName();
        // The highlighted row is the one whose pointer equals the stored selection, and clicking a
        // name replaces it.
        if (ImGui::Selectable(name.c_str(), actor.get() == m_pSelectedActor))
            m_pSelectedActor = actor.get();
        ImGui::PopID();
    }
    DebugControls::endWindow();

    // the engine keeps its actors until it ends; still, a selection it no longer holds is dropped
    if (m_pSelectedActor != nullptr)
    {
        // Compares pointers only; the stored pointer is never dereferenced until it is found in
        // the list.
        bool found = false;
        for (const auto& actor : m_engine.getActors())
            found = found || actor.get() == m_pSelectedActor;
        if (!found)
            m_pSelectedActor = nullptr;
    }
    if (m_pSelectedActor == nullptr)
        return;
    // Each window gets its own open flag, so its close button clears only that flag.
    if (m_tableOpen)
        showActorTable(*m_pSelectedActor);
    if (m_propertiesOpen)
        showProperties(*m_pSelectedActor);
    if (m_inventoryOpen)
        showInventory(*m_pSelectedActor);
    if (m_costumeOpen)
        showCostume(*m_pSelectedActor);
}

void ActorTools::showActorTable(Actor& actor)
{
    DebugControls::beginWindow("Actor table", &m_tableOpen);
    const std::string name = actor.getName();
    DebugControls::createTree(name.c_str(), actor.getTable());
    DebugControls::endWindow();
}

// Untouched fields are not rewritten every frame, because each setter runs only when its widget
// reports an edit.
void ActorTools::showProperties(Actor& actor)
{
    DebugControls::beginWindow("Actor properties", &m_propertiesOpen);

    bool touchable = actor.isTouchable();
    if (ImGui::Checkbox("Touchable", &touchable))
        actor.setTouchable(touchable);
    bool lit = actor.isLit();
    if (ImGui::Checkbox("Lit", &lit))
        actor.setLit(lit);
    bool walkboxes = actor.useWalkboxes();
    if (ImGui::Checkbox("Use Walkboxes", &walkboxes))
        actor.useWalkboxes(walkboxes);

    ImGui::Text("Key: %s", actor.getKey().c_str());
    ImGui::Text("Flags: %s", getFlags(actor).c_str());
    ImGui::Text("Icon: %s", actor.getIcon().c_str());
    const Room* pRoom = actor.getRoom();
    ImGui::Text("Room: %s", pRoom != nullptr ? pRoom->getName().c_str() : "(none)");
    ImGui::Text("Talking: %s", actor.isTalking() ? "yes" : "no");
    ImGui::Text("Walking: %s", actor.isWalking() ? "yes" : "no");
    ImGui::Text("Z-Order: %d", actor.getZOrder());
    // Scale is printed only when the actor is in a room.
    if (pRoom != nullptr)
        ImGui::Text("Scale: %.3f", static_cast<double>(actor.getScale()));

    Costume& costume = actor.getCostume();
    int facing = facingToInt(costume.getFacing());
    // Facing is stored on the costume, not on the actor, and the combo index is converted through
    // the helpers.
    if (ImGui::Combo("Facing", &facing, Directions, IM_ARRAYSIZE(Directions)))
        costume.setFacing(intToFacing(facing));

    bkf::Color color = actor.getColor();
    if (bkf::ImGui::ColorEdit4("Color", &color))
        actor.setColor(color);
    bkf::Color talkColor = actor.getTalkColor();
    if (bkf::ImGui::ColorEdit4("Talk color", &talkColor))
        actor.setTalkColor(talkColor);
    glm::ivec2 talkOffset = actor.getTalkOffset();
    // With a minimum and maximum of 0, ImGui leaves the drag unclamped, so any offset can be
    // entered.
    if (ImGui::DragInt2("Talk offset", &talkOffset.x, 1.0f, 0, 0, "%d"))
        actor.setTalkOffset(talkOffset);
    DebugControls::editPlacement(actor);
    glm::ivec2 walkSpeed = actor.getWalkSpeed();
    if (ImGui::DragInt2("Walk speed", &walkSpeed.x, 1.0f, 0, 0, "%d"))
        actor.setWalkSpeed(walkSpeed);
    bool showHotspot = actor.isHotspotVisible();
    if (ImGui::Checkbox("Show hotspot", &showHotspot))
        actor.showHotspot(showHotspot);
    bkf::Rect<int> hotspot = actor.getHotspot();
    if (DebugControls::dragRect("Hotspot", hotspot))
        actor.setHotspot(hotspot);
    const std::optional<UseDirection> useDirection = actor.getUseDirection();
    // An actor with no use direction shows as Front (index 0); picking any entry, Front included,
    // sets a direction, so the combo cannot remove it.
    int direction = useDirection.has_value() ? directionToInt(*useDirection) : 0;
    if (ImGui::Combo("Use direction", &direction, Directions, IM_ARRAYSIZE(Directions)))
        actor.setUseDirection(intToDirection(direction));
    int fps = actor.getFps();
    if (ImGui::InputInt("FPS", &fps, 1, 100))
        actor.setFps(fps);
    int inventoryOffset = actor.getInventoryOffset();
    if (ImGui::InputInt("Inventory Offset", &inventoryOffset, 1, 100))
        actor.setInventoryOffset(inventoryOffset);
    float volume = actor.getVolume();
    if (ImGui::SliderFloat("Volume", &volume, 0.0f, 1.0f, "%.3f"))
        actor.setVolume(volume);
    float rotation = actor.getRotation();
    if (ImGui::DragFloat("Rotation", &rotation, 1.0f, 0.0f, 360.0f, "%.3f"))
        actor.setRotation(rotation);
    float scale = actor.getScale();
    if (ImGui::DragFloat("scale", &scale, 1.0f, 0.0f, 100.0f, "%.3f"))
        actor.setScale(scale);

    ImGui::Separator();
    // The buttons are labelled 1 to 6 but store the zero-based head indices 0 to 5; the last one
    // skips SameLine and NewLine ends the row.
    const int head = costume.getHeadIndex();
    for (int n = 1; n <= 6; ++n)
    {
        char label[16];
        std::snprintf(label, sizeof(label), "Head #%d", n);
        if (ImGui::RadioButton(label, head == n - 1))
            costume.setHeadIndex(n - 1);
        if (n < 6)
            ImGui::SameLine();
    }
    ImGui::NewLine();
    ImGui::Separator();
    std::string headName;
    std::string standName;
    std::string walkName;
    std::string reachName;
    costume.getAnimationNames(headName, standName, walkName, reachName);
    ImGui::Text("Head: %s", headName.c_str());
    ImGui::Text("Stand: %s", standName.c_str());
    ImGui::Text("Walk: %s", walkName.c_str());
    ImGui::Text("Reach: %s", reachName.c_str());
    DebugControls::endWindow();
}

// Null entries in the actor's object list are skipped, and each object's address serves as its
// tree-node ID, so equal keys stay distinct.
void ActorTools::showInventory(Actor& actor)
{
    DebugControls::beginWindow("Inventory", &m_inventoryOpen);
    for (Object* pObject : actor.getObjects())
    {
        if (pObject == nullptr)
            continue;
        if (ImGui::TreeNode(pObject, "%s", pObject->getKey().c_str()))
        {
            bool jiggle = pObject->getJiggle();
            if (ImGui::Checkbox("Jiggle", &jiggle))
                pObject->setJiggle(jiggle);
            int pop = pObject->getPop();
            if (ImGui::DragInt("Pop", &pop, 1.0f, 0, 10, "%d"))
                pObject->setPop(pop);
            ImGui::TreePop();
        }
    }
    DebugControls::endWindow();
}

// Shows what the costume's animation control holds, then a filtered list of pack entries that can
// be this actor's costume; the window is titled "General" but its flag is m_costumeOpen.
void ActorTools::showCostume(Actor& actor)
{
    DebugControls::beginWindow("General", &m_costumeOpen);
    Costume& costume = actor.getCostume();
    const AnimControl& control = costume.getAnimControl();
    const Animation* pAnimation = control.getAnimation();
    ImGui::Text("Anim: %s", pAnimation != nullptr ? pAnimation->name.c_str() : "(none)");
    ImGui::Text("State: %s", animStateText(control.getState()));
    ImGui::Text("Loop: %s", control.getLoop() ? "yes" : "no");
    ImGui::Separator();

    m_filter.Draw("Filter");
    if (ImGui::BeginListBox("Costume"))
    {
        const std::string suffix = "Animation.json";
        const std::string& key = actor.getKey();
        std::string chosen;
        // With no EngineSettings in the locator, the list box stays empty.
        if (const EngineSettings* pSettings = Locator<EngineSettings>::get(); pSettings != nullptr)
        {
            for (const auto& pack : pSettings->getPacks())
            {
                for (const auto& entry : pack->getEntries())
                {
                    const std::string& name = entry.first;
                    // An entry qualifies when it is longer than "Animation.json", ends with it,
                    // starts with the actor's key (both checks ignore case) and passes the text
                    // filter. For key "bob", "BobAnimation.json" is listed and "Animation.json" is
                    // not.
                    if (name.size() <= suffix.size() || !endsWithIgnoringCase(name, suffix) ||
                        !startsWithIgnoringCase(name, key) || !m_filter.PassFilter(name.c_str()))
                        continue;
                    // the same name in two packs is one item twice
                    if (ImGui::Selectable(name.c_str(), name == costume.getPath()))
                        chosen = name;
                }
            }
        }
        ImGui::EndListBox();
        // The loop only records the clicked name, and the last click wins; an empty name means
        // nothing was clicked, and loading happens only after EndListBox.
        if (!chosen.empty())
        {
            // a costume that does not load leaves the actor's costume as it was
            try
            {
                costume.loadCostume(chosen, "");
            }
            catch (const std::exception& e)
            {
                logError("Cannot load the costume {}: {}", chosen, e.what());
            }
        }
    }
    DebugControls::endWindow();
}

} // namespace bk
