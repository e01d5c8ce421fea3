#pragma once

#include <filesystem>

namespace brelk::testing {

/// Enters a fresh empty folder (named after the running test) for the life of the object, then goes
/// back to the previous working directory and removes the folder. The engine's relative files
/// ("Prefs.json", "log.txt", loose asset files) land there.
class ScopedWorkingDirectory
{
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

} // namespace brelk::testing
