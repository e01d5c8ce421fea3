/*
 * Draws vertex arrays through GL into a framebuffer. Each draw uploads its vertices, and any
 * indices, into a temporary buffer, makes the target active, chooses a shader and texture, sets
 * blending and attribute pointers, issues one GL draw, then disables what it enabled. The GL
 * viewport is shared by all framebuffers, so g_viewportTarget records which target last set it,
 * and ensureActive reapplies it only when needed. Static helpers turn a view's fractional viewport
 * into pixel rectangles, either with a bottom-left origin as glViewport wants or with a top-left
 * one. They also map between pixels and world coordinates through the view's transforms.
 */
#include <bkf/RenderTarget.h>

#include <bkf/Color.h>
#include <bkf/Image.h>
#include <bkf/Transform.h>
#include <bkf/VertexBuffer.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace bkf {

// vec3 * mat3 treats the position as a row vector, so u_transform acts transposed compared with
// mat3 * vec3; the z of 1 carries the translation. gl_PointSize is fixed so that Points draws are
// one pixel.
const char* const RenderTarget::VertexShaderSource = R"(#version 100
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoords;

uniform mat3 u_transform;

varying vec4 v_color;
varying vec2 v_texCoords;

void main()
{
    vec3 position = vec3(a_position, 1.0) * u_transform;
    gl_Position = vec4(position.xy, 0.0, 1.0);
    gl_PointSize = 1.0;
    v_color = a_color;
    v_texCoords = a_texCoords;
}
)";

namespace {

// The texture colour is multiplied by the vertex colour; with the white pixel texture the result
// is just the vertex colour.
const char* const DefaultFragmentShaderSource = R"(#version 100
precision mediump float;

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoords) * v_color;
}
)";

// Textures of the alpha format: their single channel is read as alpha.
const char* const AlphaFragmentShaderSource = R"(#version 100
precision mediump float;

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;

void main()
{
    gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoords).a);
}
)";

// Describes how one shader attribute reads from the interleaved Vertex array; offset is the
// field's byte position within a Vertex.
struct VertexAttribute
{
    const char* name;
    GLint components;
    GLenum type;
    GLboolean normalized;
    std::size_t offset;
};

// The names must match the attribute names in the vertex shader; a shader lacking one of them
// simply leaves it unset.
const std::array<VertexAttribute, 3> VertexAttributes{{
    {"a_position", 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, pos)},
    {"a_color", 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, color)},
    {"a_texCoords", 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, texCoords)},
}};

// An unlisted value falls back to triangles.
GLenum glMode(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::Points:
        return GL_POINTS;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::LineLoop:
        return GL_LINE_LOOP;
    case PrimitiveType::Lines:
        return GL_LINES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    case PrimitiveType::Triangles:
    default:
        return GL_TRIANGLES;
    }
}

GLenum glFactor(BlendMode::Factor factor)
{
    switch (factor) {
    case BlendMode::Zero:
        return GL_ZERO;
    case BlendMode::One:
        return GL_ONE;
    case BlendMode::SrcColor:
        return GL_SRC_COLOR;
    case BlendMode::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendMode::DstColor:
        return GL_DST_COLOR;
    case BlendMode::OneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendMode::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendMode::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendMode::DstAlpha:
        return GL_DST_ALPHA;
    case BlendMode::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    // A value outside the listed factors gives GL_ONE.
    return GL_ONE;
}

GLenum glEquation(BlendMode::Equation equation)
{
    switch (equation) {
    case BlendMode::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendMode::ReverseSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendMode::Add:
    default:
        return GL_FUNC_ADD;
    }
}

/// The integer part of a pixel coordinate; NaN gives 0 and values beyond the int range are clamped
/// (views with a zero size produce infinities).
int truncateToPixel(float value)
{
    if (std::isnan(value))
        return 0;
    // -2^31 is exactly representable as a float. Converting a float at or above 2^31 to int is
    // undefined, hence the upper clamp: 3e9 becomes 2147483520.
    constexpr float lowest = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float highest = 2147483520.0f; // the largest float below 2^31
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return static_cast<int>(highest);
    // The conversion truncates toward zero, so -0.7 gives 0, not -1.
    return static_cast<int>(value);
}

Image whitePixel()
{
    // The white pixel lets untextured draws go through the same textured shader unchanged.
    const std::uint8_t white[4]{255, 255, 255, 255};
    return Image(glm::uvec2(1, 1), white);
}

/// The target whose viewport GL holds: the viewport is GL state shared by every framebuffer.
const RenderTarget* g_viewportTarget = nullptr;

/// GL draw calls made so far (drawing happens on one thread).
std::uint64_t g_drawCalls = 0;

/// Binds the temporary buffers of one draw and unbinds them when the draw ends (also by an exception).
class BufferBinding
{
public:
    // In the draw functions the binding is declared after the buffer, so it unbinds before the
    // buffer is destroyed, on return and on a throw alike.
    explicit BufferBinding(const VertexBuffer& buffer) { VertexBuffer::bind(&buffer); }
    BufferBinding(const BufferBinding&) = delete;
    BufferBinding& operator=(const BufferBinding&) = delete;
    ~BufferBinding() { VertexBuffer::bind(nullptr); }
};

} // namespace

