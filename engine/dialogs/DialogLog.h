#pragma once

// The dialogs' log lines go to the engine's logger "log"; without one (a fuzz run, a bare test) they
// are dropped. Texts from dialog files are always arguments, never the format.

#include <spdlog/spdlog.h>

#include <utility>

namespace bk::dialoglog {

template <typename... Args>
void write(spdlog::level::level_enum level, spdlog::format_string_t<Args...> format, Args&&... args)
{
    if (auto logger = spdlog::get("log"))
        logger->log(level, format, std::forward<Args>(args)...);
}

template <typename... Args>
void trace(spdlog::format_string_t<Args...> format, Args&&... args)
{
    write(spdlog::level::trace, format, std::forward<Args>(args)...);
}

template <typename... Args>
void warn(spdlog::format_string_t<Args...> format, Args&&... args)
{
    write(spdlog::level::warn, format, std::forward<Args>(args)...);
}

template <typename... Args>
void error(spdlog::format_string_t<Args...> format, Args&&... args)
{
    write(spdlog::level::err, format, std::forward<Args>(args)...);
}

} // namespace bk::dialoglog
