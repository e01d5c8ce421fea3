// Script classes and instances.
#include "sqpcheader.h"

#include "sqclass.h"
#include "sqclosure.h"
#include "sqstate.h"
#include "sqtable.h"

// A derived class starts as a copy of its base: constructor index, user-data size, field defaults,
// methods and metamethods are all copied. Members added to the derived class later append after
// the inherited ones.
SQClass::SQClass(SQSharedState* ss, SQClass* base)
{
    _base = base;
    if (_base) {
        _constructoridx = _base->_constructoridx;
        _udsize = _base->_udsize;
        // Positions in these vectors must match the indices stored in the cloned members table
        // below, so both are copied whole and in order.
        _defaultvalues.copy(base->_defaultvalues);
        _methods.copy(base->_methods);
        for (int i = 0; i < MT_LAST; i++)
            _metamethods[i] = base->_metamethods[i];
        // The base stays alive through this _uiRef until Finalize drops it.
        _base->_uiRef++;
    }
    // Cloning the base's members table keeps every inherited key mapped to the same encoded index.
    // A class without a base starts from an empty table.
    _members = base ? base->_members->Clone() : SQTable::Create(ss, 0);
    _members->_uiRef++;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// Drops every reference the class holds. The members table and base are released only when their
// _uiRef reaches zero, and both pointers are cleared so the second call from the destructor leaves
// them alone.
void SQClass::Finalize()
{
    _attributes.Null();
    for (SQUnsignedInteger i = 0; i < _defaultvalues.size(); i++)
        _defaultvalues[i].Null();
    _methods.resize(0);
    for (int i = 0; i < MT_LAST; i++)
        _metamethods[i].Null();
    if (_members) {
        SQTable* members = _members;
        if (--members->_uiRef == 0)
            members->Release();
        _members = nullptr;
    }
    if (_base) {
        SQClass* base = _base;
        if (--base->_uiRef == 0)
            base->Release();
        _base = nullptr;
    }
}

SQClass::~SQClass()
{
    Finalize();
}

// The release hook sees the type tag before teardown. The block is then freed with
// sizeof(SQClass), the size Create allocated.
void SQClass::Destroy()
{
    if (_hook)
        _hook(_typetag, 0);
    this->~SQClass();
    SQ_FREE(this, sizeof(SQClass));
}

// Functions and static values go to _methods, or only to _metamethods when the key names a
// metamethod. Any other value becomes a field whose value is the default for instances created
// later. Once the class is locked, new or re-set plain values are refused. A key that already
// names a field stays a field: its default is replaced here, even by a function.
bool SQClass::NewSlot(SQSharedState* ss, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    SQObjectPtr temp;
    const bool isfunction = sq_type(val) == OT_CLOSURE || sq_type(val) == OT_NATIVECLOSURE;
    const bool belongs_to_static_table = isfunction || bstatic;
    if (_locked && !belongs_to_static_table)
        return false; // the class already has instances
    if (_members->Get(key, temp) && _isfield(temp)) {
        _defaultvalues[_member_idx(temp)].val = val;
        return true;
    }
    if (belongs_to_static_table) {
        SQInteger mmidx;
        // A metamethod is stored only in _metamethods and never gets a members-table entry, so
        // Get, Next and the attribute calls do not see it.
        if (isfunction && (mmidx = ss->GetMetaMethodIdxByName(key)) != -1) {
            _metamethods[mmidx] = val;
            return true;
        }
        SQObjectPtr theval = val;
        // Only script closures are cloned and rebased; native closures are stored as given.
        if (_base && sq_type(val) == OT_CLOSURE) {
            // "base" inside a method of a derived class starts at the parent
            theval = _closure(val)->Clone();
            _closure(theval)->SetBase(_base);
        }
        if (sq_type(temp) == OT_NULL) {
            // The constructor's index is the position the method is about to take.
            if (sq_israwequal(ss->_constructoridx, key))
                _constructoridx = static_cast<SQInteger>(_methods.size());
            SQClassMember m;
            m.val = theval;
            // The index is encoded before push_back, so it equals the new element's position. With
            // 3 methods already present, the key maps to MEMBER_TYPE_METHOD|3.
            _members->NewSlot(key, SQObjectPtr(_make_method_idx(_methods.size())));
            _methods.push_back(m);
        }
        else {
            // Redefining a method replaces the value in place; its members-table index is
            // unchanged.
            _methods[_member_idx(temp)].val = theval;
        }
        return true;
    }
    // A new field's value is copied into each instance made afterwards, by SQInstance's
    // constructor.
    SQClassMember m;
    m.val = val;
    _members->NewSlot(key, SQObjectPtr(_make_field_idx(_defaultvalues.size())));
    _defaultvalues.push_back(m);
    return true;
}

SQInstance* SQClass::CreateInstance()
{
    if (!_locked)
        Lock();
    return SQInstance::Create(_sharedstate, this);
}

// Walks the members table in its own order and returns its next position, or -1 at the end. Each
// encoded index is decoded to the method value or the field's default, as Get does.
SQInteger SQClass::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQObjectPtr oval;
    SQInteger idx = _members->Next(false, refpos, outkey, oval);
    if (idx != -1) {
        if (_ismethod(oval)) {
            outval = _methods[_member_idx(oval)].val;
        }
        else {
            SQObjectPtr& o = _defaultvalues[_member_idx(oval)].val;
            outval = _realval(o);
        }
    }
    return idx;
}

