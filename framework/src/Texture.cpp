/*
 * Wraps one OpenGL texture object, 1D or 2D; every constructor creates the handle with
 * glGenTextures and the destructor deletes it when nonzero. Constructors either allocate storage
 * directly (create2D for 2D, glTexImage1D for 1D) or decode a file or stream through Image and
 * upload its RGBA pixels. glTexImage*, glTexSubImage* and glTexParameteri act on whatever is bound
 * to the target, so each method binds this texture first and leaves it bound. Every upload
 * reapplies the unpack alignment, the Alpha swizzle and the min/mag filter chosen by m_smooth.
 * copyToImage reads the pixels back through a temporary framebuffer.
 */
#include <bkf/Texture.h>

#include <bkf/Image.h>

#include <GL/glew.h>

#include <fstream>
#include <vector>

namespace bkf {

namespace {

// Any type other than Texture1D maps to GL_TEXTURE_2D.
GLenum glTarget(Texture::Type type)
{
    return type == Texture::Type::Texture1D ? GL_TEXTURE_1D : GL_TEXTURE_2D;
}

// The client-side layout of uploaded bytes: Alpha is sent as one red channel, and an unknown
// format falls back to RGBA.
GLenum glFormat(Texture::Format format)
{
    switch (format) {
    case Texture::Format::Rgb:
        return GL_RGB;
    case Texture::Format::Alpha:
        return GL_RED;
    case Texture::Format::Rgba:
    default:
        return GL_RGBA;
    }
}

// The layout GL stores: Alpha becomes one 8-bit red channel, which applySwizzle then exposes as
// alpha.
GLint glInternalFormat(Texture::Format format)
{
    switch (format) {
    case Texture::Format::Rgb:
        return GL_RGB;
    case Texture::Format::Alpha:
        return GL_R8;
    case Texture::Format::Rgba:
    default:
        return GL_RGBA;
    }
}

/// The row alignment that reads rows of this format tightly packed.
GLint unpackAlignment(Texture::Format format)
{
    // Rgb rows take 3 bytes per pixel and Alpha rows 1, so their rows need not be multiples of 4.
    // A 5-pixel Rgb row is 15 bytes, but with an alignment of 4 GL would skip to byte 16. RGBA
    // rows are always multiples of 4.
    return format == Texture::Format::Rgb || format == Texture::Format::Alpha ? 1 : 4;
}

/// Single-channel textures hold alpha: shaders read their only channel as alpha. Acts on the texture
/// bound to `target`.
void applySwizzle(GLenum target, Texture::Format format)
{
    if (format == Texture::Format::Alpha)
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_RED);
}

} // namespace

// Creates only the handle, with no storage. The texture is bound only for Alpha, so the swizzle
// can be set now; other formats leave the current binding alone.
Texture::Texture(Type type, Format format) : m_type(type), m_format(format)
{
    glGenTextures(1, &m_handle);
    if (format == Format::Alpha) {
        glBindTexture(glTarget(type), m_handle);
        applySwizzle(glTarget(type), format);
    }
}

// Allocates size.x by size.y storage and uploads data; null data allocates without writing.
Texture::Texture(Format format, const glm::ivec2& size, const void* data)
    : m_type(Type::Texture2D), m_format(format), m_size(size)
{
    glGenTextures(1, &m_handle);
    create2D(data);
}

Texture::Texture(const Image& image) : m_type(Type::Texture2D), m_format(Format::Rgba)
{
    // Images hold four bytes per pixel once they have pixels.
    const glm::uvec2 size = image.getSize();
    // Any zero dimension uploads no pixels, and m_size is then left as it was rather than taken
    // from the image.
    const void* pixels = size.x != 0 && size.y != 0 ? image.getPixelsPtr() : nullptr;
    if (pixels)
        m_size = glm::ivec2(size);
    glGenTextures(1, &m_handle);
    create2D(pixels);
}

Texture::Texture(Format format, int width, const void* data)
    : m_type(Type::Texture1D), m_format(format), m_size(width, 1)
{
    glGenTextures(1, &m_handle);
    // bind(this) binds GL_TEXTURE_1D because m_type is Texture1D. The internal format equals the
    // client format here, so an Alpha 1D texture is stored as GL_RED rather than GL_R8.
    bind(this);
    const GLenum pixelFormat = glFormat(format);
    glTexImage1D(GL_TEXTURE_1D, 0, static_cast<GLint>(pixelFormat), width, 0, pixelFormat, GL_UNSIGNED_BYTE, data);
    applySwizzle(GL_TEXTURE_1D, format);
    updateFilters();
}

Texture::Texture(const glm::ivec2& size) : Texture(Format::Rgba, size, nullptr) {}

// m_format starts as RGBA, but loadFromStream switches it to Rgb when decoding fails.
Texture::Texture(const std::filesystem::path& path) : m_type(Type::Texture2D), m_format(Format::Rgba)
{
    glGenTextures(1, &m_handle);
    load(path);
}

Texture::~Texture()
{
    if (m_handle != 0)
        glDeleteTextures(1, &m_handle);
}

// Binds GL_TEXTURE_2D directly rather than through bind(). It is only correct because both callers
// set m_type to Texture2D. Each call reallocates storage at m_size.
void Texture::create2D(const void* data)
{
    glBindTexture(GL_TEXTURE_2D, m_handle);
    // Must come before glTexImage2D, since it governs how GL reads data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(m_format));
    glTexImage2D(GL_TEXTURE_2D, 0, glInternalFormat(m_format), m_size.x, m_size.y, 0, glFormat(m_format),
                 GL_UNSIGNED_BYTE, data);
    applySwizzle(GL_TEXTURE_2D, m_format);
    updateFilters();
}

