#pragma once

#include <bkf/QZPackStream.h>

#include <vector>

namespace bkf {

/// A stream over a byte vector it owns. The position never leaves [0, length]; a read that would run past
/// the end copies nothing. Buffers longer than the largest int position are refused (std::length_error).
class QZPackBufferStream final : public QZPackStream
{
public:
    QZPackBufferStream() = default;
    explicit QZPackBufferStream(std::vector<char> buffer);
    QZPackBufferStream(const QZPackBufferStream&) = default;
    QZPackBufferStream& operator=(const QZPackBufferStream&) = default;
    ~QZPackBufferStream() = default;

    void setBuffer(const std::vector<char>& buffer);

    /// Copies `size` bytes and advances, or copies nothing when fewer remain.
    void read(char* buffer, std::size_t size) override;
    /// Moves to `position`; a position outside [0, length] is refused and the position stays.
    void seek(int position) override;
    int tell() override { return m_position; }
    int getLength() const override { return static_cast<int>(m_buffer.size()); }
    bool eof() const override { return m_position == getLength(); }
    /// The byte at the position as 0 to 255, or -1 at the end.
    int peek() const override;
    /// Consumes up to `count` bytes, stopping after a byte equal to `delimiter` or at the end.
    void ignore(long count, int delimiter);

private:
    std::vector<char> m_buffer;
    int m_position{0};
};

} // namespace bkf
