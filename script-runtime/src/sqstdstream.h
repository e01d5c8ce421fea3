// Shared by the stream, file and blob classes: the base class "stream", the declaration of
// classes derived from it, and the lookup and ownership of their instances' data.
#ifndef SQSTDSTREAM_H
#define SQSTDSTREAM_H

#include <squirrel.h>

#define SQSTD_FILE_TYPE_TAG ((SQUnsignedInteger)(SQSTD_STREAM_TYPE_TAG | 0x00000001))
#define SQSTD_BLOB_TYPE_TAG ((SQUnsignedInteger)(SQSTD_STREAM_TYPE_TAG | 0x00000002))

// Declares the class `name` derived from the stream class, with the type tag, the methods and the
// global functions, in the table on top of the stack; the class is kept in the registry under
// regName.
// The object of type T (a stream) behind the instance at index 1 when the instance carries
// `typetag`; otherwise nullptr with the error raised: "invalid type tag", or `invalid` when the
// instance holds no object or one that is no longer valid.
template <typename T>
T* getValidInstance(HSQUIRRELVM v, SQUserPointer typetag, const SQChar* invalid)
{
    T* self = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, reinterpret_cast<SQUserPointer*>(&self), typetag))) {
        sq_throwerror(v, "invalid type tag");
        return nullptr;
    }
    if (!self || !self->IsValid()) {
        sq_throwerror(v, invalid);
        return nullptr;
    }
    return self;
}

// Frees a T made by new (sq_malloc(sizeof(T))) T(...).
template <typename T>
void deleteInstanceData(T* p)
{
    p->~T();
    sq_free(p, sizeof(T));
}

// The release hook of instances whose data is such a T.
template <typename T>
SQInteger releaseInstanceData(SQUserPointer p, SQInteger /*size*/)
{
    deleteInstanceData(static_cast<T*>(p));
    return 1;
}

// Makes `data` the data of the instance being constructed (stack slot 1), freed with it, and frees
// the data that a second construction replaces. Only an instance of a class tagged `typetag` that
// holds no other object can take it (a constructor may be called on any instance); otherwise frees
// `data` and throws `error`.
template <typename T>
SQInteger adoptInstanceData(HSQUIRRELVM v, T* data, SQUserPointer typetag, const SQChar* error)
{
    SQUserPointer old = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &old, typetag)) ||
        (old && sq_getreleasehook(v, 1) != releaseInstanceData<T>) || SQ_FAILED(sq_setinstanceup(v, 1, data))) {
        deleteInstanceData(data);
        return sq_throwerror(v, error);
    }
    sq_setreleasehook(v, 1, releaseInstanceData<T>);
    if (old) deleteInstanceData(static_cast<T*>(old));
    return 0;
}

SQRESULT declare_stream(HSQUIRRELVM v, const SQChar* name, SQUserPointer typetag, const SQChar* regName,
                        const SQRegFunction* methods, const SQRegFunction* globals);

#endif // SQSTDSTREAM_H
