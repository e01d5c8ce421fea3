#pragma once

#include <cstddef>

namespace bkf {

/// A readable, seekable byte stream with an explicit position.
class QZPackStream
{
public:
    virtual void read(char* buffer, std::size_t size) = 0;
    virtual void seek(int position) = 0;
    virtual int tell() = 0;
    virtual int getLength() const = 0;
    virtual bool eof() const = 0;
    virtual int peek() const = 0;

protected:
    // Streams are destroyed through their own type.
    QZPackStream() = default;
    QZPackStream(const QZPackStream&) = default;
    QZPackStream& operator=(const QZPackStream&) = default;
    ~QZPackStream() = default;
};

} // namespace bkf