// The initial view covers the whole target one unit per pixel.
RenderTarget::RenderTarget(const glm::ivec2& size)
    : m_view(Rect<float>({0.0f, 0.0f}, glm::vec2(size))),
      m_defaultShader(VertexShaderSource, DefaultFragmentShaderSource),
      m_alphaShader(VertexShaderSource, AlphaFragmentShaderSource), m_whiteTexture(whitePixel())
{
}

RenderTarget::~RenderTarget()
{
    // Clearing the record keeps a later target built at the same address from being taken as
    // already owning the viewport.
    if (g_viewportTarget == this)
        g_viewportTarget = nullptr;
}

bool RenderTarget::isBound() const
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The target counts as bound when GL's current framebuffer is this target's handle.
    return static_cast<GLuint>(bound) == getHandle();
}

void RenderTarget::ensureActive()
{
    // If not bound, the target activates and applies its viewport. If bound and it already owns
    // the viewport, nothing happens. If bound but another target set the viewport last, the
    // viewport is reapplied.
    if (!isBound())
        activate();
    else if (g_viewportTarget == this)
        return;
    // The viewport in GL belongs to the target that was active before (or to a target that is gone,
    // whose framebuffer GL unbound when it was deleted).
    applyViewport();
}

void RenderTarget::applyViewport() const
{
    // The canonical viewport has its origin at the bottom-left, which is what glViewport expects.
    const Rect<int> viewport = getCanonicalViewport(m_view);
    glViewport(viewport.min.x, viewport.min.y, viewport.getWidth(), viewport.getHeight());
    g_viewportTarget = this;
}

std::uint64_t RenderTarget::getDrawCallCount()
{
    return g_drawCalls;
}

