#pragma once

#include <bkf/Rect.h>
#include <bkf/RenderStates.h>
#include <bkf/Shader.h>
#include <bkf/Texture.h>
#include <bkf/Vertex.h>
#include <bkf/View.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>

namespace bkf {

struct Color;
class Image;

/// Something GL draws into: the window's framebuffer or an off-screen framebuffer. Holds the current
/// view, the built-in shaders and a white texture used for untextured draws.
///
/// Every draw uploads its vertices into temporary buffers and draws them at once; nothing is batched.
/// The view's viewport is applied whenever this target becomes the one GL draws into.
class RenderTarget
{
public:
    /// The vertex stage of every program that draws through a render target, the built-in ones and
    /// those of its users: the row vector (a_position, 1) times "u_transform" gives gl_Position's x and
    /// y (z 0, w 1, point size 1); a_color and a_texCoords pass on unchanged as v_color and v_texCoords.
    static const char* const VertexShaderSource;

    /// Compiles the built-in shaders (throws std::runtime_error when the driver rejects them) and
    /// shows (0, 0)-(size) with the view.
    explicit RenderTarget(const glm::ivec2& size);
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    virtual ~RenderTarget();

    /// Makes this target the one that GL draws into.
    virtual void activate() = 0;
    /// The size in pixels.
    [[nodiscard]] virtual glm::ivec2 getSize() const = 0;
    /// The GL framebuffer name.
    [[nodiscard]] virtual unsigned int getHandle() const = 0;

    /// Fills the whole target with the colour.
    void clear(const Color& color);

    void draw(PrimitiveType type, const Vertex* vertices, std::size_t count, RenderStates states = {});
    void draw(PrimitiveType type, const Vertex* vertices, std::size_t count, const std::uint16_t* indices,
              std::size_t indexCount, RenderStates states = {});

    /// Activates this target when another framebuffer is bound, and applies its viewport when GL holds
    /// another target's one.
    void ensureActive();

    /// Later draws show the world through this view.
    void setView(const View& view);
    [[nodiscard]] const View& getView() const { return m_view; }

    /// The view's viewport in GL pixels of this target (origin bottom-left).
    [[nodiscard]] Rect<int> getCanonicalViewport(const View& view) const;
    /// The view's viewport in pixel rows from the top (origin top-left).
    [[nodiscard]] Rect<int> getViewport(const View& view) const;

    /// A pixel of the target (origin top-left) to world coordinates.
    [[nodiscard]] glm::vec2 mapPixelToCoords(const glm::ivec2& pixel, const View& view) const;
    [[nodiscard]] glm::vec2 mapPixelToCoords(const glm::ivec2& pixel) const;
    /// World coordinates to a pixel of the target (origin top-left).
    [[nodiscard]] glm::ivec2 mapCoordsToPixel(const glm::vec2& point, const View& view) const;
    [[nodiscard]] glm::ivec2 mapCoordsToPixel(const glm::vec2& point) const;

    /// The draw calls GL received from every render target of the process so far; the difference of
    /// two readings counts the calls in between.
    [[nodiscard]] static std::uint64_t getDrawCallCount();

    /// Reads the pixels of a framebuffer of this target's size, bottom row first.
    [[nodiscard]] Image captureFramebuffer(unsigned int handle) const;

    // The arithmetic behind the viewport and the mappings, for a target of the given size.
    [[nodiscard]] static Rect<int> computeCanonicalViewport(const View& view, const glm::ivec2& targetSize);
    [[nodiscard]] static Rect<int> computeViewport(const View& view, const glm::ivec2& targetSize);
    [[nodiscard]] static glm::vec2 mapPixelToCoords(const glm::ivec2& pixel, const View& view,
                                                    const glm::ivec2& targetSize);
    /// The centre of a pixel (origin top-left) in world coordinates: what a drawing covers a pixel by,
    /// so a hit test at this point answers exactly where the shape was drawn, at any target size.
    [[nodiscard]] static glm::vec2 mapPixelCentreToCoords(const glm::ivec2& pixel, const View& view,
                                                          const glm::ivec2& targetSize);
    [[nodiscard]] static glm::ivec2 mapCoordsToPixel(const glm::vec2& point, const View& view,
                                                     const glm::ivec2& targetSize);

protected:
    /// The shared body of both draws, run with the vertex (and index) buffers bound.
    void drawCore(PrimitiveType type, std::size_t vertexCount, const std::uint16_t* indices,
                  std::size_t indexCount, RenderStates states);

private:
    void applyViewport() const;
    [[nodiscard]] bool isBound() const;

    View m_view;
    Shader m_defaultShader;
    Shader m_alphaShader;
    Texture m_whiteTexture;
};

} // namespace bkf
