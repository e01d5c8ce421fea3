/*
 * Tests bkf::Image, an RGBA pixel buffer with a size, through decoding from memory and streams,
 * copying, and saving by file extension. Reference PNGs come from stb_image_write's callback
 * writer, and ImageFiles gives each file test its own directory, removed afterwards. Several tests
 * capture stderr because Image reports failures there instead of throwing. A failed decode keeps
 * the old size but drops the pixels. Saving writes rows in reverse order and leaves the writer
 * unflipped for other callers.
 */
#include <bkf/Image.h>

#include "ImageFixture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Encodes pixels with the image writer (components per pixel as given, rows top to bottom).
std::vector<std::uint8_t> encodePng(int width, int height, int components, const std::uint8_t* pixels)
{
    std::vector<std::uint8_t> out;
    // The writer may call back several times, so each call appends its bytes to the vector passed
    // as context.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(
            static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    // The row stride is width times components, so the pixels must be packed without padding.
    stbi_write_png_to_func(append, &out, width, height, components, pixels, width * components);
    return out;
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as binary; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 2 x 2 RGBA: red, green / blue, half-transparent white.
constexpr std::array<std::uint8_t, 16> TwoByTwo = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

class ImageFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new directory from the fixture helper.
        m_dir = brelk::testing::makeTestDirectory();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST(Image, DefaultImageHasNoPixels)
{
    const bkf::Image image;
    EXPECT_EQ(image.getSize(), glm::uvec2(0, 0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(image.getPixelsPtr(), nullptr);
    // Asking for the pixels of an image that has none returns null and prints this line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trying to access the pixels of an empty image\n");
}

TEST(Image, ConstructorCopiesPixels)
{
    std::array<std::uint8_t, 16> source = TwoByTwo;
    bkf::Image image({2, 2}, source.data());
    // Changing the source after construction leaves the image's copy at 255.
    source[0] = 7;
    ASSERT_NE(image.getPixelsPtr(), nullptr);
    EXPECT_EQ(image.getPixelsPtr()[0], 255);
    EXPECT_EQ(image.getPixelsPtr()[15], 128);
    image.getPixelsPtr()[1] = 9;
    // The non-const pointer writes into the image's own buffer, which the const overload then
    // reads back.
    EXPECT_EQ(static_cast<const bkf::Image&>(image).getPixelsPtr()[1], 9);
}

TEST(Image, DecodesRgbaPng)
{
    const auto png = encodePng(2, 2, 4, TwoByTwo.data());
    bkf::Image image;
    ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));
    EXPECT_EQ(image.getSize(), glm::uvec2(2, 2));
    ASSERT_NE(image.getPixelsPtr(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(image.getPixelsPtr(), image.getPixelsPtr() + 16),
              std::vector<std::uint8_t>(TwoByTwo.begin(), TwoByTwo.end()));
}

TEST(Image, DecodesGreyscaleAsRgba)
{
    const std::uint8_t grey[3] = {0, 77, 200};
    const auto png = encodePng(3, 1, 1, grey);
    bkf::Image image;
    ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));
    EXPECT_EQ(image.getSize(), glm::uvec2(3, 1));
    const std::uint8_t* p = image.getPixelsPtr();
    ASSERT_NE(p, nullptr);
    // A one-channel PNG is expanded so that each grey value fills red, green and blue, with alpha
    // 255.
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 12),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 77, 77, 77, 255, 200, 200, 200, 255}));
}

TEST(Image, DecodeFailureLeavesNoPixels)
{
    const auto png = encodePng(2, 2, 4, TwoByTwo.data());
    bkf::Image image;
    // Loading a good image first shows what each later failure leaves behind.
    ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));

    const struct
    {
        const char* name;
        // The truncated case keeps only the first 40 bytes of a valid PNG.
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"empty", {}},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(image.loadFromMemory(c.bytes.data(), c.bytes.size()));
        const std::string err = testing::internal::GetCapturedStderr();
        // rfind from position 0 returns 0 only when the report starts with this prefix.
        EXPECT_EQ(err.rfind("Failed to load image from memory. Reason: ", 0), 0u) << err;
        EXPECT_EQ(image.getSize(), glm::uvec2(2, 2)) << "the previous size stays";

        testing::internal::CaptureStderr();
        EXPECT_EQ(image.getPixelsPtr(), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trying to access the pixels of an empty image\n");
    }
}

TEST(Image, LoadReadsWholeStream)
{
    const auto png = encodePng(2, 2, 4, TwoByTwo.data());
    std::istringstream stream(std::string(png.begin(), png.end()));
    // Reading one byte first shows that load takes the whole stream from its start, not from the
    // current position.
    stream.get(); // the stream position does not matter
    bkf::Image image;
    ASSERT_TRUE(image.load(stream));
    EXPECT_EQ(image.getSize(), glm::uvec2(2, 2));
}

TEST(Image, LoadFromUnopenedFileThrowsLengthError)
{
    std::ifstream missing("/nonexistent/brelk/none.png", std::ios::binary);
    bkf::Image image;
    try {
        image.load(missing);
        FAIL() << "expected std::length_error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "cannot create std::vector larger than max_size()");
    }
}

