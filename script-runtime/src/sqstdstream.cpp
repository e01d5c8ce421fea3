// The abstract stream class of the script library: reading and writing numbers and blobs, seeking.
#include <squirrel.h>
#include <sqstdblob.h>
#include <sqstdio.h>

#include "sqstdregister.h"
#include "sqstdstream.h"

#include <cstring>

namespace {

// The stream object of the instance at index 1, or nullptr with the error raised.
SQStream* getStream(HSQUIRRELVM v)
{
    // The integer tag is turned into the pointer-sized form that sq_getinstanceup compares with
    // the class's type tag.
    const auto tag = reinterpret_cast<SQUserPointer>(static_cast<SQUnsignedInteger>(SQSTD_STREAM_TYPE_TAG));
    return getValidInstance<SQStream>(v, tag, "the stream is invalid");
}

// Each stream method starts with this. It declares self and, when getStream has already raised the
// error, returns SQ_ERROR from the calling method.
#define SETUP_STREAM(v)                  \
    SQStream* self = getStream(v);       \
    if (!self) return SQ_ERROR

SQInteger _stream_readblob(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger size = 0;
    sq_getinteger(v, 2, &size);
    if (size < 0) return sq_throwerror(v, "negative size");
    // A request larger than the whole stream is cut to Len(). For example, asking for 100 bytes of
    // a 40-byte stream reads at most 40.
    if (size > self->Len()) size = self->Len();
    // The bytes go to the VM's scratch pad first, because the blob can only be sized once Read
    // reports how many bytes it actually got.
    SQUserPointer data = sq_getscratchpad(v, size);
    const SQInteger res = self->Read(data, size);
    // A read of zero or fewer bytes, as at the end of the stream, raises an error instead of
    // returning an empty blob.
    if (res <= 0) return sq_throwerror(v, "no data left to read");
    // The new blob is pushed on the stack and becomes the method's single return value.
    SQUserPointer blobp = sqstd_createblob(v, res);
    if (!blobp) return sq_throwerror(v, "cannot create blob");
    data = sq_getscratchpad(v, res); // the call of the blob class may have moved the pad
    std::memcpy(blobp, data, static_cast<size_t>(res));
    return 1;
}

template <typename T>
bool readValue(SQStream* self, T& out)
{
    // This is true only when every byte of T arrived. On a short read the caller pushes nothing
    // and reports an error.
    return self->Read(&out, sizeof(T)) == static_cast<SQInteger>(sizeof(T));
}

SQInteger _stream_readn(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger format = 0;
    sq_getinteger(v, 2, &format);
    bool ok = false;
    // The format is a character code given as an integer. For example, 'w' reads 2 bytes as
    // unsigned, 'c' reads 1 signed byte, 'l' reads a full SQInteger, and 'd' reads a double that
    // is then narrowed to SQFloat.
    switch (format) {
    case 'l': { SQInteger i; if ((ok = readValue(self, i))) sq_pushinteger(v, i); break; }
    case 'i': { int32_t i; if ((ok = readValue(self, i))) sq_pushinteger(v, i); break; }
    case 's': { int16_t s; if ((ok = readValue(self, s))) sq_pushinteger(v, s); break; }
    case 'w': { uint16_t w; if ((ok = readValue(self, w))) sq_pushinteger(v, w); break; }
    case 'c': { int8_t c; if ((ok = readValue(self, c))) sq_pushinteger(v, c); break; }
    case 'b': { uint8_t c; if ((ok = readValue(self, c))) sq_pushinteger(v, c); break; }
    case 'f': { float f; if ((ok = readValue(self, f))) sq_pushfloat(v, f); break; }
    case 'd': { double d; if ((ok = readValue(self, d))) sq_pushfloat(v, static_cast<SQFloat>(d)); break; }
    default: return sq_throwerror(v, "invalid format");
    }
    // An unknown format has already returned above, so this error only means a short read.
    if (!ok) return sq_throwerror(v, "io error");
    return 1;
}

SQInteger _stream_writeblob(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQUserPointer data = nullptr;
    if (SQ_FAILED(sqstd_getblob(v, 2, &data))) return sq_throwerror(v, "invalid parameter");
    const SQInteger size = sqstd_getblobsize(v, 2);
    // A partial write counts as a failure. On success the number of bytes written is returned.
    if (self->Write(data, size) != size) return sq_throwerror(v, "io error");
    sq_pushinteger(v, size);
    return 1;
}

template <typename T>
void writeValue(SQStream* self, T value)
{
    self->Write(&value, sizeof(T));
}

SQInteger _stream_writen(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger format = 0, ti = 0;
    SQFloat tf = 0;
    // The format is parameter 3 and the value is parameter 2. The narrowing casts below keep the
    // low bits: writing 300 with 'b' stores 44.
    sq_getinteger(v, 3, &format);
    switch (format) {
    case 'l': sq_getinteger(v, 2, &ti); writeValue<SQInteger>(self, ti); break;
    case 'i': sq_getinteger(v, 2, &ti); writeValue<int32_t>(self, static_cast<int32_t>(ti)); break;
    case 's': sq_getinteger(v, 2, &ti); writeValue<int16_t>(self, static_cast<int16_t>(ti)); break;
    case 'w': sq_getinteger(v, 2, &ti); writeValue<uint16_t>(self, static_cast<uint16_t>(ti)); break;
    case 'c': sq_getinteger(v, 2, &ti); writeValue<int8_t>(self, static_cast<int8_t>(ti)); break;
    case 'b': sq_getinteger(v, 2, &ti); writeValue<uint8_t>(self, static_cast<uint8_t>(ti)); break;
    case 'f': sq_getfloat(v, 2, &tf); writeValue<float>(self, tf); break;
    case 'd': sq_getfloat(v, 2, &tf); writeValue<double>(self, tf); break;
    default: return sq_throwerror(v, "invalid format");
    }
    // writen returns no value to the script.
    return 0;
}

SQInteger _stream_seek(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    SQInteger offset = 0, origin = SQ_SEEK_SET;
    sq_getinteger(v, 2, &offset);
    // Without a third argument the offset counts from the beginning. 'b', 'c' and 'e' select
    // begin, current and end, and Seek's result is pushed unchanged.
    if (sq_gettop(v) > 2) {
        SQInteger t = 0;
        sq_getinteger(v, 3, &t);
        switch (t) {
        case 'b': origin = SQ_SEEK_SET; break;
        case 'c': origin = SQ_SEEK_CUR; break;
        case 'e': origin = SQ_SEEK_END; break;
        default: return sq_throwerror(v, "invalid origin");
        }
    }
    sq_pushinteger(v, self->Seek(offset, origin));
    return 1;
}

SQInteger _stream_tell(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->Tell());
    return 1;
}

