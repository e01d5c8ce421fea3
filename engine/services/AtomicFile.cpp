/*
 * Replaces a file all-or-nothing. The bytes go to "<path>.tmp", which is fully written, synced and
 * closed before it is renamed over the target. writeAll is the loop that writes the bytes, and
 * writeFileAtomically owns the descriptor and reports the errno of the first step that fails.
 */
#include "services/AtomicFile.h"

#include "services/Logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace bk {

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    // write may take fewer bytes than asked, so the view moves past what was written: with 16
    // bytes, a write of 10 leaves 6 for the next pass.
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            // A call interrupted by a signal is retried, not treated as a failure.
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* reason)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        const int error = errno;
        logError("Cannot write {}: {}", path.string(), std::strerror(error));
        if (reason != nullptr)
            *reason = std::strerror(error);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved now because close may overwrite it; if close fails after the earlier steps
    // succeeded, its own errno replaces this one.
    int error = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    // The temporary sits next to the target so that rename can swap it in one step.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        logError("Cannot write {}: {}", path.string(), std::strerror(error));
        if (reason != nullptr)
            *reason = std::strerror(error);
    }
    return ok;
}

} // namespace bk
