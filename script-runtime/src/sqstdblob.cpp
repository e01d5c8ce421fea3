// The blob class (a growable in-memory byte buffer derived from the stream class) and the bit-level
// number conversions of the blob library.
#include <squirrel.h>
#include <sqstdblob.h>
#include <sqstdio.h>

#include "sqstdblobimpl.h"
#include "sqstdstream.h"

#include <cstring>
#include <new>

namespace {

// The tag is passed to sq_getinstanceup, so instances of other classes are rejected and not read
// as a blob.
SQUserPointer blobTag() { return reinterpret_cast<SQUserPointer>(SQSTD_BLOB_TYPE_TAG); }

// The blob of the instance at `idx`, or nullptr when there is none; raises no error.
SQBlob* blobAt(HSQUIRRELVM v, SQInteger idx)
{
    SQBlob* blob = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, idx, reinterpret_cast<SQUserPointer*>(&blob), blobTag())))
        return nullptr;
    return blob;
}

// The blob of the instance at index 1, or nullptr with the error raised.
SQBlob* getBlob(HSQUIRRELVM v) { return getValidInstance<SQBlob>(v, blobTag(), "the blob is invalid"); }

// Declares `self` in the calling function. On failure it returns SQ_ERROR with the error already
// raised by getBlob.
#define SETUP_BLOB(v)                \
    SQBlob* self = getBlob(v);       \
    if (!self) return SQ_ERROR

SQInteger _blob_resize(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    // A negative size is rejected here before Resize sees it.
    if (size < 0) return sq_throwerror(v, "negative size");
    if (!self->Resize(size)) return sq_throwerror(v, "resize failed");
    return 0;
}

uint32_t swapDword(uint32_t n)
{
    // Reverses the four bytes, e.g. 0x11223344 becomes 0x44332211.
    return ((n & 0xFF) << 24) | ((n & 0xFF00) << 8) | ((n >> 8) & 0xFF00) | ((n >> 24) & 0xFF);
}

uint16_t swapWord(uint16_t n) { return static_cast<uint16_t>(((n & 0xFF) << 8) | ((n >> 8) & 0xFF)); }

// Swaps the byte order of every whole Word of the blob in place; the bytes after the last whole
// Word stay as they are.
template <typename Word, Word (*Swap)(Word)>
SQInteger swapEach(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    constexpr SQInteger size = sizeof(Word);
    const SQInteger num = self->Len() / size;
    unsigned char* buf = static_cast<unsigned char*>(self->GetBuf());
    for (SQInteger i = 0; i < num; i++) {
        Word w;
        // memcpy is used because buf + i * size may not be aligned for Word, so no direct Word
        // access is made.
        std::memcpy(&w, buf + i * size, size);
        w = Swap(w);
        std::memcpy(buf + i * size, &w, size);
    }
    return 0;
}

SQInteger _blob_swap4(HSQUIRRELVM v) { return swapEach<uint32_t, swapDword>(v); }
SQInteger _blob_swap2(HSQUIRRELVM v) { return swapEach<uint16_t, swapWord>(v); }

SQInteger _blob__set(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    SQInteger idx = 0, val = 0;
    sq_getinteger(v, 2, &idx);
    sq_getinteger(v, 3, &val);
    if (idx < 0 || idx >= self->Len()) return sq_throwerror(v, "index out of range");
    // Only the low 8 bits are stored, e.g. 300 is stored as 44. Argument 3 is pushed back as the
    // result of the assignment.
    static_cast<unsigned char*>(self->GetBuf())[idx] = static_cast<unsigned char>(val);
    sq_push(v, 3);
    return 1;
}

SQInteger _blob__get(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    // Any numeric key passes on to be read as an integer index.
    if ((sq_gettype(v, 2) & SQOBJECT_NUMERIC) == 0) {
        // the signal of _get that the key does not exist
        sq_pushnull(v);
        return sq_throwobject(v);
    }
    SQInteger idx = 0;
    sq_getinteger(v, 2, &idx);
    if (idx < 0 || idx >= self->Len()) return sq_throwerror(v, "index out of range");
    // The byte is read as unsigned, so the result is 0..255.
    sq_pushinteger(v, static_cast<unsigned char*>(self->GetBuf())[idx]);
    return 1;
}

SQInteger _blob__nexti(HSQUIRRELVM v)
{
    SETUP_BLOB(v);
    // Iteration protocol: a null key starts at index 0, and each later call returns the next index
    // or null at the end. For Len 3 the keys go null→0, 0→1, 1→2, 2→null.
    if (sq_gettype(v, 2) == OT_NULL) {
        sq_pushinteger(v, 0);
        return 1;
    }
    SQInteger idx = 0;
    if (SQ_SUCCEEDED(sq_getinteger(v, 2, &idx))) {
        if (idx + 1 < self->Len()) sq_pushinteger(v, idx + 1);
        else sq_pushnull(v);
        return 1;
    }
    return sq_throwerror(v, "internal error (_nexti) wrong argument type");
}

SQInteger _blob__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "blob", -1);
    return 1;
}

