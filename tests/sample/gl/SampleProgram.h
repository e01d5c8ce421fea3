#pragma once

// The real program, in-process, on the packed sample game: a fake clock that a driver watches, the
// player's mouse and keys pushed through SDL's event queue, and the error boxes the program shows.

#include "PushedInput.h"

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

/// The player's mouse and keys, pushed through SDL's event queue.
using PushedMouse = PushedInput;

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
