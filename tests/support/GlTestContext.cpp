#include "GlTestContext.h"

#include <GL/glew.h>
#include <SDL.h>

#include <stdexcept>
#include <string>

namespace brelk::testing {

namespace {

const char* const Tag = "brelk-gl-test-context";
Uint32 windowId = 0;
SDL_GLContext context = nullptr;

} // namespace

void GlTestContext::finish()
{
    if (context != nullptr && SDL_GL_GetCurrentContext() == context)
        glFinish();
}

void GlTestContext::ensure()
{
    // The window is found again by its id, never through a kept pointer: another test in the same
    // process may have shut SDL down (a bkf::Window does at its end), which destroys the window, and
    // SDL may have been started again since, handing the same id to a window of its own.
    if (windowId != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Window* window = SDL_GetWindowFromID(windowId);
        if (window && SDL_GetWindowData(window, Tag) == context) {
            // A test may have made its own context current.
            if (SDL_GL_GetCurrentContext() != context && SDL_GL_MakeCurrent(window, context) != 0)
                throw std::runtime_error(std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError());
            return;
        }
    }
    windowId = 0;
    context = nullptr;

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("SDL_Init failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    SDL_Window* window = SDL_CreateWindow("brelk tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        throw std::runtime_error(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
    SDL_GLContext created = SDL_GL_CreateContext(window);
    if (!created)
        throw std::runtime_error(std::string("SDL_GL_CreateContext failed: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window, created) != 0)
        throw std::runtime_error(std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError());

    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // As in bkf::Window: without a GLX display (SDL chose an EGL driver) GLEW has still loaded GL.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        const char* driver = SDL_GetCurrentVideoDriver();
        throw std::runtime_error(std::string("glewInit failed: ") +
                                 reinterpret_cast<const char*>(glewGetErrorString(status)) + " (code " +
                                 std::to_string(status) + ", SDL video driver " + (driver ? driver : "none") +
                                 ")");
    }
    // GLEW may leave an error behind on core contexts.
    while (glGetError() != GL_NO_ERROR) {
    }

    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    SDL_SetWindowData(window, Tag, created);
    windowId = SDL_GetWindowID(window);
    context = created;
}

Rgba glPixel(const bkf::Image& image, unsigned int x, unsigned int y)
{
    const glm::uvec2 size = image.getSize();
    if (x >= size.x || y >= size.y)
        throw std::out_of_range("pixel outside the image");
    const std::uint8_t* pixels = image.getPixelsPtr();
    const std::size_t row = size.y - 1 - y;
    const std::uint8_t* p = pixels + (row * size.x + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult nearPixel(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << ") is not (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace brelk::testing
