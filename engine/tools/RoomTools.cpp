/*
 * Draws the controls of the "Room" header and applies each edit directly to the engine or to the
 * chosen room on the frame it happens. Each frame, renderContent rebuilds the room names, finds
 * the current room's index and lets the combo switch rooms. It then works on the room at that
 * index: walkbox drawing flags, the walkbox list rebuilt by updateWalkboxInfos, rotation, colours,
 * lights, the shader and its engine parameters, and finally a fade. Exceptions from room changes
 * and fades are logged, not passed on.
 */
#include "tools/RoomTools.h"

#include "core/Engine.h"
#include "core/FadeEffect.h"
#include "core/WalkboxesFlags.h"
#include "services/Logger.h"
#include "tools/DebugControls.h"
#include "world/Light.h"
#include "world/Room.h"

#include <bkf/ImGuiExtensions.h>
#include <bkf/TimeSpan.h>
#include <bkf/Walkbox.h>

#include <imgui.h>

#include <exception>

namespace bk {

namespace {

// Positions matter here. The combo index is stored as the room's effect, and EffectSepia,
// EffectVhs and EffectGhost below are indices into this table.
const char* const Effects[] = {"None", "Sepia", "EGA", "VHS", "Ghost", "Black & White"};
// The selected index is cast straight to FadeEffect, so this order has to follow that enum's
// order.
const char* const Fades[] = {"None", "In", "Out", "Wobble"};

constexpr int EffectSepia = 1;
constexpr int EffectVhs = 3;
constexpr int EffectGhost = 4;

// Works from the flags read once before the three checkboxes. A toggle sets or clears only `bit`:
// clearing Graph from Walkboxes|Graph leaves Walkboxes.
void walkboxCheckbox(Engine& engine, const char* label, WalkboxesFlags flags, WalkboxesFlags bit)
{
    bool set = flags & bit;
    if (ImGui::Checkbox(label, &set))
    {
        const int value = set ? (static_cast<int>(flags) | static_cast<int>(bit))
                              : (static_cast<int>(flags) & ~static_cast<int>(bit));
        engine.setWalkboxesFlags(static_cast<WalkboxesFlags>(value));
    }
}

void lightNode(Light& light, int number)
{
    char label[32];
    // The number makes each tree node's label, and so its id, unique per light.
    std::snprintf(label, sizeof(label), "Light %d", number);
    if (!ImGui::TreeNode(label))
        return;
    ImGui::DragInt2("Position", &light.pos.x, 1.0f, 0, 0, "%d");
    bkf::ImGui::ColorEdit4("Color", &light.color);
    ImGui::DragFloat("Direction angle", &light.coneDirection, 1.0f, 0.0f, 360.0f, "%.3f");
    ImGui::DragFloat("Angle", &light.coneAngle, 1.0f, 0.0f, 360.0f, "%.3f");
    // When min and max are both zero, ImGui leaves the value unclamped. The same applies to
    // iGlobalTime and TimeLapse below.
    ImGui::DragFloat("Cutoff", &light.cutOffRadius, 1.0f, 0.0f, 0.0f, "%.3f");
    ImGui::DragFloat("Falloff", &light.coneFalloff, 0.1f, 0.0f, 1.0f, "%.3f");
    ImGui::DragFloat("Brightness", &light.brightness, 1.0f, 1.0f, 100.0f, "%.3f");
    ImGui::DragFloat("Half Radius", &light.halfRadius, 1.0f, 0.01f, 0.99f, "%.3f");
    ImGui::TreePop();
}

} // namespace

RoomTools::RoomTools(Engine& engine, bool& roomTableOpen) : m_engine(engine), m_roomTableOpen(roomTableOpen) {}

void RoomTools::updateWalkboxInfos(Room* pRoom)
{
    m_walkboxTexts.clear();
    if (pRoom == nullptr)
        return;
    int index = 0;
    for (const bkf::Walkbox& walkbox : pRoom->getWalkboxes())
    {
        // An unnamed walkbox is labelled by its position. For example, the third one, unnamed and
        // disabled, gives "Walkbox #2 [disabled]".
        std::string text = walkbox.getName().empty() ? "Walkbox #" + std::to_string(index) : walkbox.getName();
        text += walkbox.isEnabled() ? " [enabled]" : " [disabled]";
        m_walkboxTexts.push_back(std::move(text));
        ++index;
    }
}

void RoomTools::render()
{
    if (!ImGui::CollapsingHeader("Room"))
        return;
    // the header pushes no id of its own: its content gets one, so that the "Room" combo is not the header
    ImGui::PushID("Room");
    renderContent();
    ImGui::PopID();
}

void RoomTools::renderContent()
{
    // Rebuilt every frame, so added or renamed rooms show at once. index stays 0 when the current
    // room is not in the list, and the combo and the controls below then show the first room.
    m_roomNames.clear();
    int index = 0;
    {
        const auto& rooms = m_engine.getRooms();
        const Room* pCurrent = m_engine.getRoom();
        for (std::size_t i = 0; i < rooms.size(); ++i)
        {
            m_roomNames.push_back(rooms[i]->getName());
            if (rooms[i].get() == pCurrent)
                index = static_cast<int>(i);
        }
    }
    if (ImGui::Combo("Room", &index, &DebugControls::stringGetter, &m_roomNames, static_cast<int>(m_roomNames.size())))
    {
        const auto& rooms = m_engine.getRooms();
        // Bounds check before indexing. An exception from setRoom is logged and the frame carries
        // on.
        if (index >= 0 && static_cast<std::size_t>(index) < rooms.size())
        {
            try
            {
                m_engine.setRoom(rooms[static_cast<std::size_t>(index)].get());
            }
            catch (const std::exception& e)
            {
                logError("Cannot change the room: {}", e.what());
            }
        }
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Table..."))
        m_roomTableOpen = true;

    // the room at the combo's index (the list may have changed while the room was entered)
    const auto& rooms = m_engine.getRooms();
    // An empty room list ends the header here, after the combo and the table button.
    if (index < 0 || static_cast<std::size_t>(index) >= rooms.size())
        return;
    Room& room = *rooms[static_cast<std::size_t>(index)];

    const WalkboxesFlags flags = m_engine.getWalkboxesFlags();
    walkboxCheckbox(m_engine, "Walkboxes", flags, WalkboxesFlags::Walkboxes);
    walkboxCheckbox(m_engine, "Merged Walkboxes", flags, WalkboxesFlags::Merged);
    walkboxCheckbox(m_engine, "Graph", flags, WalkboxesFlags::Graph);

    // Rebuilt every frame from the room shown, so a walkbox enabled or disabled elsewhere shows
    // its new state immediately.
    updateWalkboxInfos(&room);
    ImGui::Combo("##walkboxes", &m_selectedWalkbox, &DebugControls::stringGetter, &m_walkboxTexts,
                 static_cast<int>(m_walkboxTexts.size()));

    float rotation = room.getRotation();
    if (ImGui::SliderFloat("rotation", &rotation, -180.0f, 180.0f, "%.0f deg"))
        room.setRotation(rotation);

    bkf::Color overlay = room.getOverlayColor();
    if (bkf::ImGui::ColorEdit4("Overlay", &overlay))
        room.setOverlayColor(overlay);
    bkf::Color ambient = room.getAmbientLight();
    if (bkf::ImGui::ColorEdit4("ambient", &ambient))
        room.setAmbientLight(ambient);

    auto& lights = room.getLights();
    // Bounded by both counts, so the lights array is never indexed past MaxLights. Nodes are
    // numbered from 1.
    for (int i = 0; i < room.getNumberLights() && i < Room::MaxLights; ++i)
        lightNode(lights[static_cast<std::size_t>(i)], i + 1);

    // The shader parameters below edit engine fields directly. Each set appears only for its
    // effect, while iGlobalTime shows for any effect.
    int effect = room.getEffect();
    if (ImGui::Combo("Shader", &effect, Effects, IM_ARRAYSIZE(Effects)))
        room.setEffect(effect);
    ImGui::DragFloat("iGlobalTime", &m_engine.time, 1.0f, 0.0f, 0.0f, "%.3f");
    if (effect == EffectSepia)
    {
        ImGui::DragFloat("sepiaFlicker", &m_engine.sepiaFlicker, 0.01f, 0.0f, 1.0f, "%.3f");
        ImGui::DragFloat("RandomValue", &m_engine.randomValues[0], 0.01f, 0.0f, 1.0f, "%.3f");
        ImGui::DragFloat("TimeLapse", &m_engine.timeLapse, 1.0f, 0.0f, 0.0f, "%.3f");
    }
    else if (effect == EffectVhs)
    {
        ImGui::DragFloat("iNoiseThreshold", &m_engine.noiseThreshold, 0.01f, 0.0f, 1.0f, "%.3f");
    }
    else if (effect == EffectGhost)
    {
        ImGui::DragFloat("iFade", &m_engine.fade, 0.01f, 0.0f, 1.0f, "%.3f");
        ImGui::DragFloat("wobbleIntensity", &m_engine.wobbleIntensity, 0.01f, 0.0f, 1.0f, "%.3f");
        ImGui::DragFloat3("shadows", &m_engine.shadows.x, 0.1f, -1.0f, 1.0f, "%.3f");
        ImGui::DragFloat3("midtones", &m_engine.midtones.x, 0.1f, -1.0f, 1.0f, "%.3f");
        ImGui::DragFloat3("highlights", &m_engine.highlights.x, 0.1f, -1.0f, 1.0f, "%.3f");
    }

    ImGui::Separator();
    // The fade choice and duration are kept between frames and used only when Fade is pressed. The
    // duration is in seconds, from 0 to 10.
    ImGui::Combo("Effect", &m_fadeEffect, Fades, IM_ARRAYSIZE(Fades));
    ImGui::DragFloat("Duration", &m_fadeDuration, 0.1f, 0.0f, 10.0f, "%.3f");
    if (ImGui::Button("Fade"))
    {
        try
        {
            m_engine.fadeTo(static_cast<FadeEffect>(m_fadeEffect), bkf::TimeSpan::seconds(m_fadeDuration));
        }
        catch (const std::exception& e)
        {
            logError("Cannot fade: {}", e.what());
        }
    }
}

} // namespace bk
