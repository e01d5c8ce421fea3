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

/// Writes the text as the whole file, making its folders first.
inline void writeFileText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// Whether the text holds the part.
inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace brelk::testing
