/*
 * Draws the "Objects" window for the current room: a filterable list of the room's objects, each
 * row with a visibility checkbox and a selectable label. For the selected object it also draws
 * separate "Object Properties" and "Object Animations" windows, each gated by its own checkbox.
 * The selection is kept as an object id and looked up again through the entity manager each frame,
 * so an id that no longer resolves simply shows no windows. Edits go straight to the object
 * through its setters, or into a text object's alignment and maximum width fields directly.
 */
#include "tools/ObjectTools.h"

#include "core/Engine.h"
#include "core/Trigger.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Util.h"
#include "tools/DebugControls.h"
#include "world/Actor.h"
#include "world/Animation.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/TextObject.h"

#include <bkf/ImGuiExtensions.h>

#include <imgui_stdlib.h>

#include <string>

namespace bk {

namespace {

const char* objectTypeText(ObjectType type)
{
    switch (type)
    {
    case ObjectType::Object:
        return "object";
    case ObjectType::Spot:
        return "spot";
    case ObjectType::Prop:
        return "prop";
    case ObjectType::Trigger:
        return "trigger";
    default:
        // Any type not listed reads "?".
        return "?";
    }
}

/// The list label: the key's text, else the start of a text object's text, else "#" and the id.
std::string objectLabel(Object& object)
{
    // The text looked up for the object's key wins whenever it is not empty.
    std::string label = toUtf8(Engine::getText(object.getKey()));
    if (!label.empty())
        return label;
    if (const auto* pText = dynamic_cast<const TextObject*>(&object); pText != nullptr)
    {
        const std::string text = pText->getText();
        // Only text longer than 10 bytes is used, cut to its first 10 plus "..."; "Hello world!"
        // becomes "Hello worl...". Shorter text, or an object that is not a text object, falls
        // through to "#" and the id.
        if (text.size() > 10)
            return text.substr(0, 10) + "...";
    }
    return "#" + std::to_string(object.getId());
}

void alignmentButtons(TextObject& text)
{
    int& alignment = text.alignment;
    // The low three bits hold the horizontal alignment. Each horizontal button replaces only those
    // bits and keeps the vertical ones.
    const int horizontal = alignment & 0x7;
    if (ImGui::RadioButton("Left", horizontal == TextObject::AlignLeft))
        alignment = (alignment & ~0x7) | TextObject::AlignLeft;
    ImGui::SameLine();
    if (ImGui::RadioButton("Center", horizontal == TextObject::AlignCenter))
        alignment = (alignment & ~0x7) | TextObject::AlignCenter;
    ImGui::SameLine();
    if (ImGui::RadioButton("Right", horizontal == TextObject::AlignRight))
        alignment = (alignment & ~0x7) | TextObject::AlignRight;

    // Vertical centre means neither Top nor Bottom is set, so its button clears both bits.
    // "##Vertical" gives that button an ID distinct from the horizontal "Center".
    const int vertical = TextObject::AlignTop | TextObject::AlignBottom;
    if (ImGui::RadioButton("Top", (alignment & TextObject::AlignTop) != 0))
        alignment = (alignment & ~vertical) | TextObject::AlignTop;
    ImGui::SameLine();
    if (ImGui::RadioButton("Center##Vertical", (alignment & vertical) == 0))
        alignment &= ~vertical;
    ImGui::SameLine();
    if (ImGui::RadioButton("Bottom", (alignment & TextObject::AlignBottom) != 0))
        alignment = (alignment & ~vertical) | TextObject::AlignBottom;
}

} // namespace

ObjectTools::ObjectTools(Engine& engine) : m_engine(engine) {}

void ObjectTools::render()
{
    if (!m_open)
        return;

    DebugControls::beginWindow("Objects", &m_open);
    ImGui::Checkbox("Properties", &m_propertiesOpen);
    ImGui::Checkbox("Animations", &m_animationsOpen);
    ImGui::Separator();

    Room* pRoom = m_engine.getRoom();
    // Count is the room's full object count, not the number of rows that pass the filter.
    const long count = pRoom != nullptr ? static_cast<long>(pRoom->getObjects().size()) : 0L;
    ImGui::Text("Count: %ld", count);
    // The filter is matched against the same label the list shows, so an object is found by the
    // text the user sees.
    m_filter.Draw("Filter (inc,-exc)");
    if (pRoom != nullptr)
    {
        for (const auto& object : pRoom->getObjects())
        {
            const std::string label = objectLabel(*object);
            if (!m_filter.PassFilter(label.c_str()))
                continue;
            // The object's address scopes the empty-label checkbox and the selectable, so rows
            // with equal labels do not collide.
            ImGui::PushID(object.get());
            bool visible = object->isVisible();
            if (ImGui::Checkbox("", &visible))
                object->setVisible(visible);
            ImGui::SameLine();
            // The selection is stored as the id, which is resolved again below on every frame.
            if (ImGui::Selectable(label.c_str(), object->getId() == m_selectedObjectId))
                m_selectedObjectId = object->getId();
            ImGui::PopID();
        }
    }

    ImGui::Separator();
    const EntityManager* pEntities = Locator<EntityManager>::get();
    // Id 0 counts as no selection and skips the lookup.
    Object* pSelected =
        pEntities != nullptr && m_selectedObjectId != 0 ? pEntities->getObjectFromId(m_selectedObjectId) : nullptr;
    if (pSelected != nullptr)
    {
        // Each window is drawn only while its checkbox flag is set, and its close button clears
        // that same flag.
        if (m_propertiesOpen)
            showProperties(*pSelected);
        if (m_animationsOpen)
            showAnimations(*pSelected);
    }
    DebugControls::endWindow();
}

void ObjectTools::showProperties(Object& object)
{
    DebugControls::beginWindow("Object Properties", &m_propertiesOpen);
    const std::string name = object.getName();
    ImGui::LabelText("Name", "%s", name.c_str());
    ImGui::Separator();

    if (auto* pText = dynamic_cast<TextObject*>(&object); pText != nullptr)
    {
        std::string text = pText->getText();
        if (ImGui::InputText("Text", &text))
            pText->setText(text);
        alignmentButtons(*pText);
        // The field is edited in place, stepping by 1, or by 100 with the fast step.
        ImGui::InputInt("Max width", &pText->maxWidth, 1, 100);
        ImGui::Separator();
    }

    ImGui::LabelText("Type", "%s", objectTypeText(object.getType()));
    const Actor* pOwner = object.getOwner();
    const std::string owner = pOwner != nullptr ? pOwner->getName() : std::string("(none)");
    ImGui::LabelText("Owner", "%s", owner.c_str());
    const Entity* pParent = object.getParent();
    const std::string parent = pParent != nullptr ? pParent->getName() : std::string("(none)");
    ImGui::LabelText("Parent", "%s", parent.c_str());

    bool visible = object.isVisible();
    if (ImGui::Checkbox("Visible", &visible))
        object.setVisible(visible);
    bool lit = object.isLit();
    if (ImGui::Checkbox("Is lit", &lit))
        object.setLit(lit);
    bool touchable = object.isTouchable();
    if (ImGui::Checkbox("Touchable", &touchable))
        object.setTouchable(touchable);

    // A new state value is applied by calling playAnim with it and false, not through a state
    // setter.
    int state = object.getState();
    if (ImGui::DragInt("State", &state, 1.0f, 0, 0, "%d"))
        object.playAnim(state, false);
    int zOrder = object.getZOrder();
    if (ImGui::DragInt("Z-Order", &zOrder, 1.0f, 0, 0, "%d"))
        object.setZOrder(zOrder);

    DebugControls::editPlacement(object);

    bool showHotspot = object.isHotspotVisible();
    if (ImGui::Checkbox("Show hotspot", &showHotspot))
        object.showDebugHotspot(showHotspot);
    bkf::Rect<int> hotspot = object.getHotspot();
    // dragRect rebuilds the rectangle from the four corners and returns true only on an edit, so
    // setHotspot runs only then.
    if (DebugControls::dragRect("Hotspot", hotspot))
        object.setHotspot(hotspot);
    bkf::Color color = object.getColor();
    if (bkf::ImGui::ColorEdit4("Color", &color))
        object.setColor(color);

    // The trigger row appears only for objects that have a trigger.
    if (Trigger* pTrigger = object.getTrigger(); pTrigger != nullptr)
    {
        const std::string trigger = pTrigger->getName();
        ImGui::LabelText("Trigger", "%s", trigger.c_str());
    }
    DebugControls::endWindow();
}

void ObjectTools::showAnimations(Object& object)
{
    DebugControls::beginWindow("Object Animations", &m_animationsOpen);
    // Each animation becomes a tree node, with its layers nested inside it.
    for (const Animation& animation : object.getAnims())
        showAnimationNode(animation);
    DebugControls::endWindow();
}

void ObjectTools::showAnimationNode(const Animation& animation)
{
    // The animation's address is the node ID, so animations or layers with the same name stay
    // distinct. A closed node returns before TreePop, since only an open node must be popped.
    if (!ImGui::TreeNode(&animation, "%s", animation.name.c_str()))
        return;
    for (const auto& frame : animation.frames)
        ImGui::Text("%s", frame.name.c_str());
    // Layers come after the frame names and recurse with the same layout, to whatever depth the
    // data has.
    for (const Animation& layer : animation.layers)
        showAnimationNode(layer);
    ImGui::TreePop();
}

} // namespace bk