// Constructs the blob in place in memory from sq_malloc.
SQBlob* newBlob(SQInteger size) { return new (sq_malloc(sizeof(SQBlob))) SQBlob(size); }

SQInteger _blob_constructor(HSQUIRRELVM v)
{
    SQInteger size = 0;
    // The size argument is optional; without it the blob starts empty.
    if (sq_gettop(v) >= 2) sq_getinteger(v, 2, &size);
    if (size < 0) return sq_throwerror(v, "cannot create blob with negative size");
    return adoptInstanceData(v, newBlob(size), blobTag(), "cannot create blob");
}

SQInteger _blob__cloned(HSQUIRRELVM v)
{
    // The source is argument 2. The instance at index 1 receives a new blob of the same length
    // holding a copy of its bytes; an empty source skips the copy.
    SQBlob* other = blobAt(v, 2);
    if (!other) return sq_throwerror(v, "cannot clone blob");
    SQBlob* thisone = newBlob(other->Len());
    if (other->Len() > 0) std::memcpy(thisone->GetBuf(), other->GetBuf(), static_cast<size_t>(thisone->Len()));
    return adoptInstanceData(v, thisone, blobTag(), "cannot clone blob");
}

// Each entry gives the name, the function, the parameter-count check and the typemask (x instance,
// n number, . any). The null entry ends the list.
const SQRegFunction _blob_methods[] = {
    {"constructor", _blob_constructor, -1, "xn"},
    {"resize", _blob_resize, 2, "xn"},
    {"swap2", _blob_swap2, 1, "x"},
    {"swap4", _blob_swap4, 1, "x"},
    {"_set", _blob__set, 3, "xnn"},
    {"_get", _blob__get, 2, "x."},
    {"_typeof", _blob__typeof, 1, "x"},
    {"_nexti", _blob__nexti, 2, "x"},
    {"_cloned", _blob__cloned, 2, "xx"},
    {nullptr, nullptr, 0, nullptr},
};

SQInteger _g_blob_casti2f(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    // The low 32 bits of the integer are reinterpreted as float bits, e.g. 0x3F800000 gives 1.0.
    const uint32_t bits = static_cast<uint32_t>(i);
    float f;
    std::memcpy(&f, &bits, 4);
    sq_pushfloat(v, f);
    return 1;
}

SQInteger _g_blob_castf2i(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    sq_pushinteger(v, static_cast<SQInteger>(bits)); // the float's 32 bits as a non-negative integer
    return 1;
}

SQInteger _g_blob_swap2(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    // Only the low 16 bits are swapped and the higher bits are dropped, e.g. 0x12345 gives 0x4523.
    sq_pushinteger(v, swapWord(static_cast<uint16_t>(i)));
    return 1;
}

SQInteger _g_blob_swap4(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 2, &i);
    // Only the low 32 bits are swapped; the result goes through uint32_t, so it is never negative.
    sq_pushinteger(v, static_cast<SQInteger>(swapDword(static_cast<uint32_t>(i))));
    return 1;
}

SQInteger _g_blob_swapfloat(HSQUIRRELVM v)
{
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits = swapDword(bits);
    std::memcpy(&f, &bits, 4);
    sq_pushfloat(v, f);
    return 1;
}

const SQRegFunction bloblib_funcs[] = {
    {"casti2f", _g_blob_casti2f, 2, ".n"},
    {"castf2i", _g_blob_castf2i, 2, ".n"},
    {"swap2", _g_blob_swap2, 2, ".n"},
    {"swap4", _g_blob_swap4, 2, ".n"},
    {"swapfloat", _g_blob_swapfloat, 2, ".n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

extern "C" {

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr)
{
    // Unlike getBlob, this raises no script error; a value that is not a blob just yields
    // SQ_ERROR. The size query below returns -1 in the same case.
    SQBlob* blob = blobAt(v, idx);
    if (!blob) return SQ_ERROR;
    *ptr = blob->GetBuf();
    return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx)
{
    SQBlob* blob = blobAt(v, idx);
    if (!blob) return -1;
    return blob->Len();
}

SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_blob", -1);
    // Looks up the blob class in the registry under "std_blob" and calls it. On any failure, the
    // stack is restored to its height at entry and nullptr is returned.
    if (SQ_SUCCEEDED(sq_get(v, -2))) {
        sq_remove(v, -2); // the registry
        // Stack slot 1 is passed as the `this` of the constructor call, followed by the size.
        sq_push(v, 1);
        sq_pushinteger(v, size);
        // With retval true, the new instance is pushed above the class, which sq_call leaves in
        // place; that is why the class is removed at -2 and the instance stays on the stack for
        // the caller.
        if (SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQFalse))) {
            if (SQBlob* blob = blobAt(v, -1)) {
                sq_remove(v, -2); // the class
                return blob->GetBuf();
            }
        }
    }
    sq_settop(v, top);
    return nullptr;
}

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v)
{
    // Registers the blob class with its methods under the registry key that sqstd_createblob looks
    // up, together with the global conversion functions.
    return declare_stream(v, "blob", blobTag(), "std_blob", _blob_methods, bloblib_funcs);
}

} // extern "C"