SQInteger _stream_len(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    sq_pushinteger(v, self->Len());
    return 1;
}

SQInteger _stream_flush(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    // A zero result from Flush yields 1, and any other result yields null.
    if (!self->Flush()) sq_pushinteger(v, 1);
    else sq_pushnull(v);
    return 1;
}

SQInteger _stream_eos(HSQUIRRELVM v)
{
    SETUP_STREAM(v);
    // This yields 1 at the end of the stream, otherwise null.
    if (self->EOS()) sq_pushinteger(v, 1);
    else sq_pushnull(v);
    return 1;
}

// Cloning is refused for every stream instance.
SQInteger _stream__cloned(HSQUIRRELVM v) { return sq_throwerror(v, "this object cannot be cloned"); }

// A negative count gives the minimum number of parameters. In the type masks, 'x' is an instance,
// 'n' a number and 's' a string.
const SQRegFunction _stream_methods[] = {
    {"readblob", _stream_readblob, 2, "xn"},
    {"readn", _stream_readn, 2, "xn"},
    {"writeblob", _stream_writeblob, -2, "xx"},
    {"writen", _stream_writen, 3, "xnn"},
    {"seek", _stream_seek, -2, "xnn"},
    {"tell", _stream_tell, 1, "x"},
    {"len", _stream_len, 1, "x"},
    {"eos", _stream_eos, 1, "x"},
    {"flush", _stream_flush, 1, "x"},
    {"_cloned", _stream__cloned, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Creates the stream base class once per runtime: in the registry as "std_stream" and in the root
// table as "stream".
void initStreamClass(HSQUIRRELVM v)
{
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_stream", -1);
    // The class is built only on the first call. After a failed lookup only the registry remains
    // on the stack, so the key is pushed again for the new slot.
    if (SQ_FAILED(sq_get(v, -2))) {
        sq_pushstring(v, "std_stream", -1);
        sq_newclass(v, SQFalse);
        sq_settypetag(v, -1, reinterpret_cast<SQUserPointer>(static_cast<SQUnsignedInteger>(SQSTD_STREAM_TYPE_TAG)));
        registerNativeFunctions(v, _stream_methods);
        // This stores the class in the registry under "std_stream", leaving the registry on top.
        sq_newslot(v, -3, SQFalse);
        sq_pushroottable(v);
        sq_pushstring(v, "stream", -1);
        sq_pushstring(v, "std_stream", -1);
        // The stack holds registry, root, "stream", "std_stream", so -4 is the registry and the
        // same class object is stored in the root table.
        sq_get(v, -4);
        sq_newslot(v, -3, SQFalse);
        // This pops the root table. The final pop below removes the registry on both paths.
        sq_pop(v, 1);
    } else {
        // This pops the class that the lookup found.
        sq_pop(v, 1);
    }
    sq_pop(v, 1);
}

} // namespace

SQRESULT declare_stream(HSQUIRRELVM v, const SQChar* name, SQUserPointer typetag, const SQChar* regName,
                        const SQRegFunction* methods, const SQRegFunction* globals)
{
    // The derived class and the global functions go into this table, so it must be on top of the
    // stack.
    if (sq_gettype(v, -1) != OT_TABLE) return sq_throwerror(v, "table expected");
    const SQInteger top = sq_gettop(v);
    initStreamClass(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, regName, -1);
    sq_pushstring(v, "std_stream", -1);
    // The stack holds table, registry, regName, "std_stream", so the lookup reads the base class
    // from the registry.
    if (SQ_SUCCEEDED(sq_get(v, -3))) {
        // With SQTrue the new class derives from the base class on top of the stack.
        sq_newclass(v, SQTrue);
        sq_settypetag(v, -1, typetag);
        registerNativeFunctions(v, methods);
        // This stores the derived class in the registry under regName. The pop then leaves the
        // target table on top for the globals.
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        registerNativeFunctions(v, globals);
        sq_pushstring(v, name, -1);
        sq_pushregistrytable(v);
        sq_pushstring(v, regName, -1);
        sq_get(v, -2);
        // The registry copy is removed so that -3 is the target table and the class is stored
        // there under name.
        sq_remove(v, -2);
        sq_newslot(v, -3, SQFalse);
        // Both paths restore the stack to its height on entry.
        sq_settop(v, top);
        return SQ_OK;
    }
    sq_settop(v, top);
    return SQ_ERROR;
}
