/*
 * Wraps a byte vector as a readable stream with an int cursor. The constructor and setBuffer
 * refuse buffers longer than the int maximum, so the cursor can reach every byte and the end.
 * read, peek and ignore never move past the end; seek ignores out-of-range targets.
 */
#include <bkf/QZPackBufferStream.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace bkf {

namespace {

void checkLength(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("QZPackBufferStream buffer too long");
}

} // namespace

QZPackBufferStream::QZPackBufferStream(std::vector<char> buffer) : m_buffer(std::move(buffer))
{
    checkLength(m_buffer.size());
}

void QZPackBufferStream::setBuffer(const std::vector<char>& buffer)
{
    checkLength(buffer.size());
    m_buffer = buffer;
    m_position = 0;
}

void QZPackBufferStream::read(char* buffer, std::size_t size)
{
    // read is all or nothing: with length 10, position 8 and size 3, it returns and leaves both
    // the cursor and the destination unchanged.
    const auto remaining = static_cast<std::size_t>(getLength() - m_position);
    if (size > remaining)
        return;
    // A zero-byte read skips memcpy, so an empty buffer's data pointer is never handed to it.
    if (size > 0)
        std::memcpy(buffer, m_buffer.data() + m_position, size);
    m_position += static_cast<int>(size);
}

void QZPackBufferStream::seek(int position)
{
    // The end position itself is accepted, so seeking to getLength() leaves nothing to read.
    if (position >= 0 && position <= getLength())
        m_position = position;
}

int QZPackBufferStream::peek() const
{
    if (m_position >= getLength())
        return -1;
    // Going through unsigned char yields 0 to 255, which keeps -1 free to mean the end.
    return static_cast<unsigned char>(m_buffer[static_cast<std::size_t>(m_position)]);
}

void QZPackBufferStream::ignore(long count, int delimiter)
{
    for (long i = 0; i < count && m_position < getLength(); ++i)
    {
        // The byte is compared as a signed char, so 0xFF matches a delimiter of -1 but not 255; a
        // matching byte is consumed before the loop stops.
        const auto byte = static_cast<signed char>(m_buffer[static_cast<std::size_t>(m_position++)]);
        if (byte == delimiter)
            break;
    }
}

} // namespace bkf
