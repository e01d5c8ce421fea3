/*
 * Checks bkf::Mouse against a fake state function that reports position (30, 7) and a button mask
 * held in a global. The fixture installs the fake before each test and restores the default
 * function, a DPI scale of 1 and no buttons afterwards, so tests stay independent. Positions are
 * expected to scale by the whole part of Window::dpiScale, and buttons are read as bits of the
 * mask.
 */
#include <bkf/Mouse.h>
#include <bkf/Window.h>

#include <gtest/gtest.h>

namespace {

// The mask the fake reports, set by each test before it queries buttons.
std::uint32_t g_buttons = 0;

std::uint32_t fakeMouseState(int* x, int* y)
{
    // Each output pointer is written only when it is non-null.
    if (x != nullptr)
        *x = 30;
    if (y != nullptr)
        *y = 7;
    return g_buttons;
}

class MouseTest : public ::testing::Test
{
protected:
    void SetUp() override { bkf::Mouse::setStateFunction(&fakeMouseState); }
    void TearDown() override
    {
        bkf::Mouse::setStateFunction(nullptr);
        // dpiScale is shared static state, so it is reset for tests that run later.
        bkf::Window::dpiScale = 1.0f;
        g_buttons = 0;
    }
};

TEST_F(MouseTest, PositionScalesByWholePartOfDpiScale)
{
    struct Case
    {
        float dpiScale;
        glm::ivec2 expected;
    };
    // Only the whole part of the scale counts. 1.5 multiplies by 1 and leaves (30, 7), while 2.9
    // multiplies by 2 and gives (60, 14).
    const Case cases[] = {{1.0f, {30, 7}}, {1.5f, {30, 7}}, {2.0f, {60, 14}}, {2.9f, {60, 14}}};
    for (const Case& c : cases)
    {
        bkf::Window::dpiScale = c.dpiScale;
        EXPECT_EQ(bkf::Mouse::getPosition(), c.expected) << "dpi scale " << c.dpiScale;
        EXPECT_EQ(bkf::Mouse::toPixels({30, 7}), c.expected) << "an event's position, dpi scale " << c.dpiScale;
    }
}

TEST_F(MouseTest, ButtonsTestSdlMasks)
{
    using Button = bkf::Mouse::Button;
    // Bit 1 is left, 2 is middle and 4 is right.
    g_buttons = 1u; // left
    EXPECT_TRUE(bkf::Mouse::isButtonPressed(Button::Left));
    EXPECT_FALSE(bkf::Mouse::isButtonPressed(Button::Middle));
    EXPECT_FALSE(bkf::Mouse::isButtonPressed(Button::Right));
    g_buttons = 2u | 4u; // middle and right
    EXPECT_FALSE(bkf::Mouse::isButtonPressed(Button::Left));
    EXPECT_TRUE(bkf::Mouse::isButtonPressed(Button::Middle));
    EXPECT_TRUE(bkf::Mouse::isButtonPressed(Button::Right));
    g_buttons = 0xFFu;
    // Values that name no button read as not pressed, even with every bit of the mask set.
    EXPECT_FALSE(bkf::Mouse::isButtonPressed(static_cast<Button>(3)));
    EXPECT_FALSE(bkf::Mouse::isButtonPressed(static_cast<Button>(255)));
}

} // namespace
