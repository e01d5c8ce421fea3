#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bk {

/// Replaces the file with `bytes`: they go to a temporary file in the same folder, which is flushed to
/// the disk and renamed over the file. A failure logs an error, removes the temporary file and leaves the
/// previous file as it was; the result tells whether the file was written, and `reason` (when given)
/// gets the system's word for a failure ("Permission denied").
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* reason = nullptr);

} // namespace bk
