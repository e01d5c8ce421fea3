#pragma once

#include <istream>
#include <streambuf>

namespace bkf {

/// A standard input stream over a byte range, read in place. The bytes must outlive the stream, which
/// neither copies nor frees them. Seeks outside the range fail and leave the position where it was.
class MemoryStream : public std::istream
{
public:
    class membuf : public std::streambuf
    {
    public:
        membuf() = default;
        membuf(char* begin, char* end);

        void setBuffer(char* begin, char* end);

    protected:
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    };

    MemoryStream(char* first, char* last);

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

private:
    membuf m_buffer;
};

} // namespace bkf
