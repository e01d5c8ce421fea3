#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace brelk::testing {

/// Writes RGBA pixels given top row first (width x height x 4 bytes) as a PNG file.
void writePng(const std::filesystem::path& path, const glm::uvec2& size, const std::vector<std::uint8_t>& pixels);

/// A fresh empty directory under the system's temporary directory, named after the running test.
std::filesystem::path makeTestDirectory();

} // namespace brelk::testing
