// The menu controls: clicks from pointer and button sequences, hover colours and the shake, and the
// checkbox, slider and switch button.

#include "MenuTestHost.h"

#include <menus/Button.h>
#include <menus/Checkbox.h>
#include <menus/ControlConstants.h>
#include <menus/Slider.h>
#include <menus/SwitchButton.h>
#include <services/GlobalBounds.h>
#include <world/ResourceManager.h>
#include <world/SpriteSheet.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

constexpr bkf::TimeSpan Step = EngineTestHost::Step;

class ControlGl : public MenuTest
{
protected:
    /// Runs a pointer script on the control: words "oD" (over, button down), "xU" (elsewhere, up), "oC"
    /// (over, up again after a press since the last update). Returns the updates (1-based) that clicked.
    std::vector<int> play(bk::Control& control, const glm::vec2& over, const std::string& script, int& clicks)
    {
        std::vector<int> clicked;
        std::istringstream words(script);
        std::string word;
        int update = 0;
        while (words >> word)
        {
            ++update;
            const glm::vec2 at = word[0] == 'o' ? over : glm::vec2(5.0f, 5.0f);
            if (word[1] == 'C')
            {
                host.input().onButtonEvent(bkf::Mouse::Button::Left, true, glm::ivec2(at));
                host.input().onButtonEvent(bkf::Mouse::Button::Left, false, glm::ivec2(at));
            }
            pointer(at, word[1] == 'D');
            const int before = clicks;
            control.update(Step, at);
            if (clicks != before)
                clicked.push_back(update);
        }
        return clicked;
    }

    bk::SpriteSheet& sheet() { return engine.getResourceManager().getSpriteSheet("SaveLoadSheet"); }
};

TEST_F(ControlGl, AClickIsTheFirstUpdateSeeingTheButtonUpOverTheControlAfterOneSawItDownThere)
{
    struct Case
    {
        const char* script;
        std::vector<int> clicks;
        bool enabled;
    };
    const Case cases[] = {
        {"oU oD oU oU", {3}, true},           // press and release over it
        {"xD oD oU", {3}, true},              // held from outside, released over it
        {"oD xD xU oU", {4}, true},           // released elsewhere: the stale press clicks on return
        {"oD xD xU xU", {}, true},            // ... and nothing while away
        {"oU oC oU", {3}, true},              // a press and release between two updates
        {"oC xU oU", {3}, true},              // ... whose release is seen only back over it
        {"oC oD oU", {2}, true},              // ... then held again: the quick click is a click first
        {"oD oD oD", {}, true},               // holding never clicks
        {"oD oU", {}, false},                 // disabled
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        int clicks = 0;
        bk::Button button(1, 100.0f, [&clicks] { ++clicks; }, c.enabled);
        button.setEngine(&engine);
        const bkf::Rect<float> bounds = bk::getGlobalBounds(button.getText());
        EXPECT_EQ(play(button, bounds.min + glm::vec2(1.0f), c.script, clicks), c.clicks);
    }
}

TEST_F(ControlGl, AButtonHangsCentredBelowItsYAndIsHitOnlyInsideItsText)
{
    bk::Button button(1, 100.0f, nullptr);
    button.setEngine(&engine);
    const bkf::Rect<float> bounds = bk::getGlobalBounds(button.getText());
    // "PLAY": four glyphs of 6 x 8
    EXPECT_EQ(bounds, bkf::Rect<float>({628.0f, 100.0f}, {652.0f, 108.0f}));
    EXPECT_TRUE(button.contains({628.0f, 100.0f}));
    EXPECT_FALSE(button.contains({652.0f, 104.0f}));
    EXPECT_FALSE(button.contains({640.0f, 108.0f}));
    EXPECT_FALSE(button.contains({627.9f, 104.0f}));
}

TEST_F(ControlGl, HoverColoursTheTextAndShakesItForThirtyUpdates)
{
    bk::Button button(1, 100.0f, nullptr);
    button.setEngine(&engine);
    const glm::vec2 over(640.0f, 104.0f);
    button.update(Step, over);
    EXPECT_EQ(button.getText().getColor(), bk::ControlConstants::HoverColor);
    for (int i = 1; i < 30; ++i)
    {
        EXPECT_TRUE(button.isShaking()) << i;
        button.update(Step, over);
    }
    EXPECT_FALSE(button.isShaking());
    const glm::vec2 last = button.getShakeOffset();
    EXPECT_NE(last, glm::vec2(0.0f));
    button.update(Step, over);
    EXPECT_EQ(button.getShakeOffset(), last); // the offset stays where the shake ended

    button.update(Step, {0.0f, 0.0f});
    EXPECT_EQ(button.getText().getColor(), bk::ControlConstants::NormalColor);
    EXPECT_EQ(button.getShakeOffset(), last);
    button.update(Step, over); // entering again shakes anew
    EXPECT_TRUE(button.isShaking());
}

