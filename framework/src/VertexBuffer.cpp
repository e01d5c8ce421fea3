/*
 * Owns a pair of GL buffer objects, index 0 for vertex data and index 1 for element indices,
 * created and deleted together. bind makes the pair current at once.
 */
#include <bkf/VertexBuffer.h>

#include <GL/glew.h>

namespace bkf {

VertexBuffer::VertexBuffer()
{
    glGenBuffers(2, m_buffers);
}

VertexBuffer::~VertexBuffer()
{
    glDeleteBuffers(2, m_buffers);
}

void VertexBuffer::buffer(Type type, std::size_t size, const void* data)
{
    const GLenum target = type == Type::Array ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    glBindBuffer(target, m_buffers[type == Type::Array ? 0 : 1]);
    // Reallocates storage at the new size, then writes into it. A size of 0 leaves an empty buffer
    // and skips the write. Unbinding afterwards keeps later buffer calls from landing here.
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
    if (size != 0)
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), data);
    glBindBuffer(target, 0);
}

void VertexBuffer::bind(const VertexBuffer* buffer)
{
    // A null buffer unbinds both targets.
    glBindBuffer(GL_ARRAY_BUFFER, buffer ? buffer->m_buffers[0] : 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->m_buffers[1] : 0);
}

} // namespace bkf
