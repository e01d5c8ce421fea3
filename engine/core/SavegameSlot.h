#pragma once

#include <bkf/TimeSpan.h>

#include <ctime>
#include <filesystem>
#include <string>

namespace bk {

/// What the save and load pages show of one savegame slot (1 to 9).
struct SavegameSlot
{
    int slot{0};
    /// When the game was saved, seconds since 1970; 0 when the slot's file does not exist.
    std::time_t savetime{0};
    /// Play time of the saved game; zero when the file does not exist.
    bkf::TimeSpan gameTime;
    /// The slot's savegame file, whether or not it exists.
    std::filesystem::path path;
    bool easyMode{false};
    /// Why the slot's savegame cannot be loaded, in words for the player; empty when it can be, or when
    /// the slot holds none.
    std::string problem;

    /// The save time, formatted by the text table's save-time format.
    [[nodiscard]] std::wstring getSaveTimeString() const;
    /// The play time in hours and minutes, in the text table's words.
    [[nodiscard]] std::wstring getGameTimeString() const;
};

} // namespace bk
