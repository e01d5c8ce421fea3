#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brelk::testing {

/// The whole content of a file (empty when it cannot be read).
inline std::string readFileText(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

} // namespace brelk::testing