// The attributes are stored on the member's record. A key that is not in the members table,
// including one stored only as a metamethod, gives false.
bool SQClass::SetAttributes(const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr idx;
    if (_members->Get(key, idx)) {
        if (_isfield(idx))
            _defaultvalues[_member_idx(idx)].attrs = val;
        else
            _methods[_member_idx(idx)].attrs = val;
        return true;
    }
    return false;
}

bool SQClass::GetAttributes(const SQObjectPtr& key, SQObjectPtr& outval)
{
    SQObjectPtr idx;
    if (_members->Get(key, idx)) {
        outval = (_isfield(idx) ? _defaultvalues[_member_idx(idx)].attrs : _methods[_member_idx(idx)].attrs);
        return true;
    }
    return false;
}

// Marks everything Finalize releases, so the collector reaches the table, the base chain and every
// member value and attribute.
void SQClass::Mark(SQCollectable** chain)
{
    if (_members)
        SQSharedState::MarkCollectable(_members, chain);
    if (_base)
        SQSharedState::MarkCollectable(_base, chain);
    SQSharedState::MarkObject(_attributes, chain);
    for (SQUnsignedInteger i = 0; i < _defaultvalues.size(); i++) {
        SQSharedState::MarkObject(_defaultvalues[i].val, chain);
        SQSharedState::MarkObject(_defaultvalues[i].attrs, chain);
    }
    for (SQUnsignedInteger i = 0; i < _methods.size(); i++) {
        SQSharedState::MarkObject(_methods[i].val, chain);
        SQSharedState::MarkObject(_methods[i].attrs, chain);
    }
    for (int i = 0; i < MT_LAST; i++)
        SQSharedState::MarkObject(_metamethods[i], chain);
}

// ---- instances ----------------------------------------------------------------------------------

