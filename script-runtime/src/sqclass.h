// Script classes and their instances.
#ifndef SQCLASS_H
#define SQCLASS_H

#include "sqtable.h"

struct SQInstance;

// One member record: for a field, val is the default copied into new instances; for a method, val
// is the function. attrs holds the member's attributes.
struct SQClassMember {
    SQObjectPtr val;
    SQObjectPtr attrs;
    void Null()
    {
        val.Null();
        attrs.Null();
    }
};

typedef sqvector<SQClassMember> SQClassMemberVec;

// A member index (an integer in the members table): the kind in bits 24-31, the position below.
#define MEMBER_TYPE_METHOD 0x01000000
#define MEMBER_TYPE_FIELD 0x02000000
// Positions use the low 24 bits, so at most 0xFFFFFF can be told apart.
#define MEMBER_MAX_COUNT 0x00FFFFFF

// For example, a field at position 5 is stored as 0x02000005: _isfield is nonzero, _ismethod is
// zero and _member_idx gives 5.
#define _ismethod(o) (_integer(o) & MEMBER_TYPE_METHOD)
#define _isfield(o) (_integer(o) & MEMBER_TYPE_FIELD)
#define _make_method_idx(i) ((SQInteger)(MEMBER_TYPE_METHOD | (i)))
#define _make_field_idx(i) ((SQInteger)(MEMBER_TYPE_FIELD | (i)))
#define _member_type(o) (_integer(o) & 0xFF000000)
#define _member_idx(o) (_integer(o) & 0x00FFFFFF)

struct SQClass : public SQCollectable {
    SQClass(SQSharedState* ss, SQClass* base);

public:
    // The block comes from SQ_MALLOC with sizeof(SQClass), matching the size Destroy frees.
    static SQClass* Create(SQSharedState* ss, SQClass* base)
    {
        SQClass* newclass = static_cast<SQClass*>(SQ_MALLOC(sizeof(SQClass)));
        new (newclass) SQClass(ss, base);
        return newclass;
    }
    ~SQClass() override;
    // False only when the class is locked and the member is neither a function nor static.
    bool NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
    // Reads at class level: a field yields its default value, not any instance's value. A method
    // yields the function.
    bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        if (_members->Get(key, val)) {
            if (_isfield(val)) {
                SQObjectPtr& o = _defaultvalues[_member_idx(val)].val;
                val = _realval(o);
            }
            else {
                val = _methods[_member_idx(val)].val;
            }
            return true;
        }
        return false;
    }
    // An index of -1 means no constructor. An inherited index stays valid because the derived
    // class copies the base's methods in the same order.
    bool GetConstructor(SQObjectPtr& ctor)
    {
        if (_constructoridx != -1) {
            ctor = _methods[_constructoridx].val;
            return true;
        }
        return false;
    }
    bool SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val);
    bool GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval);
    // Locks each base up the chain as well.
    void Lock()
    {
        _locked = true;
        if (_base)
            _base->Lock();
    }
    void Destroy() override;
    void Finalize() override;
    void Mark(SQCollectable** chain) override;
    SQObjectType GetType() override { return OT_CLASS; }
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    // Locks the class (and its bases) at its first instantiation, then makes an instance.
    SQInstance* CreateInstance();

    // Maps each member key to an encoded index. Instances use it as their delegate without taking
    // a reference.
    SQTable* _members;
    SQClass* _base;
    SQClassMemberVec _defaultvalues;
    SQClassMemberVec _methods;
    SQObjectPtr _metamethods[MT_LAST];
    SQObjectPtr _attributes;
    SQUserPointer _typetag = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    // Set by the first CreateInstance. From then on NewSlot refuses plain non-static values.
    bool _locked = false;
    SQInteger _constructoridx = -1;
    // Bytes of user data appended to each instance; inherited from the base.
    SQInteger _udsize = 0;
};

// Room for at least one value slot, even with no fields. For example, 3 fields and _udsize 8 give
// sizeof(SQInstance) + 3*sizeof(SQObjectPtr) + 8.
#define calcinstancesize(_theclass)                                                               \
    (sizeof(SQInstance) +                                                                          \
     (sizeof(SQObjectPtr) * ((_theclass)->_defaultvalues.size() > 0 ? (_theclass)->_defaultvalues.size() : 1)) + \
     static_cast<SQUnsignedInteger>((_theclass)->_udsize))

struct SQInstance : public SQDelegable {
    void Init(SQSharedState* ss);
    SQInstance(SQSharedState* ss, SQClass* c, SQInteger memsize);
    SQInstance(SQSharedState* ss, SQInstance* c, SQInteger memsize);

public:
    static SQInstance* Create(SQSharedState* ss, SQClass* theclass);
    SQInstance* Clone(SQSharedState* ss);
    ~SQInstance() override;

    // Fields come from this instance's own _values; methods come from the class.
    bool Get(const SQObjectPtr& key, SQObjectPtr& val)
    {
        if (_class->_members->Get(key, val)) {
            if (_isfield(val)) {
                SQObjectPtr& o = _values[_member_idx(val)];
                val = _realval(o);
            }
            else {
                val = _class->_methods[_member_idx(val)].val;
            }
            return true;
        }
        return false;
    }
    // Only existing fields can be written. Methods and unknown keys give false, and no new key is
    // ever added.
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val)
    {
        SQObjectPtr idx;
        if (_class->_members->Get(key, idx) && _isfield(idx)) {
            _values[_member_idx(idx)] = val;
            return true;
        }
        return false;
    }
    // Calls the release hook; an instance that the hook kept alive survives.
    void Destroy() override;
    void Finalize() override;
    void Mark(SQCollectable** chain) override;
    SQObjectType GetType() override { return OT_INSTANCE; }
    bool InstanceOf(SQClass* trg);
    bool GetMetaMethod(SQVM* v, SQMetaMethod mm, SQObjectPtr& res) override;

    SQClass* _class;
    SQUserPointer _userpointer = nullptr;
    SQRELEASEHOOK _hook = nullptr;
    // The whole block: struct, value slots and user area. Destroy frees exactly this size.
    SQInteger _memsize;
    SQObjectPtr* _values; // inline, right after the object

private:
    void InitUserArea();
};

#endif // SQCLASS_H
