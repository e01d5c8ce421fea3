/*
 * Opens a 40×30 window without vertical sync and draws into its default framebuffer 0 through a
 * RenderWindow sized to the window's framebuffer, then reads the result back and presents it. It
 * also checks that a RenderTexture destroyed while still bound, which leaves its 4×4 viewport
 * behind, does not disturb the clear and draw on the window.
 */
#include <bkf/Color.h>
#include <bkf/RectangleShape.h>
#include <bkf/RenderTexture.h>
#include <bkf/RenderWindow.h>
#include <bkf/Window.h>

#include "GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;

TEST(RenderWindowGl, DrawsIntoTheWindowsFramebuffer)
{
    bkf::Window window;
    bkf::WindowConfig config;
    config.title = "render window";
    config.size = {40, 30};
    config.verticalSync = false;
    config.resizable = false;
    window.init(config);

    bkf::RenderWindow target(window.getFramebufferSize());
    target.setWindow(&window);
    EXPECT_EQ(target.getSize(), window.getFramebufferSize());
    EXPECT_EQ(target.getHandle(), 0u);
    const glm::ivec2 size = target.getSize();
    // The view matches the framebuffer size, so one world unit is one pixel.
    target.setView(bkf::View(bkf::Rect<float>({0, 0}, glm::vec2(size))));

    {
        // A small off-screen target is drawn and destroyed while bound: GL falls back to the
        // window's framebuffer, but the viewport is still the small one.
        bkf::RenderTexture other({4, 4});
        other.clear(bkf::Colors::Black);
        bkf::RectangleShape dot({1, 1});
        dot.draw(other, {});
    }

    target.clear(bkf::Colors::Red);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // clear must have rebound framebuffer 0 after the off-screen target bound its own.
    EXPECT_EQ(bound, 0);
    bkf::RectangleShape square({10, 10});
    square.setColor(bkf::Colors::Blue);
    square.draw(target, {});

    const bkf::Image image = target.captureFramebuffer(0);
    ASSERT_EQ(image.getSize(), glm::uvec2(size));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {0, 0, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 9, 9), {0, 0, 255, 255}));
    // The 10×10 square covers pixels 0 to 9, so (10, 10) shows the red clear colour.
    EXPECT_TRUE(nearPixel(glPixel(image, 10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, static_cast<unsigned>(size.x - 1), static_cast<unsigned>(size.y - 1)),
                          {255, 0, 0, 255}));
    window.display();
}

} // namespace
