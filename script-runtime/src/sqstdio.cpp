// Files: the file class over the C library's FILE, the script file loader (byte-order marks and
// compiled closure streams) and the io library's global functions.
#include <squirrel.h>
#include <sqstdio.h>

#include "sqstdstream.h"

#include <cstdio>
#include <new>

extern "C" {

// Thin wrappers over C stdio, with a FILE pointer passed around as the opaque SQFILE.
SQFILE sqstd_fopen(const SQChar* filename, const SQChar* mode) { return std::fopen(filename, mode); }

SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return static_cast<SQInteger>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count),
                                             static_cast<FILE*>(file)));
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file)
{
    return static_cast<SQInteger>(std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count),
                                              static_cast<FILE*>(file)));
}

// Maps the library's seek origins to the C ones; any other origin returns -1 without touching the
// file, otherwise fseek's 0 or nonzero result comes back.
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin)
{
    int realorigin;
    switch (origin) {
    case SQ_SEEK_CUR: realorigin = SEEK_CUR; break;
    case SQ_SEEK_END: realorigin = SEEK_END; break;
    case SQ_SEEK_SET: realorigin = SEEK_SET; break;
    default: return -1;
    }
    return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), realorigin);
}

SQInteger sqstd_ftell(SQFILE file) { return std::ftell(static_cast<FILE*>(file)); }
SQInteger sqstd_fflush(SQFILE file) { return std::fflush(static_cast<FILE*>(file)); }
SQInteger sqstd_fclose(SQFILE file) { return std::fclose(static_cast<FILE*>(file)); }
SQInteger sqstd_feof(SQFILE file) { return std::feof(static_cast<FILE*>(file)); }

} // extern "C"

namespace {

// A stream over a FILE handle. _owns decides whether Close and the destructor close the handle;
// the standard streams are wrapped without it, so closing their script objects leaves them open.
struct SQFile : public SQStream {
    SQFile(SQFILE file, bool owns) : _handle(file), _owns(owns) {}
    ~SQFile() override { Close(); }
    void Close()
    {
        // Clearing the handle and the ownership makes a second Close, or the destructor after it,
        // do nothing.
        if (_handle && _owns) {
            sqstd_fclose(_handle);
            _handle = nullptr;
            _owns = false;
        }
    }
    // Items of one byte make fread and fwrite return byte counts.
    SQInteger Read(void* buffer, SQInteger size) override { return sqstd_fread(buffer, 1, size, _handle); }
    SQInteger Write(void* buffer, SQInteger size) override { return sqstd_fwrite(buffer, 1, size, _handle); }
    SQInteger Flush() override { return sqstd_fflush(_handle); }
    SQInteger Tell() override { return sqstd_ftell(_handle); }
    // Measures the length by seeking to the end and back, so the position is unchanged afterwards;
    // EOS pays for two seeks on each call.
    SQInteger Len() override
    {
        const SQInteger prevpos = Tell();
        Seek(0, SQ_SEEK_END);
        const SQInteger size = Tell();
        Seek(prevpos, SQ_SEEK_SET);
        return size;
    }
    SQInteger Seek(SQInteger offset, SQInteger origin) override { return sqstd_fseek(_handle, offset, origin); }
    bool IsValid() override { return _handle != nullptr; }
    bool EOS() override { return Tell() == Len(); }
    SQFILE GetHandle() { return _handle; }

private:
    SQFILE _handle;
    bool _owns;
};

SQUserPointer fileTag() { return reinterpret_cast<SQUserPointer>(SQSTD_FILE_TYPE_TAG); }

SQInteger _file__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "file", -1);
    return 1;
}

// Two forms: a file name and a mode open a new file that the object owns; a user pointer wraps an
// existing handle, owned unless the third argument is null, which is how sqstd_createfile passes
// its flag as 1 or null.
SQInteger _file_constructor(HSQUIRRELVM v)
{
    SQFILE newf = nullptr;
    bool owns = true;
    if (sq_gettype(v, 2) == OT_STRING && sq_gettype(v, 3) == OT_STRING) {
        const SQChar *filename = nullptr, *mode = nullptr;
        sq_getstring(v, 2, &filename);
        sq_getstring(v, 3, &mode);
        newf = sqstd_fopen(filename, mode);
        if (!newf) return sq_throwerror(v, "cannot open file");
    } else if (sq_gettype(v, 2) == OT_USERPOINTER) {
        owns = sq_gettype(v, 3) != OT_NULL;
        sq_getuserpointer(v, 2, &newf);
    } else {
        return sq_throwerror(v, "wrong parameter");
    }
    // The object is built in sq_malloc memory by placement new and handed, with the file tag, to
    // adoptInstanceData.
    return adoptInstanceData(v, new (sq_malloc(sizeof(SQFile))) SQFile(newf, owns), fileTag(),
                             "cannot create file");
}

