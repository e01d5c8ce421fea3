/*
 * Starts SDL's video, audio and controller subsystems once through a shared call counter, and
 * requests the GL context profile. quit shuts SDL down and resets the counter. checkSdlError
 * prints any pending SDL error with its source location.
 */
#include <bkf/SdlSystem.h>

#include <SDL.h>

#include <iostream>
#include <stdexcept>
#include <string>

namespace bkf::priv {

std::atomic<int> SdlSystem::g_loaded{0};

void SdlSystem::ensureInit()
{
    // Exactly one of several concurrent first callers initialises; a failed attempt also counts.
    if (g_loaded.fetch_add(1) != 0)
        return;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(std::string("Error when initializing SDL (error=") + SDL_GetError() + ")");
    // These requests only affect GL contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

void SdlSystem::quit()
{
    SDL_Quit();
    // Back at zero, the next ensureInit initialises SDL again.
    g_loaded.store(0);
}

void checkSdlError(const char* file, unsigned line, const char* expression)
{
    const char* error = SDL_GetError();
    if (error == nullptr || *error == '\0')
        return;
    std::cerr << "Error '" << error << "' at " << file << ':' << line << " for expression '" << expression << "'\n";
    // Cleared so the next check does not report the same message again.
    SDL_ClearError();
}

} // namespace bkf::priv
