#pragma once

#include "services/Locator.h"

#include <spdlog/logger.h>

#include <chrono>
#include <memory>
#include <utility>

namespace spdlog::details {
class periodic_worker;
}

namespace bk {

/// The one log of the process, named "log": the standard output (coloured on a colour terminal) and the
/// file "log.txt" in the working directory, emptied at every start. Level trace: every message passes.
/// The file keeps what a crash or a kill would lose: warnings and errors are flushed at once, everything
/// else at least once a second.
class Logger
{
public:
    /// Opens "log.txt" for writing (5 tries, 10 ms apart); throws spdlog::spdlog_ex ("Failed opening file
    /// log.txt for writing: ...") when it cannot.
    Logger();
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    [[nodiscard]] std::shared_ptr<spdlog::logger> getLogger() const { return m_logger; }

    /// Whether the console gets colour escapes: the standard output is a terminal and TERM holds one of
    /// the colour terminal words. `term` may be null (TERM unset).
    [[nodiscard]] static bool isColorTerminal(bool isTerminal, const char* term);

    /// How often the log is flushed at least.
    static constexpr std::chrono::seconds FlushInterval{1};

private:
    std::shared_ptr<spdlog::logger> m_logger;
    /// Flushes the log every interval on a thread of its own; it ends before the logger.
    std::unique_ptr<spdlog::details::periodic_worker> m_flusher;
};

/// Short forms of `Locator<Logger>::get()->getLogger()->level(...)`; they do nothing while no logger is
/// published. The format is a compile-time text: outside text always goes in as a "{}" argument.
template <typename... Args>
void logAt(spdlog::level::level_enum level, spdlog::format_string_t<Args...> format, Args&&... args)
{
    if (auto* logger = Locator<Logger>::get())
        logger->getLogger()->log(level, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logTrace(spdlog::format_string_t<Args...> format, Args&&... args)
{
    logAt(spdlog::level::trace, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logInfo(spdlog::format_string_t<Args...> format, Args&&... args)
{
    logAt(spdlog::level::info, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logWarn(spdlog::format_string_t<Args...> format, Args&&... args)
{
    logAt(spdlog::level::warn, format, std::forward<Args>(args)...);
}

template <typename... Args>
void logError(spdlog::format_string_t<Args...> format, Args&&... args)
{
    logAt(spdlog::level::err, format, std::forward<Args>(args)...);
}

} // namespace bk