TEST_F(ControlGl, ADisabledButtonIsDrawnDisabledAndNeverHovers)
{
    bk::Button button(1, 100.0f, nullptr, false);
    button.setEngine(&engine);
    EXPECT_EQ(button.getText().getColor(), bk::ControlConstants::DisabledColor);
    button.update(Step, {640.0f, 104.0f});
    EXPECT_EQ(button.getState(), bk::Control::Disabled);
    EXPECT_FALSE(button.isShaking());
}

TEST_F(ControlGl, ACheckboxTogglesOnAClickOnItsBoxAndReportsOnlyChanges)
{
    std::vector<bool> reported;
    bk::Checkbox box(2, 300.0f, true, false, [&reported](bool value) { reported.push_back(value); });
    box.setEngine(&engine);
    box.setSpriteSheet(&sheet());
    // the 8 x 8 box at scale 4, centred on (820, 300)
    EXPECT_EQ(bk::getGlobalBounds(box.getBox()), bkf::Rect<float>({804.0f, 284.0f}, {836.0f, 316.0f}));
    EXPECT_FALSE(box.contains({430.0f, 300.0f})); // the label is no hit area

    for (bool down : {true, false})
    {
        pointer({820.0f, 300.0f}, down);
        box.update(Step, {820.0f, 300.0f});
    }
    EXPECT_TRUE(box.isChecked());
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

class SliderGl : public ControlGl
{
protected:
    void drag(bk::Slider& slider, std::initializer_list<glm::vec2> path)
    {
        for (const glm::vec2& at : path)
        {
            pointer(at, true);
            slider.update(Step, at);
        }
    }
};

TEST_F(SliderGl, ADragPinsTheValueAtBothEndsAndReportsOnlyChanges)
{
    std::vector<float> values;
    bk::Slider slider(3, 400.0f, true, 0.5f, [&values](float v) { values.push_back(v); });
    slider.setEngine(&engine);
    slider.setSpriteSheet(&sheet());
    // the 40 x 4 bar at scale 4 hangs centred below y 400: x 560..720
    EXPECT_FLOAT_EQ(slider.getMinX(), 560.0f);
    EXPECT_FLOAT_EQ(slider.getMaxX(), 720.0f);

    drag(slider, {{640.0f, 405.0f}, {640.0f, 405.0f}, {800.0f, 405.0f}, {900.0f, 410.0f}});
    EXPECT_FLOAT_EQ(slider.getValue(), 1.0f);
    drag(slider, {{100.0f, 405.0f}});
    EXPECT_FLOAT_EQ(slider.getValue(), 0.0f);
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_TRUE(slider.isDragging());

    // leaving the bar's height ends the drag; a drag never starts beside the bar
    drag(slider, {{600.0f, 300.0f}, {900.0f, 405.0f}});
    EXPECT_FALSE(slider.isDragging());
    EXPECT_FLOAT_EQ(slider.getValue(), 0.0f);
    drag(slider, {{580.0f, 405.0f}});
    EXPECT_FLOAT_EQ(slider.getValue(), 0.125f);
}

TEST_F(SliderGl, ASliderWithoutCallbackOrEnabledStateDragsSafely)
{
    bk::Slider silent(3, 400.0f, true, 0.5f, nullptr);
    silent.setEngine(&engine);
    silent.setSpriteSheet(&sheet());
    ASSERT_NO_THROW(drag(silent, {{700.0f, 405.0f}}));
    EXPECT_FLOAT_EQ(silent.getValue(), 0.875f);

    bk::Slider disabled(3, 400.0f, false, 0.5f, [](float) { FAIL(); });
    disabled.setEngine(&engine);
    disabled.setSpriteSheet(&sheet());
    drag(disabled, {{700.0f, 405.0f}});
    EXPECT_FALSE(disabled.isDragging());
    EXPECT_EQ(disabled.getBar().getColor(), bk::ControlConstants::DisabledColor);
}

TEST_F(ControlGl, ASwitchButtonCyclesThroughItsTexts)
{
    std::vector<int> indices;
    bk::SwitchButton button({4, 5, 6}, 200.0f, true, 2, [&indices](int index) { indices.push_back(index); });
    button.setEngine(&engine);
    EXPECT_EQ(button.getText().getWideString(), L"AUTO");
    for (int i = 0; i < 2; ++i)
    {
        pointer({640.0f, 204.0f}, true);
        button.update(Step, {640.0f, 204.0f});
        pointer({640.0f, 204.0f}, false);
        button.update(Step, {640.0f, 204.0f});
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(button.getText().getWideString(), L"OFF");
}

TEST_F(ControlGl, ASwitchButtonWithoutTextsOrWithABadIndexIsSafe)
{
    bk::SwitchButton outside({4, 5}, 200.0f, true, 7, nullptr);
    outside.setEngine(&engine);
    EXPECT_EQ(outside.getIndex(), 0);
    EXPECT_EQ(outside.getText().getWideString(), L"ON");

    bk::SwitchButton empty({}, 200.0f, true, 0, [](int) { FAIL(); });
    empty.setEngine(&engine);
    EXPECT_EQ(empty.getText().getWideString(), L"");
    EXPECT_NO_THROW(empty.update(Step, {640.0f, 204.0f}));
}

} // namespace
} // namespace brelk::testing
