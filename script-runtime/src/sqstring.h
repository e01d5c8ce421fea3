// Interned, immutable byte strings.
#ifndef SQSTRING_H
#define SQSTRING_H

#include "sqobject.h"

// The string hash: every byte of a string shorter than 64 bytes, a leading part of longer ones.
inline SQHash _hashstr(const SQChar* s, size_t l)
{
    SQHash h = static_cast<SQHash>(l);
    size_t step = (l >> 5) | 1;
    for (; l >= step; l -= step) {
        // the byte as a signed 8-bit value, widened to 16 bits and taken unsigned
        SQHash c = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(*s++)));
        h = h ^ ((h << 5) + (h >> 2) + c);
    }
    return h;
}

struct SQString : public SQRefCounted {
    // The interned string of len bytes of s (len < 0: up to the terminating NUL); never fails.
    static SQString* Create(SQSharedState* ss, const SQChar* s, SQInteger len = -1);
    // Character iteration: key = index, value = the byte sign-extended; -1 at the end.
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    void Release() override;

    SQSharedState* _sharedstate;
    SQString* _next; // next string of the same bucket
    SQInteger _len;
    SQHash _hash;
    SQChar _val[1]; // len bytes and a NUL, in the same allocation

    static SQUnsignedInteger AllocSize(SQInteger len) { return sizeof(SQString) + static_cast<SQUnsignedInteger>(len); }

private:
    SQString() = default;
    ~SQString() override = default;
    friend struct SQStringTable;
};

// The hash of a value used by tables and the reference table: integers and bools by value, a
// float by its truncated value, a string by its stored hash, anything else by its address / 8.
inline SQHash HashObj(const SQObject& key)
{
    switch (sq_type(key)) {
    case OT_STRING:
        return key._unVal.pString->_hash;
    case OT_FLOAT:
        return static_cast<SQHash>(sq_float2integer(key._unVal.fFloat));
    case OT_BOOL:
    case OT_INTEGER:
        return static_cast<SQHash>(key._unVal.nInteger);
    default:
        return static_cast<SQHash>(key._unVal.raw >> 3);
    }
}

#endif // SQSTRING_H
