#pragma once

// The real program, in-process, on the packed sample game: a fake clock that a driver watches, the
// player's mouse and keys pushed through SDL's event queue, and the error boxes the program shows.

#include "core/BrelkApplication.h"

#include <bkf/Mouse.h>
#include <bkf/TimeSpan.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace brelk::testing::sample {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The sample game's two packs, copied into the folder.
inline void copySamplePacks(const fs::path& to)
{
    for (const char* name : {"SampleGame.qzpack", "SampleGame.qzpack2"})
        fs::copy_file(fs::path(BRELK_SAMPLE_PACK_DIR) / name, to / name, fs::copy_options::overwrite_existing);
}

/// The mouse as the events pushed through SDL leave it. SDL keeps its own mouse state only for events
/// that come from the system, so the program reads this one while it is installed. The display's own
/// mouse and keys are shut out meanwhile: other tests share it, and a window of theirs opening over this
/// one moves the pointer into it (a real event names its window; a pushed one names none).
class PushedMouse
{
public:
    PushedMouse()
    {
        SDL_SetEventFilter(&PushedMouse::filter, nullptr);
        bkf::Mouse::setStateFunction(&PushedMouse::state);
    }
    ~PushedMouse()
    {
        SDL_SetEventFilter(nullptr, nullptr);
        bkf::Mouse::setStateFunction(nullptr);
    }
    PushedMouse(const PushedMouse&) = delete;
    PushedMouse& operator=(const PushedMouse&) = delete;

    static void moveTo(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }
    static void button(bool down, std::uint8_t button = SDL_BUTTON_LEFT)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = current().x;
        event.button.y = current().y;
        SDL_PushEvent(&event);
    }
    static void key(SDL_Keycode code, bool down, std::uint16_t modifiers = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = code;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }

private:
    struct State
    {
        int x{0};
        int y{0};
        std::uint32_t buttons{0};
    };
    static State& current()
    {
        static State state;
        return state;
    }
    static int filter(void*, SDL_Event* event)
    {
        State& s = current();
        switch (event->type)
        {
        case SDL_MOUSEMOTION:
            if (event->motion.windowID != 0)
                return 0;
            s.x = event->motion.x;
            s.y = event->motion.y;
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event->button.windowID != 0)
                return 0;
            if (event->type == SDL_MOUSEBUTTONDOWN)
                s.buttons |= SDL_BUTTON(event->button.button);
            else
                s.buttons &= ~SDL_BUTTON(event->button.button);
            return 1;
        case SDL_MOUSEWHEEL:
            return event->wheel.windowID == 0 ? 1 : 0;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event->key.windowID == 0 ? 1 : 0;
        default:
            return 1;
        }
    }
    static std::uint32_t state(int* x, int* y)
    {
        if (x != nullptr)
            *x = current().x;
        if (y != nullptr)
            *y = current().y;
        return current().buttons;
    }
};

/// How a run of the program ended.
struct ProgramRun
{
    int status{-1};
    /// The error boxes it showed: "title: message".
    std::vector<std::string> boxes;
    /// The clock's readings until the end.
    std::int64_t readings{0};
};

/// Runs the program in the working directory on a clock that moves `step` ms at every reading. `driver`
/// is called at every reading with its number; once it returns false, or after `limit` readings, SDL's
/// quit event ends the run as a window manager would.
inline ProgramRun runProgram(std::int64_t limit, std::function<bool(std::int64_t reading)> driver = {},
                             std::int64_t step = 17)
{
    auto run = std::make_shared<ProgramRun>();
    bk::BrelkApplication::setMessageBox(
        [run](const std::string& title, const std::string& message) { run->boxes.push_back(title + ": " + message); });
    PushedMouse mouse;
    run->status = bk::BrelkApplication::runProgram([run, limit, driver, step](bk::BrelkApplication& application) {
        auto quitting = std::make_shared<bool>(false);
        application.setClock([run, limit, driver, quitting, step] {
            const std::int64_t reading = ++run->readings;
            if (!*quitting && (reading >= limit || (driver && !driver(reading))))
            {
                *quitting = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
            return bkf::TimeSpan::milliseconds(static_cast<float>(reading * step));
        });
    });
    bk::BrelkApplication::setMessageBox({});
    return *run;
}

} // namespace brelk::testing::sample
