#include "GlTestContext.h"

#include <GL/glew.h>
#include <SDL.h>

#include <stdexcept>
#include <string>

namespace brelk::testing {

void GlTestContext::ensure()
{
    static SDL_Window* window = nullptr;
    static SDL_GLContext context = nullptr;

    // Another test in the same process may have shut SDL down (a bkf::Window does at its end) or
    // made its own context current.
    if (window && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_GL_GetCurrentContext() != context)
            SDL_GL_MakeCurrent(window, context);
        return;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("SDL_Init failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    window = SDL_CreateWindow("brelk tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        throw std::runtime_error(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
    context = SDL_GL_CreateContext(window);
    if (!context)
        throw std::runtime_error(std::string("SDL_GL_CreateContext failed: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window, context);

    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    if (status != GLEW_OK)
        throw std::runtime_error(std::string("glewInit failed: ") +
                                 reinterpret_cast<const char*>(glewGetErrorString(status)));
    // GLEW may leave an error behind on core contexts.
    while (glGetError() != GL_NO_ERROR) {
    }

    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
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
