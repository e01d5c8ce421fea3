/*
 * Switches the process into a fresh test folder on construction, then returns to the previous
 * directory and deletes the folder on destruction.
 */
#include "ScopedWorkingDirectory.h"

#include "ImageFixture.h"

namespace brelk::testing {

ScopedWorkingDirectory::ScopedWorkingDirectory()
    : m_previous(std::filesystem::current_path()), m_path(makeTestDirectory())
{
    std::filesystem::current_path(m_path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    // The error_code overloads keep the destructor from throwing.
    std::error_code error;
    std::filesystem::current_path(m_previous, error);
    std::filesystem::remove_all(m_path, error);
}

} // namespace brelk::testing
