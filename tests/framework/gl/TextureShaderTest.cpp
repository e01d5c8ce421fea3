/*
 * Checks Texture and Shader against OpenGL's own state, queried through GLEW after each call. The
 * texture tests cover uploads in several formats read back through topDown, row alignment of
 * odd-width data, normalised coordinates, filters, binding to the 1D and 2D targets, and loading
 * from PNG files, including bad ones. The shader tests share one GLSL ES 1.00 vertex source and a
 * fragment source with two samplers and a tint. They check handles, name lookup, uniforms set
 * without changing the current program, texture unit assignment and compile errors.
 */
#include <bkf/Color.h>
#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Shader.h>
#include <bkf/Texture.h>

#include "GlTestContext.h"
#include "ImageFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;

class TextureGl : public brelk::testing::GlTest
{
};

class ShaderGl : public brelk::testing::GlTest
{
};

/// The texture's pixels read back top row first, as RGBA bytes.
std::vector<std::uint8_t> topDown(const bkf::Texture& texture)
{
    // topDown takes four bytes per pixel, and the RGB and alpha tests below rely on every format
    // coming back as RGBA.
    const bkf::Image image = texture.copyToImage();
    std::vector<std::uint8_t> result;
    for (unsigned int y = 0; y < image.getSize().y; ++y) {
        for (unsigned int x = 0; x < image.getSize().x; ++x) {
            // copyToImage keeps GL's row order, which is the upload order for textures.
            const std::uint8_t* p = image.getPixelsPtr() + (y * image.getSize().x + x) * 4;
            result.insert(result.end(), p, p + 4);
        }
    }
    return result;
}

