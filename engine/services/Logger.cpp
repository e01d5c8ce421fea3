#include "services/Logger.h"

#include <spdlog/details/periodic_worker.h>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bk {

namespace {

/// The TERM words of colour terminals; TERM is read once per process.
bool termIsColorTerminal()
{
    static const bool result = Logger::isColorTerminal(true, std::getenv("TERM"));
    return result;
}

} // namespace

bool Logger::isColorTerminal(bool isTerminal, const char* term)
{
    static constexpr std::array<const char*, 14> words{"ansi",  "color", "console", "cygwin", "gnome",
                                                       "konsole", "kterm", "linux", "msys",   "putty",
                                                       "rxvt",  "screen", "vt100", "xterm"};
    if (!isTerminal || term == nullptr)
        return false;
    for (const char* word : words)
    {
        if (std::strstr(term, word) != nullptr)
            return true;
    }
    return false;
}

Logger::Logger()
{
    using ConsoleSink = spdlog::sinks::ansicolor_stdout_sink<spdlog::details::console_mutex>;
    // The library's own automatic mode also answers to other variables and words: decide here and force it.
    const bool color = ::isatty(::fileno(stdout)) != 0 && termIsColorTerminal();
    auto console = std::make_shared<ConsoleSink>(color ? spdlog::color_mode::always : spdlog::color_mode::never);
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>("log.txt", true);
    auto dist = std::make_shared<spdlog::sinks::dist_sink<spdlog::details::null_mutex>>();
    dist->set_level(spdlog::level::trace);
    dist->add_sink(console);
    dist->add_sink(file);
    m_logger = std::make_shared<spdlog::logger>("log", dist);
    m_logger->set_level(spdlog::level::trace);
    m_logger->flush_on(spdlog::level::warn);
    // the sinks take their own locks, so the flushes may come from another thread
    m_flusher = std::make_unique<spdlog::details::periodic_worker>([logger = m_logger] { logger->flush(); },
                                                                    FlushInterval);
}

Logger::~Logger()
{
    m_flusher.reset();
    m_logger->flush();
}

} // namespace bk
