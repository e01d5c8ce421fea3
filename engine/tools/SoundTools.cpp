/*
 * Lists the sound manager's slots in a seven-column table, one row per slot. Each row has a stop
 * button and shows the sound's path, loop count, category, volume and channel status. Slots that
 * are empty, or whose definition has no path, show only their index. Nothing is drawn while the
 * window is closed, and the number of occupied slots is counted before drawing.
 */
#include "tools/SoundTools.h"

#include "core/Engine.h"
#include "services/SoundCategory.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "tools/DebugControls.h"

#include <bkf/AudioChannel.h>
#include <bkf/Color.h>
#include <bkf/ImGuiExtensions.h>
#include <bkf/TimeSpan.h>

#include <imgui.h>

#include <memory>

namespace bk {

namespace {

// Text for a channel status. Any value other than the three known ones shows "?".
const char* statusText(bkf::AudioChannel::Status status)
{
    switch (status)
    {
    case bkf::AudioChannel::Status::Stopped:
        return "Stopped";
    case bkf::AudioChannel::Status::Paused:
        return "Paused";
    case bkf::AudioChannel::Status::Playing:
        return "Playing";
    default:
        return "?";
    }
}

// Draws the category right-aligned in seven characters and coloured: green for music, red for
// sound, yellow for talk, and a white "?" otherwise.
void categoryText(SoundCategory category)
{
    switch (category)
    {
    case SoundCategory::Music:
        ImGui::TextColored(bkf::ImGui::ImVec4(bkf::Colors::Green), " %7s", "music");
        break;
    case SoundCategory::Sound:
        ImGui::TextColored(bkf::ImGui::ImVec4(bkf::Colors::Red), " %7s", "sound");
        break;
    case SoundCategory::Talk:
        ImGui::TextColored(bkf::ImGui::ImVec4(bkf::Colors::Yellow), " %7s", "talk");
        break;
    default:
        ImGui::TextColored(bkf::ImGui::ImVec4(bkf::Colors::White), " %7s", "?");
        break;
    }
}

} // namespace

SoundTools::SoundTools(Engine& engine) : m_engine(engine) {}

void SoundTools::render()
{
    if (!m_open)
        return;
    const SoundManager::Slots& slots = m_engine.getSoundManager().getSlots();
    int count = 0;
    for (const auto& slot : slots)
        if (slot != nullptr)
            ++count;

    DebugControls::beginWindow("Sounds", &m_open);
    // Occupied slots over the total, for example "# sounds: 3/32".
    ImGui::Text("# sounds: %d/%lu", count, static_cast<unsigned long>(slots.size()));
    ImGui::Separator();

    if (ImGui::BeginTable("Sounds", 7, DebugControls::TableFlags))
    {
        ImGui::TableSetupColumn("");
        ImGui::TableSetupColumn("Id");
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("Loops");
        ImGui::TableSetupColumn("Category");
        ImGui::TableSetupColumn("Volume");
        ImGui::TableSetupColumn("Status");
        ImGui::TableHeadersRow();

        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            // a stop may empty the slot: the row works on its own reference
            const std::shared_ptr<SoundId> sound = slots[i];
            const SoundDefinition* pDefinition = sound != nullptr ? sound->getSoundDefinition().get() : nullptr;
            ImGui::TableNextRow();
            // The slot index keeps each row's stop button distinct.
            ImGui::PushID(static_cast<int>(i));
            if (pDefinition == nullptr || pDefinition->getPath().empty())
            {
                // Only the Id column is filled. PopID has to run before continue so that ImGui's
                // id stack stays balanced.
                ImGui::TableSetColumnIndex(1);
                ImGui::Text("%2d", static_cast<int>(i));
                ImGui::PopID();
                continue;
            }
            const bkf::AudioChannel& channel = sound->getChannel();
            ImGui::TableNextColumn();
            if (ImGui::SmallButton("stop"))
                sound->stop(bkf::TimeSpan::Zero);
            ImGui::TableNextColumn();
            ImGui::Text("%2d", static_cast<int>(i));
            ImGui::TableNextColumn();
            ImGui::Text("%-48s", pDefinition->getPath().c_str());
            ImGui::TableNextColumn();
            const int loops = channel.getNumLoops();
            // A count of -1 is shown as "Inf."; any other count is shown as its number.
            if (loops == -1)
                ImGui::Text("%s", "Inf.");
            else
                ImGui::Text("%d", loops);
            ImGui::TableNextColumn();
            categoryText(sound->getCategory());
            ImGui::TableNextColumn();
            ImGui::Text("%.1f", static_cast<double>(channel.getVolume()));
            ImGui::TableNextColumn();
            ImGui::Text("%s", statusText(channel.getStatus()));
            ImGui::PopID();
        }
        DebugControls::endTable();
    }
    DebugControls::endWindow();
}

} // namespace bk