TEST_F(TextureGl, WhitePixelImageSamplesOpaqueWhite)
{
    const std::uint8_t white[] = {255, 255, 255, 255};
    const bkf::Texture texture{bkf::Image(glm::uvec2(1, 1), white)};
    EXPECT_EQ(texture.getFormat(), bkf::Texture::Format::Rgba);
    EXPECT_EQ(texture.getSize(), glm::ivec2(1, 1));
    EXPECT_EQ(topDown(texture), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST_F(TextureGl, RgbRowsOfOddWidthAreTightlyPacked)
{
    // Width 3: rows of 9 bytes.
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Width 3 gives 9-byte rows, not a multiple of 4; read with GL's default row alignment of 4,
    // the second row would start at byte 12 instead of 9. The missing alpha reads back as 255.
    const bkf::Texture texture(bkf::Texture::Format::Rgb, glm::ivec2(3, 2), rgb);
    const std::vector<std::uint8_t> expected = {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                                                10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
    EXPECT_EQ(topDown(texture), expected);
}

TEST_F(TextureGl, AlphaUpdateOfOddWidthReadsTightRows)
{
    bkf::Texture texture(bkf::Texture::Format::Alpha, glm::ivec2(8, 8), nullptr);
    // Another upload leaves the alignment at 4.
    bkf::Texture other(glm::ivec2(4, 4));
    const std::uint8_t glyph[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The rectangle (2, 1)-(5, 4) is 3 x 3 texels fed from 3-byte rows. (4, 3) is glyph row 2,
    // column 2, byte 2 * 3 + 2 = 8, value 90, and (2, 2) is byte 3, value 40; with 4-byte rows it
    // would read 50.
    texture.update(glyph, bkf::Rect<int>({2, 1}, {5, 4}));
    const std::vector<std::uint8_t> pixels = topDown(texture);
    // Reads the first byte of each pixel, where the alpha texture's values come back.
    auto red = [&pixels](int x, int y) { return pixels[static_cast<std::size_t>((y * 8 + x) * 4)]; };
    EXPECT_EQ(red(2, 1), 10);
    EXPECT_EQ(red(4, 1), 30);
    EXPECT_EQ(red(2, 2), 40);
    EXPECT_EQ(red(4, 3), 90);
}

TEST_F(TextureGl, TextureCoordinatesAndFilters)
{
    bkf::Texture texture(glm::ivec2(64, 64));
    EXPECT_EQ(texture.computeTextureCoords(bkf::Rect<int>({0, 0}, {32, 16})),
              bkf::Rect<float>({0.0f, 0.0f}, {0.5f, 0.25f}));
    EXPECT_FALSE(texture.isSmooth());
    texture.setSmooth(true);
    GLint filter = 0;
    // Queries whichever texture is bound to GL_TEXTURE_2D, so this relies on setSmooth leaving
    // this texture bound.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(TextureGl, BindingNullUnbindsBothTargets)
{
    // A single size makes a one-dimensional texture, which reports itself as 4 x 1.
    bkf::Texture flat(bkf::Texture::Format::Rgba, 4, nullptr);
    bkf::Texture square(glm::ivec2(2, 2));
    bkf::Texture::bind(&flat);
    bkf::Texture::bind(&square);
    // Both targets have just been bound, so null must clear the 1D binding as well as the 2D one.
    bkf::Texture::bind(nullptr);
    GLint bound1D = -1;
    GLint bound2D = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound1D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound2D);
    EXPECT_EQ(bound1D, 0);
    EXPECT_EQ(bound2D, 0);
    EXPECT_EQ(flat.getSize(), glm::ivec2(4, 1));
    EXPECT_EQ(flat.getType(), bkf::Texture::Type::Texture1D);
}

TEST_F(TextureGl, LoadsAPngFileAndSurvivesBadFiles)
{
    const auto directory = brelk::testing::makeTestDirectory();
    brelk::testing::writePng(directory / "two.png", {2, 1}, {255, 0, 0, 255, 0, 0, 255, 128});
    bkf::Texture texture(directory / "two.png");
    EXPECT_EQ(texture.getSize(), glm::ivec2(2, 1));
    EXPECT_EQ(texture.getFormat(), bkf::Texture::Format::Rgba);
    // The second pixel's alpha of 128 comes back unchanged.
    EXPECT_EQ(topDown(texture), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

    std::ofstream(directory / "garbage.png") << "not an image";
    testing::internal::CaptureStderr();
    // An unreadable file does not throw: it prints two errors and leaves an empty texture with
    // format Rgb. A missing file, tested below, throws std::length_error instead.
    bkf::Texture garbage(directory / "garbage.png");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(garbage.getSize(), glm::ivec2(0, 0));
    EXPECT_EQ(garbage.getFormat(), bkf::Texture::Format::Rgb);
    EXPECT_NE(errors.find("Failed to load image from memory. Reason: "), std::string::npos);
    EXPECT_NE(errors.find("Trying to access the pixels of an empty image"), std::string::npos);

    EXPECT_THROW(bkf::Texture(directory / "missing.png"), std::length_error);
}

// a_position is the only attribute, so it gets location 0.
const char* const Vertex = R"(#version 100
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";

// Every uniform feeds gl_FragColor, so the linker keeps all three active and each one has a
// location.
const char* const TwoSamplers = R"(#version 100
precision mediump float;
uniform sampler2D u_first;
uniform sampler2D u_second;
uniform vec4 u_tint;
void main() { gl_FragColor = texture2D(u_first, vec2(0.5)) + texture2D(u_second, vec2(0.5)) + u_tint; }
)";

TEST_F(ShaderGl, LoadWithoutSourcesKeepsTheProgram)
{
    bkf::Shader empty;
    EXPECT_EQ(empty.getHandle(), 0u);
    bkf::Shader shader(Vertex, TwoSamplers);
    const unsigned int program = shader.getHandle();
    ASSERT_NE(program, 0u);
    // Null sources leave the already linked program and its handle in place.
    shader.load(nullptr, nullptr);
    EXPECT_EQ(shader.getHandle(), program);
    EXPECT_EQ(shader.getAttributeLocation("a_position"), 0);
    // -1 is GL's answer for a name the program does not have.
    EXPECT_EQ(shader.getUniformLocation("u_missing"), -1);
}

TEST_F(ShaderGl, NamesNeedNoTerminator)
{
    bkf::Shader shader(Vertex, TwoSamplers);
    // A view that is not NUL-terminated where it ends: "u_tint" inside a longer buffer.
    const std::string buffer = "u_tintXYZ";
    // The view covers only "u_tint" with "XYZ" after it, so the lookup must use the view's length
    // rather than read up to a terminator.
    EXPECT_EQ(shader.getUniformLocation(std::string_view(buffer).substr(0, 6)), shader.getUniformLocation("u_tint"));
    EXPECT_NE(shader.getUniformLocation("u_tint"), -1);
    const std::string attribute = "a_positionQ";
    EXPECT_EQ(shader.getAttributeLocation(std::string_view(attribute).substr(0, 10)), 0);
}

TEST_F(ShaderGl, SettersRestoreTheCurrentProgram)
{
    bkf::Shader shader(Vertex, TwoSamplers);
    bkf::Shader other(Vertex, TwoSamplers);
    bkf::Shader::bind(&other);
    // Setting a uniform on shader while other is current must leave other current afterwards.
    shader.setUniform4("u_tint", bkf::Color(0.25f, 0.5f, 0.75f, 1.0f));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned int>(current), other.getHandle());

    GLfloat value[4] = {};
    // glGetUniformfv reads shader's value directly, whichever program is current.
    glGetUniformfv(shader.getHandle(), shader.getUniformLocation("u_tint"), value);
    EXPECT_EQ(value[1], 0.5f);
    bkf::Shader::bind(nullptr);
}

TEST_F(ShaderGl, TexturesBindToUnitsInLocationOrder)
{
    bkf::Shader shader(Vertex, TwoSamplers);
    bkf::Texture first(glm::ivec2(1, 1));
    bkf::Texture second(glm::ivec2(1, 1));
    const int firstLocation = shader.getUniformLocation("u_first");
    const int secondLocation = shader.getUniformLocation("u_second");
    // The uniforms are set in the opposite order to the names, plus one name the program lacks.
    // The two real samplers must still get units 0 and 1 by location, not by call order.
    shader.setUniform("u_second", second);
    shader.setUniform("u_first", first);
    shader.setUniform("u_nothing", first);
    bkf::Shader::bind(&shader);

    // GL may give the two samplers locations in either order, so the expected units are worked out
    // from the locations returned.
    const bool firstIsLower = firstLocation < secondLocation;
    GLint unit = -1;
    glGetUniformiv(shader.getHandle(), firstLocation, &unit);
    EXPECT_EQ(unit, firstIsLower ? 0 : 1);
    glGetUniformiv(shader.getHandle(), secondLocation, &unit);
    EXPECT_EQ(unit, firstIsLower ? 1 : 0);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), (firstIsLower ? first : second).getHandle());
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), (firstIsLower ? second : first).getHandle());
    // Makes unit 0 the active unit again for the code that follows.
    glActiveTexture(GL_TEXTURE0);
    bkf::Shader::bind(nullptr);
}

TEST_F(ShaderGl, CompileErrorsAreReportedAndLinkingThrows)
{
    testing::internal::CaptureStderr();
    EXPECT_THROW(bkf::Shader("#version 100\nvoid main() { nonsense; }\n", TwoSamplers), std::runtime_error);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The compile error comes first in stderr, followed by the linking error that leads to the
    // exception.
    EXPECT_EQ(errors.rfind("Error while compiling Vertexshader:\n", 0), 0u) << errors;
    EXPECT_NE(errors.find("Error while linking program:\n"), std::string::npos) << errors;

    bkf::Shader shader(Vertex, TwoSamplers);
    const unsigned int program = shader.getHandle();
    testing::internal::CaptureStderr();
    EXPECT_THROW(shader.load(Vertex, "#version 100\nvoid main() { broken }\n"), std::runtime_error);
    testing::internal::GetCapturedStderr();
    // A failed load keeps the earlier working program.
    EXPECT_EQ(shader.getHandle(), program);
}

} // namespace