TEST_F(ImageFiles, AFolderOpenedAsAFileIsNoPictureAndItsAbsurdLengthIsNeverAllocated)
{
    std::ifstream folder(m_dir, std::ios::binary);
    ASSERT_TRUE(folder.is_open()) << "a folder opens as a file, and a seek to its end reports an absurd length";
    bkf::Image image;
    bool loaded = true;
    testing::internal::CaptureStderr();
    // load must return false without throwing, leave the image empty, and report a failed decode.
    EXPECT_NO_THROW(loaded = image.load(folder));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(image.getSize(), glm::uvec2(0, 0));
    EXPECT_NE(reported.find("Failed to load image from memory"), std::string::npos) << reported;
}

TEST_F(ImageFiles, SavedPngIsFlippedAndDecodesAgain)
{
    const auto png = encodePng(2, 2, 4, TwoByTwo.data());
    bkf::Image image;
    ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));

    const fs::path path = m_dir / "shot.png";
    image.saveToFile(path);
    const auto bytes = readFile(path);
    ASSERT_FALSE(bytes.empty());

    bkf::Image reread;
    ASSERT_TRUE(reread.loadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(reread.getSize(), glm::uvec2(2, 2));
    const std::uint8_t* p = reread.getPixelsPtr();
    ASSERT_NE(p, nullptr);
    // First row of the file is the image's second row.
    const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 16), expected);

    // Other users of the writer still get unflipped output.
    EXPECT_EQ(encodePng(2, 2, 4, TwoByTwo.data()), png);
}

TEST_F(ImageFiles, EncodedPngIsTheFileSaveToFileWrites)
{
    const auto unflipped = encodePng(2, 2, 4, TwoByTwo.data());
    const bkf::Image image({2, 2}, TwoByTwo.data());
    // encodePng returns the PNG as a string of bytes identical to what saveToFile writes.
    const std::string png = image.encodePng();
    const fs::path path = m_dir / "shot.png";
    image.saveToFile(path);
    const auto bytes = readFile(path);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.end()), bytes);

    bkf::Image reread;
    ASSERT_TRUE(reread.loadFromMemory(png.data(), png.size()));
    ASSERT_NE(reread.getPixelsPtr(), nullptr);
    EXPECT_EQ(reread.getPixelsPtr()[2], 255); // the second row's blue pixel first
    EXPECT_EQ(encodePng(2, 2, 4, TwoByTwo.data()), unflipped) << "the flip is off again";

    // An image with no pixels encodes to an empty string.
    EXPECT_EQ(bkf::Image().encodePng(), "");
}

TEST_F(ImageFiles, LosslessFormatsByExtension)
{
    const bkf::Image image({2, 2}, TwoByTwo.data());
    // Both formats are lossless, so exact channel values can be checked after the row flip.
    for (const char* extension : {".bmp", ".tga"}) {
        SCOPED_TRACE(extension);
        const fs::path path = m_dir / (std::string("shot") + extension);
        image.saveToFile(path);
        const auto bytes = readFile(path);
        bkf::Image reread;
        ASSERT_TRUE(reread.loadFromMemory(bytes.data(), bytes.size()));
        ASSERT_EQ(reread.getSize(), glm::uvec2(2, 2));
        const std::uint8_t* p = reread.getPixelsPtr();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);    // blue pixel of the second row comes first
        EXPECT_EQ(p[2], 255);
        EXPECT_EQ(p[8], 255);  // then the first row's red pixel
        EXPECT_EQ(p[9], 0);
    }
}

TEST_F(ImageFiles, JpegIsWritten)
{
    // A uniform 16 by 16 image at 200 decodes close to its input; because JPEG is lossy, the first
    // channel may differ by up to 3.
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 200);
    const bkf::Image image({16, 16}, pixels.data());
    const fs::path path = m_dir / "shot.jpg";
    image.saveToFile(path);
    const auto bytes = readFile(path);
    bkf::Image reread;
    ASSERT_TRUE(reread.loadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(reread.getSize(), glm::uvec2(16, 16));
    ASSERT_NE(reread.getPixelsPtr(), nullptr);
    EXPECT_NEAR(reread.getPixelsPtr()[0], 200, 3);
}

TEST_F(ImageFiles, UnsupportedOrEmptyWritesNothing)
{
    const bkf::Image image({2, 2}, TwoByTwo.data());
    const fs::path upper = m_dir / "shot.PNG";
    testing::internal::CaptureStderr();
    image.saveToFile(upper);
    // The extension check is case-sensitive, so .PNG is refused, and the message shows the
    // extension in quotes.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Format not supported: '\".PNG\"'\n");
    EXPECT_FALSE(fs::exists(upper));

    const fs::path empty = m_dir / "empty.png";
    testing::internal::CaptureStderr();
    bkf::Image().saveToFile(empty);
    // An image with no pixels is refused with this line, and no file appears.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not save image to file: '" + empty.string() + "'\n");
    EXPECT_FALSE(fs::exists(empty));

    // A failed decode leaves the old size but no pixels: still nothing to save.
    bkf::Image failed({2, 2}, TwoByTwo.data());
    testing::internal::CaptureStderr();
    // "xx" is no image, so the decode fails; its own report is captured here too, which is why the
    // check uses find instead of an exact match.
    failed.loadFromMemory("xx", 2);
    failed.saveToFile(empty);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not save image to file: '"), std::string::npos);
    EXPECT_FALSE(fs::exists(empty));

    // A directory that does not exist is skipped without a report.
    testing::internal::CaptureStderr();
    image.saveToFile(m_dir / "missing" / "shot.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