SQInteger _file_close(HSQUIRRELVM v)
{
    SQFile* self = nullptr;
    // The tag check turns close on any other kind of instance into a no-op.
    if (SQ_SUCCEEDED(sq_getinstanceup(v, 1, reinterpret_cast<SQUserPointer*>(&self), fileTag())) && self)
        self->Close();
    return 0;
}

const SQRegFunction _file_methods[] = {
    {"constructor", _file_constructor, 3, "x"},
    {"_typeof", _file__typeof, 1, "x"},
    {"close", _file_close, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

// ---- source readers ------------------------------------------------------------------------------

constexpr SQInteger kIoBufferSize = 2048;

// Refill buffer for the source lexer: buffer[ptr..size) holds the bytes not yet fed, and a new
// buffer has size 0 so the first call fills it.
struct IOBuffer {
    unsigned char buffer[kIoBufferSize];
    SQInteger size;
    SQInteger ptr;
    SQFILE file;
};

// The next byte, or -1 at the end of the file.
SQInteger nextByte(IOBuffer* io)
{
    if (io->ptr >= io->size) {
        io->size = sqstd_fread(io->buffer, 1, kIoBufferSize, io->file);
        io->ptr = 0;
        // A read that returns nothing reports end of file; size goes back to 0, so a later call
        // tries the file again.
        if (io->size <= 0) {
            io->size = 0;
            return -1;
        }
    }
    return io->buffer[io->ptr++];
}

SQInteger _io_file_lexfeed_PLAIN(SQUserPointer iobuf)
{
    const SQInteger c = nextByte(static_cast<IOBuffer*>(iobuf));
    // A zero byte in the file returns 0, just as the end of the file does.
    return c < 0 ? 0 : c;
}

// One UTF-16 code unit from two bytes; an odd trailing byte is dropped.
template <bool BigEndian>
SQInteger lexfeedUtf16(SQUserPointer iobuf)
{
    IOBuffer* io = static_cast<IOBuffer*>(iobuf);
    const SQInteger first = nextByte(io);
    if (first < 0) return 0;
    const SQInteger second = nextByte(io);
    if (second < 0) return 0;
    // Example: bytes 41 00 give 0x0041 little-endian and 0x4100 big-endian.
    return BigEndian ? ((first << 8) | second) : ((second << 8) | first);
}

SQInteger file_read(SQUserPointer file, SQUserPointer buf, SQInteger size)
{
    const SQInteger ret = sqstd_fread(buf, 1, size, static_cast<SQFILE>(file));
    // Reading no bytes becomes -1, so the closure reader sees end of file and errors alike as
    // failure.
    return ret != 0 ? ret : -1;
}

SQInteger file_write(SQUserPointer file, SQUserPointer p, SQInteger size)
{
    return sqstd_fwrite(p, 1, size, static_cast<SQFILE>(file));
}

SQInteger _g_io_loadfile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    SQBool printerror = SQFalse;
    sq_getstring(v, 2, &filename);
    if (sq_gettop(v) >= 3) sq_getbool(v, 3, &printerror);
    // On success the compiled closure is on top, and returning 1 makes it the result; otherwise
    // the error set by sqstd_loadfile stands.
    if (SQ_SUCCEEDED(sqstd_loadfile(v, filename, printerror))) return 1;
    return SQ_ERROR;
}

SQInteger _g_io_writeclosuretofile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    sq_getstring(v, 2, &filename);
    if (SQ_SUCCEEDED(sqstd_writeclosuretofile(v, filename))) return 1;
    return SQ_ERROR;
}

SQInteger _g_io_dofile(HSQUIRRELVM v)
{
    const SQChar* filename = nullptr;
    SQBool printerror = SQFalse;
    sq_getstring(v, 2, &filename);
    if (sq_gettop(v) >= 3) sq_getbool(v, 3, &printerror);
    sq_push(v, 1); // the environment: the caller's this
    if (SQ_SUCCEEDED(sqstd_dofile(v, filename, SQTrue, printerror))) return 1;
    return SQ_ERROR;
}

// A negative parameter count means at least that many, so loadfile and dofile may take the
// optional printerror flag.
const SQRegFunction iolib_funcs[] = {
    {"loadfile", _g_io_loadfile, -2, ".sb"},
    {"dofile", _g_io_dofile, -2, ".sb"},
    {"writeclosuretofile", _g_io_writeclosuretofile, 3, ".sc"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

extern "C" {

// Calls the class stored in the registry under std_file with the root table as this, the handle,
// and 1 or null for ownership. On success only the new instance is left above the old top; on
// failure the stack is restored.
SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool own)
{
    const SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, "std_file", -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) {
        sq_remove(v, -2); // the registry
        sq_pushroottable(v);
        sq_pushuserpointer(v, file);
        if (own) sq_pushinteger(v, 1);
        else sq_pushnull(v);
        if (SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse))) {
            sq_remove(v, -2); // the class
            return SQ_OK;
        }
    }
    sq_settop(v, top);
    return SQ_ERROR;
}

