#pragma once

#include <atomic>

namespace bkf::priv {

/// Initialises SDL once for the whole process.
class SdlSystem
{
public:
    /// Initialises video, audio and game controllers on the first call and asks for an
    /// OpenGL 3.0 core-profile context for every context created later. Later calls return at once,
    /// also when the first one failed. Throws std::runtime_error when SDL cannot be initialised.
    static void ensureInit();

    /// Shuts SDL down and resets the counter, so that the next `ensureInit` initialises SDL again.
    static void quit();

    /// Whether `ensureInit` has run since start or since the last `quit`.
    static bool isInitialized() { return g_loaded.load() != 0; }

private:
    static std::atomic<int> g_loaded;
};

/// Writes SDL's pending error, if any, with its place in the source to the standard error stream,
/// then clears it.
void checkSdlError(const char* file, unsigned line, const char* expression);

} // namespace bkf::priv

#define BKF_SDL_CHECK(expression)                                                                                      \
    do {                                                                                                               \
        expression;                                                                                                    \
        ::bkf::priv::checkSdlError(__FILE__, __LINE__, #expression);                                                   \
    } while (false)