void RenderTarget::clear(const Color& color)
{
    ensureActive();
    // glClear is not limited by the viewport, so the whole framebuffer is cleared whatever the
    // view.
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RenderTarget::setView(const View& view)
{
    m_view = view;
    // When another target is bound, the viewport is applied as this one becomes active again.
    if (isBound())
        applyViewport();
    else if (g_viewportTarget == this)
        g_viewportTarget = nullptr;
}

void RenderTarget::draw(PrimitiveType type, const Vertex* vertices, std::size_t count, RenderStates states)
{
    // Every draw uploads into a new buffer, so the vertex data only has to live for the call.
    VertexBuffer buffer;
    buffer.buffer(VertexBuffer::Type::Array, count * sizeof(Vertex), vertices);
    const BufferBinding binding(buffer);
    drawCore(type, count, nullptr, 0, states);
}

void RenderTarget::draw(PrimitiveType type, const Vertex* vertices, std::size_t count, const std::uint16_t* indices,
                        std::size_t indexCount, RenderStates states)
{
    VertexBuffer buffer;
    buffer.buffer(VertexBuffer::Type::Array, count * sizeof(Vertex), vertices);
    buffer.buffer(VertexBuffer::Type::ElementArray, indexCount * sizeof(std::uint16_t), indices);
    const BufferBinding binding(buffer);
    // indices only signals that an element buffer was filled; GL reads the indices from that
    // buffer, not from this pointer.
    drawCore(type, count, indices, indexCount, states);
}

void RenderTarget::drawCore(PrimitiveType type, std::size_t vertexCount, const std::uint16_t* indices,
                            std::size_t indexCount, RenderStates states)
{
    ensureActive();

    // A null texture selects the white pixel. An alpha-format texture selects the alpha shader
    // unless the caller supplies a shader.
    const Texture* texture = states.texture ? states.texture : &m_whiteTexture;
    const Shader* shader = states.shader;
    if (!shader)
        shader = texture->getFormat() == Texture::Format::Alpha ? &m_alphaShader : &m_defaultShader;

    // The render states point to shaders as const, but a shader's sampler bindings belong to the
    // draw that uses it: the shaders passed in are the caller's own, modifiable objects.
    const_cast<Shader*>(shader)->setUniform("u_texture", *texture);
    // The object and view transforms are combined into one matrix per draw.
    shader->setUniform("u_transform", combineTransforms(states.transform, m_view.getTransform()));

    const BlendMode& blend = states.blendMode;
    // Blending is enabled here and disabled at the end, so it is on only during this draw.
    glEnable(GL_BLEND);
    glBlendEquationSeparate(glEquation(blend.colorEquation), glEquation(blend.alphaEquation));
    glBlendFuncSeparate(glFactor(blend.colorSrcFactor), glFactor(blend.colorDstFactor),
                        glFactor(blend.alphaSrcFactor), glFactor(blend.alphaDstFactor));

    Shader::bind(shader);

    // Holds each attribute's location, or -1 when the shader lacks it; those are neither enabled
    // nor disabled later.
    std::array<GLint, VertexAttributes.size()> enabled{};
    for (std::size_t i = 0; i < VertexAttributes.size(); ++i) {
        const VertexAttribute& attribute = VertexAttributes[i];
        enabled[i] = shader->getAttributeLocation(attribute.name);
        if (enabled[i] == -1)
            continue;
        const auto location = static_cast<GLuint>(enabled[i]);
        glEnableVertexAttribArray(location);
        // With a buffer bound, the pointer argument is read as a byte offset into it, so the field
        // offset is passed cast to a pointer.
        glVertexAttribPointer(location, attribute.components, attribute.type, attribute.normalized,
                              static_cast<GLsizei>(sizeof(Vertex)), reinterpret_cast<const void*>(attribute.offset));
    }

    if (indices)
        glDrawElements(glMode(type), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
    else
        glDrawArrays(glMode(type), 0, static_cast<GLsizei>(vertexCount));
    // Counts one per GL draw call, whether indexed or not.
    ++g_drawCalls;

    for (const GLint location : enabled) {
        if (location != -1)
            glDisableVertexAttribArray(static_cast<GLuint>(location));
    }
    glDisable(GL_BLEND);
    // Unbinding the shader leaves no program bound for whatever GL work follows.
    Shader::bind(nullptr);
}

Rect<int> RenderTarget::computeCanonicalViewport(const View& view, const glm::ivec2& targetSize)
{
    const auto width = static_cast<float>(targetSize.x);
    const auto height = static_cast<float>(targetSize.y);
    const Rect<float>& viewport = view.getViewport();
    // The + 0.5 rounds to the nearest pixel. The viewport's y runs down from the top, so the GL
    // bottom is (1 - max.y) * height: with y from 0.25 to 0.75 on 600 pixels, bottom is 150 and h
    // is 300.
    const int left = truncateToPixel(viewport.min.x * width + 0.5f);
    const int bottom = truncateToPixel((1.0f - viewport.max.y) * height + 0.5f);
    const int w = truncateToPixel((viewport.max.x - viewport.min.x) * width + 0.5f);
    const int h = truncateToPixel((viewport.max.y - viewport.min.y) * height + 0.5f);
    return Rect<int>({left, bottom}, {left + w, bottom + h});
}

Rect<int> RenderTarget::computeViewport(const View& view, const glm::ivec2& targetSize)
{
    const Rect<int> canonical = computeCanonicalViewport(view, targetSize);
    const int bottom = canonical.min.y;
    const int height = canonical.getHeight();
    // Flips back to a top-left origin: 600 - 150 - 300 puts the top at 150.
    return Rect<int>({canonical.min.x, targetSize.y - bottom - height}, {canonical.max.x, targetSize.y - bottom});
}

namespace {

/// A point in the target's pixels (origin top-left, fractions allowed) to world coordinates.
glm::vec2 mapPointToCoords(const glm::vec2& point, const View& view, const Rect<int>& c, float height)
{
    // Converts to normalised device coordinates within the canonical viewport, flipping y from
    // top-down to bottom-up. On an 800x600 target with a full viewport, point (400,300) gives
    // (0,0). A zero-size viewport divides by zero here.
    const glm::vec2 ndc(
        (point.x - static_cast<float>(c.min.x)) * 2.0f / static_cast<float>(c.max.x - c.min.x) - 1.0f,
        1.0f - (point.y + static_cast<float>(c.max.y) - height) * 2.0f / static_cast<float>(c.max.y - c.min.y));
    // The inverse view transform carries device coordinates back to world coordinates.
    return transform(view.getInverseTransform(), ndc);
}

} // namespace

glm::vec2 RenderTarget::mapPixelToCoords(const glm::ivec2& pixel, const View& view, const glm::ivec2& targetSize)
{
    return mapPointToCoords(glm::vec2(pixel), view, computeCanonicalViewport(view, targetSize),
                            static_cast<float>(targetSize.y));
}

glm::vec2 RenderTarget::mapPixelCentreToCoords(const glm::ivec2& pixel, const View& view,
                                               const glm::ivec2& targetSize)
{
    // Adding 0.5 maps the middle of the pixel instead of its top-left corner.
    return mapPointToCoords(glm::vec2(pixel) + glm::vec2(0.5f), view, computeCanonicalViewport(view, targetSize),
                            static_cast<float>(targetSize.y));
}

glm::ivec2 RenderTarget::mapCoordsToPixel(const glm::vec2& point, const View& view, const glm::ivec2& targetSize)
{
    const Rect<int> c = computeCanonicalViewport(view, targetSize);
    const glm::vec2 p = transform(view.getTransform(), point);
    const float x = (p.x + 1.0f) * 0.5f * static_cast<float>(c.max.x - c.min.x) + static_cast<float>(c.min.x);
    // This reverses mapPointToCoords: device (0,0) on a full 800x600 viewport gives (400,300).
    // truncateToPixel turns infinities from a zero-size view into clamped ints.
    const float y = (1.0f - p.y) * 0.5f * static_cast<float>(c.max.y - c.min.y) +
                    (static_cast<float>(targetSize.y) - static_cast<float>(c.max.y));
    return {truncateToPixel(x), truncateToPixel(y)};
}

Rect<int> RenderTarget::getCanonicalViewport(const View& view) const
{
    return computeCanonicalViewport(view, getSize());
}

Rect<int> RenderTarget::getViewport(const View& view) const
{
    return computeViewport(view, getSize());
}

glm::vec2 RenderTarget::mapPixelToCoords(const glm::ivec2& pixel, const View& view) const
{
    return mapPixelToCoords(pixel, view, getSize());
}

glm::vec2 RenderTarget::mapPixelToCoords(const glm::ivec2& pixel) const
{
    return mapPixelToCoords(pixel, m_view, getSize());
}

glm::ivec2 RenderTarget::mapCoordsToPixel(const glm::vec2& point, const View& view) const
{
    return mapCoordsToPixel(point, view, getSize());
}

glm::ivec2 RenderTarget::mapCoordsToPixel(const glm::vec2& point) const
{
    return mapCoordsToPixel(point, m_view, getSize());
}

Image RenderTarget::captureFramebuffer(unsigned int handle) const
{
    const glm::ivec2 size = getSize();
    // Negative sizes count as zero, which gives an empty image without touching GL.
    const std::size_t width = size.x > 0 ? static_cast<std::size_t>(size.x) : 0;
    const std::size_t height = size.y > 0 ? static_cast<std::size_t>(size.y) : 0;
    std::vector<std::uint8_t> pixels(width * height * 4, 0);
    if (pixels.empty())
        return Image(glm::uvec2(width, height), nullptr);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // The target's framebuffer is bound only if it is not current, and the previous binding is
    // restored afterwards.
    const bool switched = static_cast<GLuint>(previous) != handle;
    if (switched)
        glBindFramebuffer(GL_FRAMEBUFFER, handle);
    // A row is 4 * width bytes, always a multiple of 4, so this alignment adds no padding between
    // rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // glReadPixels returns rows starting from the bottom, and they are passed to Image in that
    // order.
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (switched)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return Image(glm::uvec2(width, height), pixels.data());
}

} // namespace bkf