// Fails with a thrown error unless the slot holds an instance tagged as a file.
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE* file)
{
    SQFile* fileobj = nullptr;
    if (SQ_SUCCEEDED(sq_getinstanceup(v, idx, reinterpret_cast<SQUserPointer*>(&fileobj), fileTag())) && fileobj) {
        *file = fileobj->GetHandle();
        return SQ_OK;
    }
    return sq_throwerror(v, "not a file");
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
{
    SQFILE file = sqstd_fopen(filename, "rb");
    if (!file) return sq_throwerror(v, "cannot open the file");
    unsigned char mark[2] = {0, 0};
    unsigned short us = 0;
    // The first two bytes are read as a little-endian 16-bit value; a file shorter than two bytes
    // keeps 0 and is compiled as plain text.
    if (sqstd_fread(mark, 1, 2, file) == 2) us = static_cast<unsigned short>(mark[0] | (mark[1] << 8));
    SQLEXREADFUNC func = _io_file_lexfeed_PLAIN;
    SQRESULT result = SQ_ERROR;
    switch (us) {
    case SQ_BYTECODE_STREAM_TAG:
        sqstd_fseek(file, 0, SQ_SEEK_SET);
        result = sq_readclosure(v, file_read, file);
        sqstd_fclose(file);
        return SQ_SUCCEEDED(result) ? SQ_OK : SQ_ERROR;
    case 0xFFFE: // bytes FE FF
        func = lexfeedUtf16<true>;
        break;
    case 0xFEFF: // bytes FF FE
        func = lexfeedUtf16<false>;
        break;
    case 0xBBEF: { // bytes EF BB: the UTF-8 mark needs a third byte BF
        unsigned char uc = 0;
        if (sqstd_fread(&uc, 1, 1, file) == 0) {
            sqstd_fclose(file);
            return sq_throwerror(v, "io error");
        }
        if (uc != 0xBF) {
            sqstd_fclose(file);
            return sq_throwerror(v, "Unrecognized encoding");
        }
        // The whole three-byte mark is consumed, so the lexer starts at the text after it.
        break;
    }
    default:
        // No mark: rewind so that the two bytes already read are compiled as source.
        sqstd_fseek(file, 0, SQ_SEEK_SET);
        break;
    }
    IOBuffer* buffer = static_cast<IOBuffer*>(sq_malloc(sizeof(IOBuffer)));
    buffer->ptr = 0;
    buffer->size = 0;
    buffer->file = file;
    // The file is closed whether or not compiling succeeds; on success the closure is on top of
    // the stack.
    result = sq_compile(v, func, buffer, filename, printerror);
    sq_free(buffer, sizeof(IOBuffer));
    sqstd_fclose(file);
    return SQ_SUCCEEDED(result) ? SQ_OK : SQ_ERROR;
}

// Needs the environment on top of the stack. The loaded closure is called with a copy of it as
// this, and then the closure is removed, leaving the environment and, when retval is set, the
// script's return value above it.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    if (sq_gettop(v) == 0) return sq_throwerror(v, "environment table expected");
    if (SQ_SUCCEEDED(sqstd_loadfile(v, filename, printerror))) {
        sq_push(v, -2);
        if (SQ_SUCCEEDED(sq_call(v, 1, retval, SQTrue))) {
            sq_remove(v, retval ? -2 : -1); // the closure
            return 1;
        }
        sq_pop(v, 1); // the closure
    }
    return SQ_ERROR;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename)
{
    // Mode wb+ creates or truncates the file before the closure on top of the stack is written to
    // it.
    SQFILE file = sqstd_fopen(filename, "wb+");
    if (!file) return sq_throwerror(v, "cannot open the file");
    const SQRESULT r = sq_writeclosure(v, file_write, file);
    sqstd_fclose(file);
    return SQ_SUCCEEDED(r) ? SQ_OK : SQ_ERROR;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    // declare_stream is given std_file, the registry key that sqstd_createfile uses to look the
    // class up.
    declare_stream(v, "file", fileTag(), "std_file", _file_methods, iolib_funcs);
    sq_pushstring(v, "stdout", -1);
    sqstd_createfile(v, stdout, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "stdin", -1);
    sqstd_createfile(v, stdin, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "stderr", -1);
    sqstd_createfile(v, stderr, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_settop(v, top);
    return SQ_OK;
}

} // extern "C"
