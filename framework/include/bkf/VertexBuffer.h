#pragma once

#include <cstddef>
#include <cstdint>

namespace bkf {

/// A vertex buffer and an index buffer, generated together and released together.
class VertexBuffer
{
public:
    enum class Type : std::uint32_t
    {
        Array,
        ElementArray,
    };

    VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    ~VertexBuffer();

    /// Replaces the content of one buffer by `size` bytes of `data`; leaves that target unbound.
    void buffer(Type type, std::size_t size, const void* data);

    /// Binds the vertex buffer as GL_ARRAY_BUFFER and the index buffer as GL_ELEMENT_ARRAY_BUFFER;
    /// null unbinds both targets.
    static void bind(const VertexBuffer* buffer);

private:
    unsigned int m_buffers[2]{0, 0};
};

} // namespace bkf