void Texture::setSmooth(bool smooth)
{
    // An unchanged flag returns early and skips the rebind.
    if (smooth == m_smooth)
        return;
    m_smooth = smooth;
    // Without a handle only the flag is recorded; the next upload applies it through
    // updateFilters.
    if (m_handle != 0) {
        bind(this);
        updateFilters();
    }
}

// Acts on whatever texture is bound to the type's target, so callers bind first. Both filters are
// non-mipmap, so only level 0 is sampled and the texture is complete without mipmaps.
void Texture::updateFilters() const
{
    const GLint filter = m_smooth ? GL_LINEAR : GL_NEAREST;
    const GLenum target = glTarget(m_type);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
}

// Writes into storage that must already exist and be at least size large; unlike create2D it never
// reallocates. m_size is updated even so. For 1D only size.x is used.
void Texture::loadFromMemory(const glm::ivec2& size, const void* data)
{
    m_size = size;
    bind(this);
    // The rows of the source are tightly packed, whatever the last upload set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(m_format));
    if (m_type == Type::Texture2D)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, glFormat(m_format), GL_UNSIGNED_BYTE, data);
    else
        glTexSubImage1D(GL_TEXTURE_1D, 0, 0, size.x, glFormat(m_format), GL_UNSIGNED_BYTE, data);
    updateFilters();
}

void Texture::loadFromStream(std::istream& input)
{
    Image image;
    image.load(input);
    // A decoded image has four channels; one that failed to decode has none, and asking for its
    // pixels reports the empty image.
    const std::uint8_t* pixels = image.getPixelsPtr();
    const bool decoded = pixels != nullptr;
    // Decoded pixels have four channels, matching Rgba. On failure the format becomes Rgb, and the
    // upload below uses a 0x0 size and null pixels.
    m_format = decoded ? Format::Rgba : Format::Rgb;
    const glm::ivec2 storage = decoded ? glm::ivec2(image.getSize()) : glm::ivec2(0, 0);
    bind(this);
    const GLenum pixelFormat = glFormat(m_format);
    // Storage is sized first because glTexSubImage2D cannot grow it. loadFromMemory then sets the
    // alignment, writes the pixels and sets the filters.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(pixelFormat), storage.x, storage.y, 0, pixelFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    loadFromMemory(storage, pixels);
}

void Texture::load(const std::filesystem::path& path)
{
    // Binary mode passes the bytes through unchanged. A file that fails to open gives a failed
    // stream, which goes down the same decode-failure path.
    std::ifstream input(path, std::ios::binary);
    loadFromStream(input);
}

void Texture::bind(const Texture* texture)
{
    // Binds to the texture's own target. A null texture or handle 0 unbinds both targets, since
    // the caller's target is unknown.
    if (texture && texture->m_handle != 0) {
        glBindTexture(glTarget(texture->m_type), texture->m_handle);
        return;
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Divides pixel coordinates by m_size. A rect from (16,0) to (32,8) on a 64x32 texture gives
// (0.25,0) to (0.5,0.25).
Rect<float> Texture::computeTextureCoords(const Rect<int>& rect) const
{
    const auto width = static_cast<float>(m_size.x);
    const auto height = static_cast<float>(m_size.y);
    return Rect<float>({static_cast<float>(rect.min.x) / width, static_cast<float>(rect.min.y) / height},
                       {static_cast<float>(rect.max.x) / width, static_cast<float>(rect.max.y) / height});
}

// Writes single red bytes into a 2D sub-rectangle; data holds width times height bytes, row after
// row. No handle or null data does nothing.
void Texture::update(const std::uint8_t* data, const Rect<int>& rect)
{
    if (m_handle == 0 || !data)
        return;
    glBindTexture(GL_TEXTURE_2D, m_handle);
    // One byte per pixel: rows of any width are tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.min.x, rect.min.y, rect.getWidth(), rect.getHeight(), GL_RED,
                    GL_UNSIGNED_BYTE, data);
    updateFilters();
    // Reapplied after the bind so an Alpha texture still reads its red channel as alpha.
    applySwizzle(GL_TEXTURE_2D, m_format);
}

Image Texture::copyToImage() const
{
    if (m_handle == 0)
        return {};
    // Negative sizes count as zero so the product cannot wrap. An empty size returns an empty
    // Image without touching GL.
    const std::size_t width = m_size.x > 0 ? static_cast<std::size_t>(m_size.x) : 0;
    const std::size_t height = m_size.y > 0 ? static_cast<std::size_t>(m_size.y) : 0;
    std::vector<std::uint8_t> pixels(width * height * 4, 0);
    if (pixels.empty())
        return {};

    // glReadPixels reads from a framebuffer, not a texture, so the texture is attached to a
    // temporary one. The caller's framebuffer binding is saved and restored afterwards.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_handle, 0);
    // Rows of 4-byte RGBA pixels are always 4-byte multiples, so alignment 4 fills pixels with no
    // gaps between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Always reads RGBA, whatever m_format is; GL converts the stored channels.
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return Image(glm::uvec2(m_size), pixels.data());
}

} // namespace bkf
