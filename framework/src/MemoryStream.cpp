/*
 * Presents a caller-owned char range as a read-only std::istream without copying it. membuf points
 * its get area at the range, and its seek overrides turn a seek from the start, current position
 * or end into a read position inside that range.
 */
#include <bkf/MemoryStream.h>

namespace bkf {

MemoryStream::membuf::membuf(char* begin, char* end)
{
    setBuffer(begin, end);
}

void MemoryStream::membuf::setBuffer(char* begin, char* end)
{
    setg(begin, begin, end);
}

MemoryStream::membuf::pos_type MemoryStream::membuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                             std::ios_base::openmode)
{
    const off_type length = egptr() - eback();
    off_type base = 0;
    // With length 10 and the position at 4, a seek from cur by 6 lands on 10 (the end, allowed),
    // while -6 would land on -2 and returns -1.
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = length;
    // The new position must stay within [0, length]; compare without overflowing.
    if (offset < -base || offset > length - base)
        return pos_type(off_type(-1));
    setg(eback(), eback() + (base + offset), egptr());
    return pos_type(base + offset);
}

MemoryStream::membuf::pos_type MemoryStream::membuf::seekpos(pos_type position, std::ios_base::openmode mode)
{
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

MemoryStream::MemoryStream(char* first, char* last) : std::istream(nullptr), m_buffer(first, last)
{
    // The base is built before m_buffer exists, so the buffer is attached here; rdbuf also clears
    // the badbit that the null buffer set.
    rdbuf(&m_buffer);
}

} // namespace bkf
