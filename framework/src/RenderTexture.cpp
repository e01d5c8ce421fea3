/*
 * Renders off screen into an RGBA texture, which is attached as colour attachment 0 of a
 * framebuffer object. activate binds that framebuffer, display only flushes, and the reported size
 * is the texture's.
 */
#include <bkf/RenderTexture.h>

#include <GL/glew.h>

namespace bkf {

RenderTexture::RenderTexture(const glm::ivec2& size)
    : RenderTarget(size), m_texture(Texture::Format::Rgba, size, nullptr)
{
    Texture::bind(nullptr);
    glGenFramebuffers(1, &m_framebuffer);
    // Bound only while the texture is attached, then unbound, so construction leaves framebuffer 0
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.getHandle(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTexture::~RenderTexture()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
}

void RenderTexture::activate()
{
    if (m_framebuffer != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

glm::ivec2 RenderTexture::getSize() const
{
    return m_texture.getSize();
}

void RenderTexture::display()
{
    glFlush();
}

} // namespace bkf
