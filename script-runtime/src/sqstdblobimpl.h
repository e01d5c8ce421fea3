// The in-memory byte buffer behind the blob class.
#ifndef SQSTDBLOBIMPL_H
#define SQSTDBLOBIMPL_H

#include <squirrel.h>
#include <sqstdio.h>

#include <cstring>

// A byte stream kept in memory: _size bytes of data inside _allocated bytes of storage, read and
// written at the cursor _ptr, which stays within 0.._size. Writing past the end lengthens the
// data, and reading stops at its end.
struct SQBlob : public SQStream {
    explicit SQBlob(SQInteger size)
    {
        _size = size;
        _allocated = size;
        _buf = static_cast<unsigned char*>(sq_malloc(static_cast<SQUnsignedInteger>(size)));
        // The data starts zero-filled and as long as the requested size, so a new blob of 8 bytes
        // reads back eight zeros.
        if (size > 0) std::memset(_buf, 0, static_cast<size_t>(size));
        _ptr = 0;
        _owns = true;
    }
    ~SQBlob() override { sq_free(_buf, static_cast<SQUnsignedInteger>(_allocated)); }

    SQInteger Write(void* buffer, SQInteger size) override
    {
        if (size <= 0) return 0;
        const unsigned char* src = static_cast<const unsigned char*>(buffer);
        // the source may lie in this very buffer, which growing moves
        const bool inside = _buf && src >= _buf && src < _buf + _allocated;
        // GrowBufOf may move _buf, so the source is kept as an offset and rebuilt afterwards;
        // memmove lets it overlap the destination.
        const SQInteger offset = inside ? src - _buf : 0;
        // Example: _size 10, _ptr 8 and a 5-byte write need 3 more bytes, so GrowBufOf(3) makes
        // _size 13.
        if (_ptr + size > _size) {
            if (!GrowBufOf(_ptr + size - _size)) {
                size = _allocated - _ptr; // a buffer we cannot grow takes what fits
                if (size <= 0) return 0;
                if (_ptr + size > _size) _size = _ptr + size;
            }
        }
        if (inside) src = _buf + offset;
        std::memmove(&_buf[_ptr], src, static_cast<size_t>(size));
        _ptr += size;
        return size;
    }
    SQInteger Read(void* buffer, SQInteger size) override
    {
        if (size <= 0) return 0;
        SQInteger n = size;
        // Reads are cut short at the end of the data: with _size 10 and _ptr 7, asking for 5
        // copies 3, and at the end nothing is copied and 0 is returned.
        if (_ptr + size > _size) {
            if (_size - _ptr > 0) n = _size - _ptr;
            else return 0;
        }
        std::memcpy(buffer, &_buf[_ptr], static_cast<size_t>(n));
        _ptr += n;
        return n;
    }
    // Reallocates to exactly n bytes (zero-filled beyond the old content); never lengthens the data.
    bool Resize(SQInteger n)
    {
        if (!_owns || n < 0) return false;
        if (n != _allocated) {
            unsigned char* newbuf = static_cast<unsigned char*>(sq_malloc(static_cast<SQUnsignedInteger>(n)));
            if (n > 0) std::memset(newbuf, 0, static_cast<size_t>(n));
            // Only data that fits the new storage is kept; the length and cursor are clipped to
            // it.
            const SQInteger keep = _size > n ? n : _size;
            if (keep > 0) std::memcpy(newbuf, _buf, static_cast<size_t>(keep));
            sq_free(_buf, static_cast<SQUnsignedInteger>(_allocated));
            _buf = newbuf;
            _allocated = n;
            if (_size > _allocated) _size = _allocated;
            if (_ptr > _allocated) _ptr = _allocated;
        }
        return true;
    }
    // Lengthens the data by n bytes, resizing only when storage is too small: _size 10 with n 3
    // resizes to 20, while n 15 needs 25 and resizes to exactly 25.
    bool GrowBufOf(SQInteger n)
    {
        if (_size + n > _allocated) {
            const bool ok = (_size + n > _size * 2) ? Resize(_size + n) : Resize(_size * 2);
            if (!ok) return false;
        }
        _size = _size + n;
        return true;
    }
    // The cursor may land on _size but never beyond it; a rejected seek returns -1 and leaves the
    // cursor where it was.
    SQInteger Seek(SQInteger offset, SQInteger origin) override
    {
        switch (origin) {
        case SQ_SEEK_SET:
            if (offset > _size || offset < 0) return -1;
            _ptr = offset;
            break;
        case SQ_SEEK_CUR:
            if (offset > _size - _ptr || offset < -_ptr) return -1;
            _ptr += offset;
            break;
        case SQ_SEEK_END:
            if (offset > 0 || _size + offset < 0) return -1;
            _ptr = _size + offset;
            break;
        default:
            return -1;
        }
        return 0;
    }
    bool IsValid() override { return _size == 0 || _buf != nullptr; }
    bool EOS() override { return _ptr == _size; }
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return _ptr; }
    SQInteger Len() override { return _size; }
    SQUserPointer GetBuf() { return _buf; }

private:
    SQInteger _size;
    SQInteger _allocated;
    SQInteger _ptr;
    unsigned char* _buf;
    bool _owns;
};

#endif // SQSTDBLOBIMPL_H
