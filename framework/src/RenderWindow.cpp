/*
 * Targets the screen. With a window attached it defers to that window; otherwise it uses
 * framebuffer 0 and the size given at construction.
 */
#include <bkf/RenderWindow.h>

#include <bkf/Window.h>

#include <GL/glew.h>

namespace bkf {

RenderWindow::RenderWindow(const glm::ivec2& size) : RenderTarget(size), m_size(size) {}

void RenderWindow::activate()
{
    if (m_window)
        m_window->activate();
    else
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

glm::ivec2 RenderWindow::getSize() const
{
    return m_window ? m_window->getFramebufferSize() : m_size;
}

} // namespace bkf
