/*
 * Holds an RGBA image of 4 bytes per pixel and moves it between memory, streams and files through
 * the stb image libraries. Loading decodes into 4 channels whatever the source holds. Saving picks
 * the encoder from the file extension; PNG is encoded to memory first and then written. Every
 * write runs under FlipOnWrite, so rows land in the file in reverse order, and isWritable keeps
 * empty images and sizes too large for an int away from the writers.
 */
#include <bkf/Image.h>

#include "StreamBytes.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <istream>
#include <memory>
#include <stdexcept>

// Part of the compiled stb library, but its header only declares it inside the implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace bkf {

namespace {

std::size_t byteCount(const glm::uvec2& size)
{
    // Computed in size_t so large images do not wrap: 40000 by 40000 pixels needs 6,400,000,000
    // bytes, more than a 32-bit int holds.
    return static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4u;
}

const std::uint8_t* reportEmpty()
{
    std::cerr << "Trying to access the pixels of an empty image" << std::endl;
    return nullptr;
}

struct FileCloser
{
    // Deleter for unique_ptr, so an opened file is closed on every return path.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool isWritable(const glm::uvec2& size, const std::vector<std::uint8_t>& pixels)
{
    // The row stride width*4 is passed as an int, hence the INT_MAX/4 bound on width.
    return size.x != 0 && size.y != 0 && !pixels.empty() && size.x <= INT_MAX / 4 && size.y <= INT_MAX;
}

/// The writer's flip is a process-wide switch: it is on for one write only, so that other users of the
/// writer are not surprised by flipped files.
struct FlipOnWrite
{
    FlipOnWrite() { stbi_flip_vertically_on_write(1); }
    ~FlipOnWrite() { stbi_flip_vertically_on_write(0); }
    FlipOnWrite(const FlipOnWrite&) = delete;
    FlipOnWrite& operator=(const FlipOnWrite&) = delete;
};

} // namespace

Image::Image(const glm::uvec2& size, const std::uint8_t* pixels) : m_size(size), m_channels(4)
{
    // A null pointer leaves the pixels empty while the size is still recorded, so getPixelsPtr
    // then reports an empty image.
    if (pixels)
        m_pixels.assign(pixels, pixels + byteCount(size));
}

std::uint8_t* Image::getPixelsPtr()
{
    // Both overloads print to stderr and return null for an image without pixels.
    if (m_pixels.empty()) {
        reportEmpty();
        return nullptr;
    }
    return m_pixels.data();
}

const std::uint8_t* Image::getPixelsPtr() const
{
    if (m_pixels.empty())
        return reportEmpty();
    return m_pixels.data();
}

bool Image::loadFromMemory(const void* data, std::size_t size)
{
    // Cleared first so a failed load leaves no pixels; the previous size is not reset.
    m_pixels.clear();

    // The decoder takes an int length; anything larger cannot be an image it reads.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        std::cerr << "Failed to load image from memory. Reason: input too large" << std::endl;
        return false;
    }

    int width = 0;
    int height = 0;
    int fileChannels = 0;
    // The last argument asks stb for 4 channels whatever the file holds; fileChannels receives the
    // file's own count and is not used further.
    unsigned char* decoded = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size),
                                                   &width, &height, &fileChannels, 4);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        std::cerr << "Failed to load image from memory. Reason: " << (reason ? reason : "unknown") << std::endl;
        return false;
    }

    m_channels = 4;
    m_size = {static_cast<unsigned>(width), static_cast<unsigned>(height)};
    if (width > 0 && height > 0)
        m_pixels.assign(decoded, decoded + byteCount(m_size));
    stbi_image_free(decoded);
    return true;
}

bool Image::load(std::istream& stream)
{
    // a stream that did not open has no length: reported as the length no buffer can hold, as always
    if (!stream)
        throw std::length_error("cannot create std::vector larger than max_size()");
    // Reads from the stream's start, not from its current position.
    stream.seekg(0, std::ios::beg);
    const std::vector<char> buffer = readStreamBytes(stream);
    return loadFromMemory(buffer.data(), buffer.size());
}

std::string Image::encodePng() const
{
    if (!isWritable(m_size, m_pixels))
        return {};
    const FlipOnWrite flip;
    const int width = static_cast<int>(m_size.x);
    const int height = static_cast<int>(m_size.y);
    int length = 0;
    const std::unique_ptr<unsigned char, decltype(&std::free)> png(
        stbi_write_png_to_mem(m_pixels.data(), width * 4, width, height, 4, &length), &std::free);
    if (!png || length <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(png.get()), static_cast<std::size_t>(length));
}

void Image::saveToFile(const std::filesystem::path& path) const
{
    if (!isWritable(m_size, m_pixels)) {
        std::cerr << "Could not save image to file: '" << path.string() << "'" << std::endl;
        return;
    }

    const std::filesystem::path extension = path.extension();
    const std::string file = path.string();
    // Extensions are compared case-sensitively, so ".PNG" falls through to the unsupported
    // message.
    if (extension == ".png") {
        const std::string png = encodePng();
        if (png.empty())
            return;
        // If the file cannot be opened, nothing is written and no message is printed.
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
        if (out)
            std::fwrite(png.data(), 1, png.size(), out.get());
        return;
    }

    const FlipOnWrite flip;
    const int width = static_cast<int>(m_size.x);
    const int height = static_cast<int>(m_size.y);
    if (extension == ".jpg") {
        stbi_write_jpg(file.c_str(), width, height, 4, m_pixels.data(), 0);
    } else if (extension == ".bmp") {
        stbi_write_bmp(file.c_str(), width, height, 4, m_pixels.data());
    } else if (extension == ".tga") {
        stbi_write_tga(file.c_str(), width, height, 4, m_pixels.data());
    } else {
        std::cerr << "Format not supported: '" << extension << "'" << std::endl;
    }
}

} // namespace bkf
