/*
 * Compares VideoDisplay, VideoDisplayIterator and DisplayModeIterator with SDL's own display
 * queries: ids, names, bounds, and each mode's size, depth, refresh rate and pixel format. The
 * fixture initialises SDL through SdlSystem before each test and quits it afterwards, so the
 * direct SDL calls and the framework work on the same initialised state.
 */
#include <bkf/DisplayMode.h>
#include <bkf/SdlSystem.h>
#include <bkf/VideoDisplay.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class VideoDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override { bkf::priv::SdlSystem::ensureInit(); }
    void TearDown() override { bkf::priv::SdlSystem::quit(); }
};

TEST_F(VideoDisplayTest, ListsEveryDisplayOnce)
{
    const int count = SDL_GetNumVideoDisplays();
    ASSERT_GE(count, 1);
    std::vector<int> ids;
    const bkf::VideoDisplayIterator displays;
    // Display ids must come out as 0 to count - 1, once each and in order.
    for (auto it = displays.begin(); it != displays.end(); ++it)
        ids.push_back(it->getId());
    std::vector<int> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(i);
    EXPECT_EQ(ids, expected);

    auto it = displays.begin();
    // Post-increment returns the old position, display 0, and moves the iterator to display 1.
    auto previous = it++;
    EXPECT_EQ(previous->getId(), 0);
    EXPECT_EQ((*it).getId(), 1);
}

TEST_F(VideoDisplayTest, DisplayNameAndBoundsComeFromSdl)
{
    const bkf::VideoDisplay display(0);
    EXPECT_EQ(display.getName(), SDL_GetDisplayName(0));
    SDL_Rect rect;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &rect), 0);
    const bkf::Rect<int> bounds = display.getBounds();
    EXPECT_EQ(bounds.min, glm::ivec2(rect.x, rect.y));
    // SDL gives x, y, width and height, but the framework's rectangle holds corners, so max is x +
    // w and y + h.
    EXPECT_EQ(bounds.max, glm::ivec2(rect.x + rect.w, rect.y + rect.h));
    EXPECT_GT(bounds.getWidth(), 0);
    EXPECT_GT(bounds.getHeight(), 0);

    // An index past the last display yields an empty name and an empty rectangle rather than an
    // error.
    const bkf::VideoDisplay unknown(SDL_GetNumVideoDisplays() + 5);
    EXPECT_EQ(unknown.getName(), "");
    EXPECT_EQ(unknown.getBounds(), bkf::Rect<int>());
}

TEST_F(VideoDisplayTest, ModesMatchSdlList)
{
    const int count = SDL_GetNumDisplayModes(0);
    ASSERT_GE(count, 1);
    int visited = 0;
    const bkf::DisplayModeIterator modes = bkf::VideoDisplay(0).getDisplayModes();
    for (auto it = modes.begin(); it != modes.end(); ++it)
    {
        SDL_DisplayMode sdl;
        // Mode indices are walked in step with the iterator, so the nth mode it yields must be
        // SDL's mode n.
        ASSERT_EQ(SDL_GetDisplayMode(0, visited, &sdl), 0);
        EXPECT_EQ(it->displayIndex, 0);
        EXPECT_EQ(it->modeIndex, visited);
        EXPECT_EQ(it->size, glm::ivec2(sdl.w, sdl.h));
        EXPECT_EQ(it->bitsPerPixel, static_cast<int>(SDL_BITSPERPIXEL(sdl.format)));
        EXPECT_EQ(it->refreshRate, sdl.refresh_rate);
        EXPECT_EQ(it->format, bkf::toPixelFormat(sdl.format));
        ++visited;
    }
    EXPECT_EQ(visited, count);
}

TEST_F(VideoDisplayTest, ModeIteratorsOfDifferentDisplaysDiffer)
{
    EXPECT_NE(bkf::DisplayModeIterator(0, 0), bkf::DisplayModeIterator(1, 0));
    // The one-argument constructor starts at mode 0.
    EXPECT_EQ(bkf::DisplayModeIterator(0, 0), bkf::DisplayModeIterator(0));

    // Past the last mode SDL describes none: the iterator still compares by position.
    const int count = SDL_GetNumDisplayModes(0);
    // The end position is mode index count, one past the last mode.
    const bkf::DisplayModeIterator end(0, count);
    EXPECT_EQ(end, bkf::DisplayModeIterator(0).end());
    EXPECT_EQ(end->size, glm::ivec2(0, 0));
    EXPECT_EQ(end->format, bkf::PixelFormat::Unlisted);
}

} // namespace
