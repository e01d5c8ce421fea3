// Host-owned blocks with a delegate.
#ifndef SQUSERDATA_H
#define SQUSERDATA_H

#include "sqobject.h"

struct SQUserData : public SQDelegable {
private:
    SQUserData(SQSharedState* ss, SQInteger size);

public:
    ~SQUserData() override;
    // One allocation: the object, then a block of size bytes on the next 8-byte boundary.
    static SQUserData* Create(SQSharedState* ss, SQInteger size);
    void Mark(SQCollectable** chain) override;
    void Finalize() override { SetDelegate(nullptr); }
    SQObjectType GetType() override { return OT_USERDATA; }
    // Calls the release hook with the block and the stored size, then frees everything.
    void Destroy() override;

    static constexpr SQUnsignedInteger HeaderSize() { return (sizeof(SQUserData) + 7) & ~static_cast<SQUnsignedInteger>(7); }
    SQUserPointer UserPointer() { return reinterpret_cast<unsigned char*>(this) + HeaderSize(); }

    SQInteger _size;
    SQRELEASEHOOK _hook = nullptr;
    SQUserPointer _typetag = nullptr;
};

#endif // SQUSERDATA_H
