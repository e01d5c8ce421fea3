/*
 * Draws the camera's collapsing header: whether the camera is moving, plus editable position and
 * bounds, each written back only when its widget reports a change.
 */
#include "tools/CameraTools.h"

#include "core/Camera.h"
#include "core/Engine.h"

#include <bkf/ImGuiExtensions.h>

#include <imgui.h>

namespace bk {

CameraTools::CameraTools(Engine& engine) : m_engine(engine) {}

void CameraTools::render()
{
    if (!ImGui::CollapsingHeader("Camera"))
        return;
    ImGui::PushID("Camera");
    Camera& camera = m_engine.getCamera();
    ImGui::Text("Is moving: %s", camera.isMoving() ? "yes" : "no");
    glm::vec2 at = camera.getAt();
    if (bkf::ImGui::InputFloat2("Position", &at, "%.3f"))
        camera.at(at);
    // A camera with no bounds shows a default-constructed rectangle here.
    bkf::Rect<int> bounds = camera.getBounds().value_or(bkf::Rect<int>());
    if (bkf::ImGui::InputInt4("Bounds", &bounds))
        camera.setBounds(bounds);
    ImGui::SameLine();
    if (ImGui::Button("Reset##Bounds"))
        camera.resetBounds();
    ImGui::PopID();
}

} // namespace bk