void SQInstance::Init(SQSharedState* ss)
{
    // Both constructors call this last, after the field values are in place.
    _userpointer = nullptr;
    _hook = nullptr;
    _class->_uiRef++;
    _delegate = _class->_members; // no reference of its own: the class holds the table
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// The instance is allocated with room after the struct (see calcinstancesize). _values starts just
// past the struct, with one slot for each field, each built in place from the class default.
SQInstance::SQInstance(SQSharedState* ss, SQClass* c, SQInteger memsize)
{
    _memsize = memsize;
    _class = c;
    _values = reinterpret_cast<SQObjectPtr*>(this + 1);
    SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    for (SQUnsignedInteger n = 0; n < nvalues; n++)
        new (&_values[n]) SQObjectPtr(_class->_defaultvalues[n].val);
    Init(ss);
}

// A clone copies the source instance's current field values rather than the class defaults. The
// two share a class, so the field count is the same.
SQInstance::SQInstance(SQSharedState* ss, SQInstance* i, SQInteger memsize)
{
    _memsize = memsize;
    _class = i->_class;
    _values = reinterpret_cast<SQObjectPtr*>(this + 1);
    SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    for (SQUnsignedInteger n = 0; n < nvalues; n++)
        new (&_values[n]) SQObjectPtr(i->_values[n]);
    Init(ss);
}

// The user area is the tail of the block, at offset _memsize - _udsize. It is zeroed, and
// _userpointer keeps the null that Init gave it when _udsize is 0.
void SQInstance::InitUserArea()
{
    if (_class->_udsize) {
        unsigned char* block = reinterpret_cast<unsigned char*>(this);
        // For example, with 2 fields and _udsize 16, _memsize is sizeof(SQInstance) +
        // 2*sizeof(SQObjectPtr) + 16, and the area begins right after the second value slot.
        _userpointer = block + (_memsize - _class->_udsize);
        memset(_userpointer, 0, static_cast<size_t>(_class->_udsize));
    }
}

SQInstance* SQInstance::Create(SQSharedState* ss, SQClass* theclass)
{
    SQInteger size = static_cast<SQInteger>(calcinstancesize(theclass));
    SQInstance* newinst = static_cast<SQInstance*>(SQ_MALLOC(static_cast<SQUnsignedInteger>(size)));
    new (newinst) SQInstance(ss, theclass, size);
    // This must follow construction, because Init resets _userpointer to null.
    newinst->InitUserArea();
    return newinst;
}

SQInstance* SQInstance::Clone(SQSharedState* ss)
{
    SQInteger size = static_cast<SQInteger>(calcinstancesize(_class));
    SQInstance* newinst = static_cast<SQInstance*>(SQ_MALLOC(static_cast<SQUnsignedInteger>(size)));
    new (newinst) SQInstance(ss, this, size);
    newinst->InitUserArea();
    return newinst;
}

// After Finalize, _class is null, so a finalized instance is not torn down twice.
SQInstance::~SQInstance()
{
    if (_class)
        Finalize();
}

void SQInstance::Destroy()
{
    // The raise keeps _uiRef above zero while the hook runs. If the hook took a lasting reference,
    // the count is still positive afterwards and the instance survives.
    _uiRef++;
    if (_hook)
        _hook(_userpointer, 0);
    _uiRef--;
    if (_uiRef > 0)
        return; // the hook kept the instance
    // The size is read before the destructor runs, because it is needed for the free.
    SQInteger size = _memsize;
    this->~SQInstance();
    SQ_FREE(this, static_cast<SQUnsignedInteger>(size));
}

void SQInstance::Finalize()
{
    // The field count comes from the class, so it is read before the class reference is dropped,
    // which may free the class.
    SQUnsignedInteger nvalues = _class->_defaultvalues.size();
    SQClass* c = _class;
    _class = nullptr;
    _delegate = nullptr;
    if (--c->_uiRef == 0)
        c->Release();
    for (SQUnsignedInteger i = 0; i < nvalues; i++)
        _values[i].Null();
}

// A finalized instance (_class null) holds nothing to mark.
void SQInstance::Mark(SQCollectable** chain)
{
    if (_class) {
        SQSharedState::MarkCollectable(_class, chain);
        SQUnsignedInteger nvalues = _class->_defaultvalues.size();
        for (SQUnsignedInteger i = 0; i < nvalues; i++)
            SQSharedState::MarkObject(_values[i], chain);
    }
}

// Metamethods come only from the class. The result is false after Finalize or when the slot is
// null.
bool SQInstance::GetMetaMethod(SQVM*, SQMetaMethod mm, SQObjectPtr& res)
{
    if (_class && sq_type(_class->_metamethods[mm]) != OT_NULL) {
        res = _class->_metamethods[mm];
        return true;
    }
    return false;
}

bool SQInstance::InstanceOf(SQClass* trg)
{
    // The instance's own class matches too, and the walk follows _base up to the root class.
    for (SQClass* parent = _class; parent; parent = parent->_base) {
        if (parent == trg)
            return true;
    }
    return false;
}
