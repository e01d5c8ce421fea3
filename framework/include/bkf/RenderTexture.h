#pragma once

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

namespace bkf {

/// An off-screen framebuffer with an RGBA colour texture of the target's size.
class RenderTexture : public RenderTarget
{
public:
    explicit RenderTexture(const glm::ivec2& size);
    ~RenderTexture() override;

    /// Binds the framebuffer.
    void activate() override;
    [[nodiscard]] glm::ivec2 getSize() const override;
    [[nodiscard]] unsigned int getHandle() const override { return m_framebuffer; }

    /// Finishes the drawing into the texture.
    void display();

    /// The colour texture; its rows are stored bottom row first.
    [[nodiscard]] const Texture& getTexture() const { return m_texture; }

private:
    unsigned int m_framebuffer{0};
    Texture m_texture;
};

} // namespace bkf
