/*
 * Shows the textures held by the resource manager, with their sizes, their reference counts and
 * the summed size, formatting byte counts through convertSize. When no ResourceManager is located,
 * the total is 0 and the table has no rows.
 */
#include "tools/TextureTools.h"

#include "services/Locator.h"
#include "tools/DebugControls.h"
#include "world/ResourceManager.h"
#include "world/TextureResource.h"

#include <imgui.h>

#include <cstdio>

namespace bk {

std::string TextureTools::convertSize(std::uint64_t size)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    std::uint64_t count = size;
    double value = static_cast<double>(size);
    int unit = 0;
    // The test is strictly greater than, so exactly 1024 stays "1024.00 B". Each step divides by
    // 1024 until the count is below 1024 or the unit is TB. For example, 1572864 gives 1536.0,
    // then 1.5, printed as "1.50 MB".
    if (count > 1024)
    {
        for (; count / 1024 > 0 && unit < 4; ++unit, count /= 1024)
            value = static_cast<double>(count) / 1024.0;
    }
    char text[200];
    std::snprintf(text, sizeof(text), "%.02lf %s", value, units[unit]);
    return text;
}

void TextureTools::render()
{
    if (!m_open)
        return;
    const ResourceManager* pResources = Locator<ResourceManager>::get();

    DebugControls::beginWindow("Textures", &m_open);
    std::uint64_t total = 0;
    if (pResources != nullptr)
        for (const auto& [name, resource] : pResources->getTextureMap())
            total += resource.size;
    ImGui::Text("Total memory: %s", convertSize(total).c_str());
    ImGui::Separator();

    if (ImGui::BeginTable("Textures", 3, DebugControls::TableFlags))
    {
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("Size");
        ImGui::TableSetupColumn("Refs");
        ImGui::TableHeadersRow();
        if (pResources != nullptr)
        {
            for (const auto& [name, resource] : pResources->getTextureMap())
            {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::Text("%s", name.c_str());
                ImGui::TableNextColumn();
                ImGui::Text("%s", convertSize(resource.size).c_str());
                ImGui::TableNextColumn();
                // The shared pointer's owner count, which includes the map's own reference.
                ImGui::Text("%ld", static_cast<long>(resource.texture.use_count()));
            }
        }
        DebugControls::endTable();
    }
    DebugControls::endWindow();
}

} // namespace bk
