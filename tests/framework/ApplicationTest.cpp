/*
 * Checks pure helpers behind `bkf::Application` and the ImGui adapters. The message-box tests turn
 * types and button lists into SDL-style flags. The ImGui tests convert `bkf::Color` to `ImVec4`,
 * and run the typed widget wrappers in a frame with no input to show they leave the values alone.
 */
#include <bkf/Application.h>
#include <bkf/ImGuiExtensions.h>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, TypesMapToSdlFlags)
{
    EXPECT_EQ(bkf::priv::toMessageBoxFlags(bkf::MessageBoxType::Error), 16u);
    EXPECT_EQ(bkf::priv::toMessageBoxFlags(bkf::MessageBoxType::Warning), 32u);
    EXPECT_EQ(bkf::priv::toMessageBoxFlags(bkf::MessageBoxType::Information), 64u);
    // Values outside the three named types give flags 0.
    EXPECT_EQ(bkf::priv::toMessageBoxFlags(static_cast<bkf::MessageBoxType>(3)), 0u);
    EXPECT_EQ(bkf::priv::toMessageBoxFlags(static_cast<bkf::MessageBoxType>(-1)), 0u);
}

TEST(MessageBoxTest, ButtonsCarryTheirDefaults)
{
    // Arguments 0 and 1 choose the buttons for the return key and the escape key. Button ids
    // follow their position in the list.
    const auto buttons = bkf::priv::makeMessageBoxButtons({"Yes", "No", "Cancel"}, 0, 1);
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)].id, i);
    EXPECT_EQ(buttons[0].text, "Yes");
    EXPECT_EQ(buttons[2].text, "Cancel");
    // Flag 1 marks the return-key default and flag 2 the escape-key default. A button with neither
    // has 0.
    EXPECT_EQ(buttons[0].flags, 1u);
    EXPECT_EQ(buttons[1].flags, 2u);
    EXPECT_EQ(buttons[2].flags, 0u);

    // When both defaults name one button, the return key wins.
    const auto same = bkf::priv::makeMessageBoxButtons({"OK", "Cancel"}, 1, 1);
    EXPECT_EQ(same[0].flags, 0u);
    EXPECT_EQ(same[1].flags, 1u);

    // An empty list gives no buttons, even though it names default indices.
    EXPECT_TRUE(bkf::priv::makeMessageBoxButtons({}, 0, 1).empty());
}

TEST(ImGuiAdapterTest, ColorToImVec4)
{
    const ImVec4 v = bkf::ImGui::ImVec4(bkf::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(v.x, 0.1f);
    EXPECT_FLOAT_EQ(v.y, 0.2f);
    EXPECT_FLOAT_EQ(v.z, 0.3f);
    EXPECT_FLOAT_EQ(v.w, 0.4f);
}

TEST(ImGuiAdapterTest, WidgetsKeepValuesWithoutInput)
{
    // `NewFrame` needs a display size and a built font atlas, which `GetTexDataAsRGBA32` builds.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();

    bkf::Color color(0.25f, 0.5f, 0.75f, 1.0f);
    const bkf::Color reference(1.0f, 0.0f, 0.0f, 1.0f);
    bkf::Rect<int> rect({1, 2}, {3, 4});
    glm::ivec2 ints{5, 6};
    glm::vec2 floats{7.5f, 8.5f};
    EXPECT_FALSE(bkf::ImGui::ColorEdit3("rgb", &color, 0));
    EXPECT_FALSE(bkf::ImGui::ColorEdit4("rgba", &color, 0));
    EXPECT_FALSE(bkf::ImGui::ColorPicker4("picker", &color, 0, &reference));
    EXPECT_FALSE(bkf::ImGui::ColorButton("button", color, 0, ImVec2(10, 10)));
    EXPECT_FALSE(bkf::ImGui::InputInt2("ints", &ints, 0));
    EXPECT_FALSE(bkf::ImGui::InputInt4("rect", &rect, 0));
    EXPECT_FALSE(bkf::ImGui::InputFloat2("floats", &floats, "%.3f", 0));

    // The frame is rendered and the context destroyed before the values are compared.
    ImGui::Render();
    ImGui::DestroyContext();

    EXPECT_EQ(color, bkf::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(rect, bkf::Rect<int>({1, 2}, {3, 4}));
    EXPECT_EQ(ints, glm::ivec2(5, 6));
    EXPECT_EQ(floats, glm::vec2(7.5f, 8.5f));
}

} // namespace
