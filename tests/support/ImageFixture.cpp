/*
 * Writes test images and makes scratch directories for tests. writePng checks the buffer size,
 * reverses the row order and saves through bkf::Image; makeTestDirectory names a directory after
 * the current test and the process, then recreates it empty.
 */
#include "ImageFixture.h"

#include <bkf/Image.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <string>

namespace brelk::testing {

void writePng(const std::filesystem::path& path, const glm::uvec2& size, const std::vector<std::uint8_t>& pixels)
{
    if (pixels.size() != static_cast<std::size_t>(size.x) * size.y * 4)
        throw std::invalid_argument("writePng: pixel count does not match the size");
    // Images are saved last row first (the order GL reads them back in): hand them over bottom-up.
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(pixels.size());
    for (std::size_t row = 0; row < size.y; ++row) {
        // Row 0 of bottomUp takes the source's last row: for height 3, source rows 2, 1 and 0 are
        // copied in that order.
        const std::size_t from = (size.y - 1 - row) * rowBytes;
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    bottomUp.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    bkf::Image(size, bottomUp.data()).saveToFile(path);
}

std::filesystem::path makeTestDirectory()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "brelk-test";
    if (info)
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    // The process id keeps simultaneous runs apart, and '/' from parameterised test names is
    // replaced so the name stays one path component.
    name += "-" + std::to_string(::getpid());
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

} // namespace brelk::testing
