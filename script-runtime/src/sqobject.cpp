// Reference counting, weak references, delegation, and the value objects: strings, arrays,
// closures, native closures, outers, generators, user data and function prototypes.
#include "sqpcheader.h"

#include <bitset>
#include <vector>

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "squserdata.h"

// Drops one reference. When the count of a non-null pointer falls to zero the object is released,
// and the pointer is set to nullptr in either case, so a second drop of the same field does
// nothing. The argument is expanded several times, so it must be a plain field or variable.
#define SQ_DROP(obj)                                                                           \
    {                                                                                          \
        if ((obj)) {                                                                           \
            auto* _o = (obj);                                                                  \
            if ((--_o->_uiRef) == 0)                                                           \
                _o->Release();                                                                 \
            (obj) = nullptr;                                                                   \
        }                                                                                      \
    }
// Adds one reference. Every hold is paired with an SQ_DROP, or with a manual decrement followed by
// Release at zero.
#define SQ_HOLD(obj) ((obj)->_uiRef++)

// Shared constant values that code can copy or bind to instead of building temporaries: the
// default value, the two booleans, 1 and -1.
const SQObjectPtr _null_;
const SQObjectPtr _true_(true);
const SQObjectPtr _false_(false);
const SQObjectPtr _one_(static_cast<SQInteger>(1));
const SQObjectPtr _minusone_(static_cast<SQInteger>(-1));

// ---- names and helpers --------------------------------------------------------------------------

namespace {

// The printed name of a tag given as plain bits (a tag read from a file may be no tag at all).
const SQChar* TagName(SQUnsignedInteger32 type)
{
    // Matches on _RAW_TYPE of the bits, so callers may pass a full tag. Script closures, native
    // closures and prototypes all print as "function", and both user data forms print as
    // "userdata". Any value outside the list yields nullptr.
    switch (_RAW_TYPE(type)) {
    case _RT_NULL:
        return "null";
    case _RT_INTEGER:
        return "integer";
    case _RT_FLOAT:
        return "float";
    case _RT_BOOL:
        return "bool";
    case _RT_STRING:
        return "string";
    case _RT_TABLE:
        return "table";
    case _RT_ARRAY:
        return "array";
    case _RT_GENERATOR:
        return "generator";
    case _RT_CLOSURE:
    case _RT_NATIVECLOSURE:
    case _RT_FUNCPROTO:
        return "function";
    case _RT_USERDATA:
    case _RT_USERPOINTER:
        return "userdata";
    case _RT_THREAD:
        return "thread";
    case _RT_CLASS:
        return "class";
    case _RT_INSTANCE:
        return "instance";
    case _RT_WEAKREF:
        return "weakref";
    case _RT_OUTER:
        return "outer";
    default:
        return nullptr;
    }
}

} // namespace

// Can return nullptr for a tag outside the known set; PrintableTypeName substitutes a fallback
// when printing stream errors.
const SQChar* IdType2Name(SQObjectType type)
{
    return TagName(static_cast<SQUnsignedInteger32>(type));
}

const SQChar* GetTypeName(const SQObjectPtr& obj1)
{
    return IdType2Name(sq_type(obj1));
}

// Only integers are positions. Any other value, null included, maps to 0, which is where iteration
// starts. A negative integer becomes a huge unsigned value, so a bound check against a length
// rejects it: -1 turns into the largest SQUnsignedInteger.
SQUnsignedInteger TranslateIndex(const SQObjectPtr& idx)
{
    if (sq_type(idx) == OT_INTEGER)
        return static_cast<SQUnsignedInteger>(_integer(idx));
    return 0;
}

// ---- reference counting -------------------------------------------------------------------------

SQRefCounted::~SQRefCounted()
{
    // The weak reference may outlive its target because its holders count it separately. Clearing
    // its stored object to null makes them read null instead of a freed pointer.
    if (_weakref) {
        _weakref->_obj._type = OT_NULL;
        _weakref->_obj._unVal.raw = 0;
    }
}

// Made on the first request and cached, so each later call returns the same weak reference
// whatever type is passed; the tag stored is the one from the first call. The weak reference's
// count is not touched here; the caller takes its own hold. Setting raw to 0 first zeroes the
// whole union before the pointer is stored.
SQWeakRef* SQRefCounted::GetWeakRef(SQObjectType type)
{
    if (!_weakref) {
        _weakref = sq_new<SQWeakRef>();
        _weakref->_obj._type = type;
        _weakref->_obj._unVal.raw = 0;
        _weakref->_obj._unVal.pRefCounted = this;
    }
    return _weakref;
}

// While the target lives, its tag is still a reference-counted type, and the back link is cut so
// the target's destructor will not write into this freed object. After the target has died the tag
// is OT_NULL and there is nothing to unlink.
void SQWeakRef::Release()
{
    if (ISREFCOUNTED(_obj._type))
        _obj._unVal.pRefCounted->_weakref = nullptr;
    sq_delete(this);
}

// Unlinks from the shared state's collectable chain unless MARK_FLAG is set in the count. An
// object without a shared state is left alone.
SQCollectable::~SQCollectable()
{
    if (_sharedstate && !(_uiRef & MARK_FLAG))
        RemoveFromChain(&_sharedstate->_gc_chain, this);
}

namespace {

// Collectables whose destruction waits until the destructions running on this thread are done.
struct PendingDestructions {
    // Growable array of waiting objects, allocated through SQ_REALLOC and sized by capacity.
    SQCollectable** items = nullptr;
    SQUnsignedInteger count = 0;
    SQUnsignedInteger capacity = 0;
    int depth = 0; // destructions running, nested in one another
};

// Kept per thread, so one thread's nesting depth and queue never mix with another thread's
// releases.
thread_local PendingDestructions t_pending;

// Destructions nest this deep (an object freeing what it holds) before further ones wait.
constexpr int kNestedDestructions = 32;

} // namespace

// Bounds the native recursion of cascading releases: an object's Destroy drops what it holds,
// which may call Release again. Up to 32 destructions nest normally; deeper ones are queued and
// destroyed later by the outermost call. For a chain of 100 arrays each holding the next, levels 1
// to 32 run recursively and the 33rd array is queued. The outermost call then destroys it at depth
// 1, which gives that array's own chain 31 more levels before queuing starts again.
void SQCollectable::Release()
{
    PendingDestructions& p = t_pending;
    if (p.depth >= kNestedDestructions) {
        if (p.count == p.capacity) {
            // Capacity doubles, starting from 64. The first growth passes a null pointer with an
            // old size of 0.
            const SQUnsignedInteger grown = p.capacity ? p.capacity * 2 : 64;
            p.items = static_cast<SQCollectable**>(
                SQ_REALLOC(p.items, p.capacity * sizeof(SQCollectable*), grown * sizeof(SQCollectable*)));
            p.capacity = grown;
        }
        // The count had reached zero. Setting it to 1 stands for the queue's own reference, so the
        // drain's decrement to zero is what destroys the object.
        _uiRef = 1; // the queue's hold
        p.items[p.count++] = this;
        return;
    }
    // Scoped counter, so depth falls back when this call is left, even if Destroy exits by an
    // exception.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(p.depth);
    Destroy();
    // Depth 1 means no destruction encloses this one on this thread, so only this call drains the
    // queue.
    if (p.depth == 1) {
        // the outermost destruction: free what waits, last queued first (a chain keeps the queue short)
        while (p.count > 0) {
            SQCollectable* c = p.items[--p.count];
            // Destroy is called directly, still at depth 1. What it frees therefore nests from
            // depth 2 again, and the queue is refilled only by chains deeper than that.
            if (--c->_uiRef == 0)
                c->Destroy();
        }
        // The buffer is freed once the queue is empty, so a thread keeps no memory between
        // releases. The size passed matches the size requested at the last growth.
        if (p.items) {
            SQ_FREE(p.items, p.capacity * sizeof(SQCollectable*));
            p.items = nullptr;
            p.capacity = 0;
        }
    }
}

// Pushes c at the head in constant time; the former head gets c as its previous link.
void SQCollectable::AddToChain(SQCollectable** chain, SQCollectable* c)
{
    c->_prev = nullptr;
    c->_next = *chain;
    if (*chain)
        (*chain)->_prev = c;
    *chain = c;
}

// Unlinks in constant time. An element with no previous link is either the head or not on the
// chain at all; the first check tells the two cases apart.
void SQCollectable::RemoveFromChain(SQCollectable** chain, SQCollectable* c)
{
    if (!c->_prev && *chain != c)
        return; // not on this chain: unlinking would cut it
    if (c->_prev)
        c->_prev->_next = c->_next;
    else
        *chain = c->_next;
    if (c->_next)
        c->_next->_prev = c->_prev;
    // Clearing the links makes a second removal return at the first check, unless the object has
    // become the head again.
    c->_next = nullptr;
    c->_prev = nullptr;
}

// ---- delegation ---------------------------------------------------------------------------------

bool SQDelegable::GetMetaMethod(SQVM*, SQMetaMethod mm, SQObjectPtr& res)
{
    // Looks up the metamethod's name, taken from the shared state's table at index mm, in the
    // delegate only. Without a delegate the result is false and res is left as it was.
    if (_delegate)
        return _delegate->Get((*_sharedstate->_metamethods)[mm], res);
    return false;
}

// Refuses to delegate to itself or to close a loop. Passing null removes the delegate and is
// always accepted.
bool SQDelegable::SetDelegate(SQTable* mt)
{
    if (mt == this)
        return false;
    // Walks the new delegate's own chain; if any link already delegates to this object, the new
    // link would close a cycle. Example: A delegates to B, and B.SetDelegate(A) starts at A, finds
    // that A's delegate is B, and returns false.
    for (SQTable* temp = mt; temp; temp = temp->_delegate) {
        if (temp->_delegate == this)
            return false; // cycle
    }
    // The new delegate is held before the old one is dropped. Setting the same table again
    // therefore takes its count from 1 to 2 and back to 1, instead of freeing it in between.
    if (mt)
        SQ_HOLD(mt);
    SQTable* old = _delegate;
    _delegate = mt;
    if (old && --old->_uiRef == 0)
        old->Release();
    return true;
}

// ---- strings ------------------------------------------------------------------------------------

SQString* SQString::Create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    // Strings are made only through ADD_STRING on the shared state. Release hands them back
    // through REMOVE_STRING instead of deleting them itself.
    return ADD_STRING(ss, s, len);
}

void SQString::Release()
{
    REMOVE_STRING(_sharedstate, this);
}

// One iteration step: refpos is the position to read, and null starts at 0. The key is the byte
// index and the value is the byte read as a signed char, so byte 0xE9 yields -23. Returns the next
// position, or -1 once idx reaches _len.
SQInteger SQString::Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQUnsignedInteger idx = TranslateIndex(refpos);
    if (idx < static_cast<SQUnsignedInteger>(_len)) {
        outkey = static_cast<SQInteger>(idx);
        outval = static_cast<SQInteger>(static_cast<signed char>(_val[idx]));
        return static_cast<SQInteger>(idx + 1);
    }
    return -1;
}

// ---- arrays -------------------------------------------------------------------------------------

SQArray::SQArray(SQSharedState* ss, SQInteger nsize)
{
    // Elements start as default values. The array joins the collectable chain so that cycles
    // running through it can be found.
    _values.resize(static_cast<SQUnsignedInteger>(nsize));
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

SQArray::~SQArray() = default;

// The source length is read once, so the loop runs a fixed number of times.
void SQArray::Extend(const SQArray* a)
{
    SQUnsignedInteger xlen = a->_values.size();
    for (SQUnsignedInteger i = 0; i < xlen; i++)
        Append(a->_values[i]);
}

// Marks each element, in order, onto the given chain.
void SQArray::Mark(SQCollectable** chain)
{
    SQUnsignedInteger len = _values.size();
    for (SQUnsignedInteger i = 0; i < len; i++)
        SQSharedState::MarkObject(_values[i], chain);
}

// ---- closures -----------------------------------------------------------------------------------

SQClosure::SQClosure(SQSharedState* ss, SQFunctionProto* func)
{
    // Holds the prototype. Destroy drops it, not the destructor.
    _function = func;
    SQ_HOLD(_function);
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// One allocation holds the closure, then its outer values, then its default parameters, so
// _CALC_CLOSURE_SIZE(func) must cover all three. The slots are placement-constructed because the
// block comes raw from SQ_MALLOC, and the root weak reference gets its own hold. Example: with 2
// outer values and 1 default, _outervalues starts right after the object and _defaultparams starts
// at _outervalues[2].
SQClosure* SQClosure::Create(SQSharedState* ss, SQFunctionProto* func, SQWeakRef* root)
{
    SQUnsignedInteger size = _CALC_CLOSURE_SIZE(func);
    SQClosure* nc = static_cast<SQClosure*>(SQ_MALLOC(size));
    new (nc) SQClosure(ss, func);
    nc->_outervalues = reinterpret_cast<SQObjectPtr*>(nc + 1);
    nc->_defaultparams = &nc->_outervalues[func->_noutervalues];
    nc->_root = root;
    if (root)
        SQ_HOLD(root);
    for (SQInteger i = 0; i < func->_noutervalues; i++)
        new (&nc->_outervalues[i]) SQObjectPtr();
    for (SQInteger i = 0; i < func->_ndefaultparams; i++)
        new (&nc->_defaultparams[i]) SQObjectPtr();
    return nc;
}

// Reverses Create. The size is computed and the slots are destroyed while the prototype is still
// held, since both read its counts. Only then is the prototype dropped, the destructor run for
// root, environment and base, and the block freed with the same size.
void SQClosure::Destroy()
{
    SQFunctionProto* f = _function;
    SQUnsignedInteger size = _CALC_CLOSURE_SIZE(f);
    for (SQInteger i = 0; i < f->_noutervalues; i++)
        _outervalues[i].~SQObjectPtr();
    for (SQInteger i = 0; i < f->_ndefaultparams; i++)
        _defaultparams[i].~SQObjectPtr();
    SQ_DROP(_function);
    this->~SQClosure();
    sq_vm_free(this, size);
}

// Drops the root, environment and base. The slots and the prototype are handled by Destroy, which
// must be the path that frees a closure.
SQClosure::~SQClosure()
{
    SQ_DROP(_root);
    SQ_DROP(_env);
    SQ_DROP(_base);
}

// Takes the new hold before dropping the old one, so passing the current root keeps it alive.
// SQ_DROP clears only the local copy.
void SQClosure::SetRoot(SQWeakRef* r)
{
    if (r)
        SQ_HOLD(r);
    SQWeakRef* old = _root;
    _root = r;
    SQ_DROP(old);
}

void SQClosure::SetBase(SQClass* base)
{
    if (base)
        SQ_HOLD(base);
    SQClass* old = _base;
    _base = base;
    SQ_DROP(old);
}

// The copy shares the prototype and root and takes its own hold on the environment. Every outer
// value and default is copied through SQObjectPtr assignment.
SQClosure* SQClosure::Clone()
{
    SQFunctionProto* f = _function;
    SQClosure* ret = SQClosure::Create(_sharedstate, f, _root);
    ret->_env = _env;
    if (ret->_env)
        SQ_HOLD(ret->_env);
    for (SQInteger i = 0; i < f->_noutervalues; i++)
        ret->_outervalues[i] = _outervalues[i];
    for (SQInteger i = 0; i < f->_ndefaultparams; i++)
        ret->_defaultparams[i] = _defaultparams[i];
    return ret;
}

// Marks the base class when it is set, then the prototype, then every outer value and default.
void SQClosure::Mark(SQCollectable** chain)
{
    if (_base)
        SQSharedState::MarkCollectable(_base, chain);
    SQFunctionProto* fp = _function;
    SQSharedState::MarkCollectable(fp, chain);
    for (SQInteger i = 0; i < fp->_noutervalues; i++)
        SQSharedState::MarkObject(_outervalues[i], chain);
    for (SQInteger i = 0; i < fp->_ndefaultparams; i++)
        SQSharedState::MarkObject(_defaultparams[i], chain);
}

// Nulls every outer value and default, releasing what they refer to. The prototype stays held so
// that Destroy can still size the block.
void SQClosure::Finalize()
{
    SQFunctionProto* f = _function;
    for (SQInteger i = 0; i < f->_noutervalues; i++)
        _outervalues[i].Null();
    for (SQInteger i = 0; i < f->_ndefaultparams; i++)
        _defaultparams[i].Null();
}

// ---- outers and generators ----------------------------------------------------------------------

SQOuter::SQOuter(SQSharedState* ss, SQObjectPtr* outer)
{
    // An outer starts out pointing at the given slot. Mark treats it as closed only when _valptr
    // points at its own _value.
    _valptr = outer;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

SQOuter::~SQOuter() = default;

void SQOuter::Mark(SQCollectable** chain)
{
    // an open outer's slot belongs to the VM stack, which marks it
    if (_valptr == &_value)
        SQSharedState::MarkObject(_value, chain);
}

// A new generator starts in eRunning, and its call info is not linked to any generator.
SQGenerator::SQGenerator(SQSharedState* ss, SQClosure* closure)
{
    _closure = closure;
    _state = eRunning;
    _ci.generator = nullptr;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

SQGenerator::~SQGenerator() = default;

// Marks every saved stack value and the closure the generator runs.
void SQGenerator::Mark(SQCollectable** chain)
{
    for (SQUnsignedInteger i = 0; i < _stack.size(); i++)
        SQSharedState::MarkObject(_stack[i], chain);
    SQSharedState::MarkObject(_closure, chain);
}

// ---- native closures ----------------------------------------------------------------------------

SQNativeClosure::SQNativeClosure(SQSharedState* ss, SQFUNCTION func)
{
    _function = func;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// One allocation holds the object followed by nouters slots. Each slot is constructed in place
// because the block is raw.
SQNativeClosure* SQNativeClosure::Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters)
{
    SQUnsignedInteger size = _CALC_NATVIVECLOSURE_SIZE(nouters);
    SQNativeClosure* nc = static_cast<SQNativeClosure*>(SQ_MALLOC(size));
    new (nc) SQNativeClosure(ss, func);
    nc->_outervalues = reinterpret_cast<SQObjectPtr*>(nc + 1);
    nc->_noutervalues = static_cast<SQUnsignedInteger>(nouters);
    for (SQInteger i = 0; i < nouters; i++)
        new (&nc->_outervalues[i]) SQObjectPtr();
    return nc;
}

// Copies the function, name, outer values, type mask and parameter check, and takes its own hold
// on the environment.
SQNativeClosure* SQNativeClosure::Clone()
{
    SQNativeClosure* ret = SQNativeClosure::Create(_sharedstate, _function, static_cast<SQInteger>(_noutervalues));
    ret->_env = _env;
    if (ret->_env)
        SQ_HOLD(ret->_env);
    ret->_name = _name;
    for (SQUnsignedInteger i = 0; i < _noutervalues; i++)
        ret->_outervalues[i] = _outervalues[i];
    ret->_typecheck.copy(_typecheck);
    ret->_nparamscheck = _nparamscheck;
    return ret;
}

// Drops the environment; the outer values are destroyed by Destroy.
SQNativeClosure::~SQNativeClosure()
{
    SQ_DROP(_env);
}

// The size is read from _noutervalues before the destructor runs, and the same size is then freed.
void SQNativeClosure::Destroy()
{
    SQUnsignedInteger size = _CALC_NATVIVECLOSURE_SIZE(_noutervalues);
    for (SQUnsignedInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].~SQObjectPtr();
    this->~SQNativeClosure();
    sq_vm_free(this, size);
}

void SQNativeClosure::Mark(SQCollectable** chain)
{
    for (SQUnsignedInteger i = 0; i < _noutervalues; i++)
        SQSharedState::MarkObject(_outervalues[i], chain);
}

// Nulls every outer value, releasing what they refer to.
void SQNativeClosure::Finalize()
{
    for (SQUnsignedInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].Null();
}

// ---- user data ----------------------------------------------------------------------------------

SQUserData::SQUserData(SQSharedState* ss, SQInteger size)
{
    _size = size;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// Clearing the delegate through SetDelegate releases the hold on it; SetDelegate never refuses
// null.
SQUserData::~SQUserData()
{
    SetDelegate(nullptr);
}

// The header and size bytes of user memory come in one block; a size of 0 gives just the header.
SQUserData* SQUserData::Create(SQSharedState* ss, SQInteger size)
{
    SQUserData* ud = static_cast<SQUserData*>(SQ_MALLOC(HeaderSize() + static_cast<SQUnsignedInteger>(size)));
    new (ud) SQUserData(ss, size);
    return ud;
}

// The release hook runs first, while the user memory is still intact, and receives its pointer and
// size. The total size is computed before the destructor runs.
void SQUserData::Destroy()
{
    if (_hook)
        _hook(UserPointer(), _size);
    SQUnsignedInteger tsize = HeaderSize() + static_cast<SQUnsignedInteger>(_size);
    this->~SQUserData();
    SQ_FREE(this, tsize);
}

// Marks only the delegate table.
void SQUserData::Mark(SQCollectable** chain)
{
    if (_delegate)
        SQSharedState::MarkCollectable(_delegate, chain);
}

// ---- function prototypes ------------------------------------------------------------------------

SQFunctionProto::SQFunctionProto(SQSharedState* ss)
{
    _stacksize = 0;
    _bgenerator = false;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

// The handler table has one pointer per instruction and is freed only if it was made.
SQFunctionProto::~SQFunctionProto()
{
    if (_handlers)
        SQ_FREE(_handlers, static_cast<SQUnsignedInteger>(_ninstructions) * sizeof(void*));
}

// One allocation carries the prototype and all its arrays, laid out in this order: instructions,
// literals, parameters, nested functions, outer variables, line infos, local variable infos and
// default parameters. Each array starts where the previous one ends, matching the sum in size.
// Example: 4 instructions, 1 literal and 1 parameter, with every other count 0, take
// sizeof(SQFunctionProto) plus 4 instructions plus 2 object slots. Counts must be non-negative;
// LoadProto checks this for counts read from a stream.
SQFunctionProto* SQFunctionProto::Create(SQSharedState* ss, SQInteger ninstructions, SQInteger nliterals,
                                         SQInteger nparameters, SQInteger nfunctions, SQInteger noutervalues,
                                         SQInteger nlineinfos, SQInteger nlocalvarinfos, SQInteger ndefaultparams)
{
    auto u = [](SQInteger n) { return static_cast<SQUnsignedInteger>(n); };
    SQUnsignedInteger size = sizeof(SQFunctionProto) + u(ninstructions) * sizeof(SQInstruction) +
                             u(nliterals + nparameters + nfunctions) * sizeof(SQObjectPtr) +
                             u(noutervalues) * sizeof(SQOuterVar) + u(nlineinfos) * sizeof(SQLineInfo) +
                             u(nlocalvarinfos) * sizeof(SQLocalVarInfo) + u(ndefaultparams) * sizeof(SQInteger);
    unsigned char* block = static_cast<unsigned char*>(SQ_MALLOC(size));
    SQFunctionProto* f = new (block) SQFunctionProto(ss);
    // The size is kept because Destroy must free exactly this many bytes.
    f->_allocsize = size;
    unsigned char* p = block + sizeof(SQFunctionProto);

    f->_ninstructions = ninstructions;
    f->_instructions = reinterpret_cast<SQInstruction*>(p);
    // Instructions, line infos and defaults are plain data and are zeroed. Object slots, outer
    // variables and local infos are constructed in place.
    memset(static_cast<void*>(p), 0, u(ninstructions) * sizeof(SQInstruction));
    p += u(ninstructions) * sizeof(SQInstruction);

    // Constructs n default slots at p, advances p past them and returns where they start.
    auto objects = [&p](SQInteger n) {
        SQObjectPtr* v = reinterpret_cast<SQObjectPtr*>(p);
        for (SQInteger i = 0; i < n; i++)
            new (&v[i]) SQObjectPtr();
        p += static_cast<SQUnsignedInteger>(n) * sizeof(SQObjectPtr);
        return v;
    };
    f->_nliterals = nliterals;
    // The order of these calls must follow the layout summed above.
    f->_literals = objects(nliterals);
    f->_nparameters = nparameters;
    f->_parameters = objects(nparameters);
    f->_nfunctions = nfunctions;
    f->_functions = objects(nfunctions);

    f->_noutervalues = noutervalues;
    f->_outervalues = reinterpret_cast<SQOuterVar*>(p);
    for (SQInteger i = 0; i < noutervalues; i++)
        new (&f->_outervalues[i]) SQOuterVar();
    p += u(noutervalues) * sizeof(SQOuterVar);

    f->_nlineinfos = nlineinfos;
    f->_lineinfos = reinterpret_cast<SQLineInfo*>(p);
    memset(static_cast<void*>(p), 0, u(nlineinfos) * sizeof(SQLineInfo));
    p += u(nlineinfos) * sizeof(SQLineInfo);

    f->_nlocalvarinfos = nlocalvarinfos;
    f->_localvarinfos = reinterpret_cast<SQLocalVarInfo*>(p);
    for (SQInteger i = 0; i < nlocalvarinfos; i++)
        new (&f->_localvarinfos[i]) SQLocalVarInfo();
    p += u(nlocalvarinfos) * sizeof(SQLocalVarInfo);

    f->_ndefaultparams = ndefaultparams;
    f->_defaultparams = reinterpret_cast<SQInteger*>(p);
    memset(static_cast<void*>(p), 0, u(ndefaultparams) * sizeof(SQInteger));
    return f;
}

// Destroys each constructed part, then reads _allocsize before the destructor runs, so the whole
// block is freed with its original size.
void SQFunctionProto::Destroy()
{
    for (SQInteger i = 0; i < _nliterals; i++)
        _literals[i].~SQObjectPtr();
    for (SQInteger i = 0; i < _nparameters; i++)
        _parameters[i].~SQObjectPtr();
    for (SQInteger i = 0; i < _nfunctions; i++)
        _functions[i].~SQObjectPtr();
    for (SQInteger i = 0; i < _noutervalues; i++)
        _outervalues[i].~SQOuterVar();
    for (SQInteger i = 0; i < _nlocalvarinfos; i++)
        _localvarinfos[i].~SQLocalVarInfo();
    SQUnsignedInteger size = _allocsize;
    this->~SQFunctionProto();
    sq_vm_free(this, size);
}

// Marks the literals and the nested prototypes.
void SQFunctionProto::Mark(SQCollectable** chain)
{
    for (SQInteger i = 0; i < _nliterals; i++)
        SQSharedState::MarkObject(_literals[i], chain);
    for (SQInteger i = 0; i < _nfunctions; i++)
        SQSharedState::MarkObject(_functions[i], chain);
}

// Nulls the literals, releasing the values they hold.
void SQFunctionProto::Finalize()
{
    for (SQInteger i = 0; i < _nliterals; i++)
        _literals[i].Null();
}

SQInteger SQFunctionProto::GetLine(const SQInstruction* curr)
{
    if (_nlineinfos <= 0)
        return 0;
    SQInteger op = curr - _instructions;
    SQInteger low = 0;
    SQInteger high = _nlineinfos - 1;
    SQInteger mid = 0;
    while (low <= high) {
        mid = low + ((high - low) >> 1);
        SQInteger curop = _lineinfos[mid]._op;
        if (curop > op) {
            high = mid - 1;
        }
        else if (curop < op) {
            // The next entry is at or past op, so mid is the last entry below it.
            if (mid < (_nlineinfos - 1) && _lineinfos[mid + 1]._op >= op)
                break;
            low = mid + 1;
        }
        else {
            break;
        }
    }
    while (mid > 0 && _lineinfos[mid]._op >= op)
        mid--;
    return _lineinfos[mid]._line;
}

// ---- the compiled closure stream ----------------------------------------------------------------

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the closure stream is little-endian");

namespace {

// Limits of what a stream may describe. Counts are also bounded by the stream itself: every part
// is read piecewise and kept only as it arrives, so a count larger than the data fails with a
// read error before much memory is taken.
constexpr SQInteger kMaxCount = 0x7FFFFFFF;
// Upper bound on a stored stack size.
constexpr SQInteger kMaxStackSize = 0x10000;
// Bounds the recursion of LoadProto over nested functions.
constexpr int kMaxNesting = 1000;
constexpr SQInteger kReadChunk = 64 * 1024; // bytes per read call of a raw block

// Message stored on any short read.
const SQChar kReadError[] = "io error, read function failure, the origin stream could be corrupted/trucated";

// Falls back to "unknown", so a tag that names no type still prints in an error.
const SQChar* PrintableTypeName(SQUnsignedInteger32 t)
{
    const SQChar* name = TagName(t);
    return name ? name : "unknown";
}

// Reads n elements in pieces of at most kReadChunk bytes and grows v only as far as each piece
// needs. A count beyond the data therefore fails after at most one piece past the end. Example
// with 4-byte elements: a piece is 16384 elements, and an n of 40000 reads 16384, 16384 and 7232.
template <typename T>
bool ReadBlock(SQStream& s, sqvector<T>& v, SQInteger n)
{
    const SQInteger chunk = kReadChunk / static_cast<SQInteger>(sizeof(T));
    SQInteger done = 0;
    while (done < n) {
        SQInteger c = n - done < chunk ? n - done : chunk;
        SQUnsignedInteger need = static_cast<SQUnsignedInteger>(done + c);
        if (need > v.capacity())
            v.reserve(need > v.capacity() * 2 ? need : v.capacity() * 2);
        v.resize(need);
        if (!s.SafeRead(&v[static_cast<SQUnsignedInteger>(done)], c * static_cast<SQInteger>(sizeof(T))))
            return false;
        done += c;
    }
    return true;
}

// Integers go out raw, in host width and byte order; the stream header records the width.
bool ReadInteger(SQStream& s, SQInteger& i)
{
    return s.SafeRead(&i, sizeof(i));
}

bool WriteInteger(SQStream& s, SQInteger i)
{
    return s.SafeWrite(&i, sizeof(i));
}

bool LoadProto(SQStream& s, SQObjectPtr& ret, int depth);

} // namespace

// Keeps only the first failure's message, so failures that follow while unwinding do not replace
// the cause. It always returns false, so callers can return its result directly. vsnprintf
// truncates the message to the buffer.
bool SQStream::Fail(const SQChar* fmt, ...)
{
    if (!error[0]) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(error, sizeof(error), fmt, args);
        va_end(args);
    }
    return false;
}

// Any count from the write callback other than size counts as a failure.
bool SQStream::SafeWrite(const void* src, SQInteger size)
{
    if (write(up, const_cast<void*>(src), size) != size)
        return Fail("io error (write function failure)");
    return true;
}

// A zero-length read returns true without calling the callback; any short read fails.
bool SQStream::SafeRead(void* dest, SQInteger size)
{
    if (size == 0)
        return true;
    if (read(up, dest, size) != size)
        return Fail("%s", kReadError);
    return true;
}

bool SQStream::WriteTag(SQUnsignedInteger32 tag)
{
    return SafeWrite(&tag, sizeof(tag));
}

// Reads one 32-bit tag; a mismatch fails with SQ_STREAM_CORRUPTED.
bool SQStream::CheckTag(SQUnsignedInteger32 tag)
{
    SQUnsignedInteger32 t;
    if (!SafeRead(&t, sizeof(t)))
        return false;
    if (t != tag)
        return Fail(SQ_STREAM_CORRUPTED);
    return true;
}

// Each value is its 32-bit type tag followed by a payload. A string writes its length as an
// SQInteger, then its bytes with no terminator. Booleans and integers share the integer payload, a
// float is written raw, and null is the tag alone. Every other type fails with its name.
bool SQStream::WriteObject(const SQObject& o)
{
    SQUnsignedInteger32 tag = static_cast<SQUnsignedInteger32>(sq_type(o));
    switch (sq_type(o)) {
    case OT_STRING:
        return WriteTag(tag) && WriteInteger(*this, _string(o)->_len) &&
               SafeWrite(_stringval(o), _string(o)->_len);
    case OT_BOOL:
    case OT_INTEGER:
        return WriteTag(tag) && WriteInteger(*this, _integer(o));
    case OT_FLOAT:
        return WriteTag(tag) && SafeWrite(&_float(o), sizeof(SQFloat));
    case OT_NULL:
        return WriteTag(tag);
    default:
        return Fail("cannot serialize a %s", PrintableTypeName(tag));
    }
}

// Mirror of WriteObject. Negative string lengths and booleans other than 0 or 1 are refused, and a
// zero-length string skips the scratch pad entirely.
bool SQStream::ReadObject(SQObjectPtr& o)
{
    SQUnsignedInteger32 tag;
    if (!SafeRead(&tag, sizeof(tag)))
        return false;
    switch (tag) {
    case OT_STRING: {
        SQInteger len;
        if (!ReadInteger(*this, len))
            return false;
        if (len < 0)
            return Fail(SQ_STREAM_CORRUPTED);
        if (len == 0) {
            o = SQString::Create(ss, "", 0);
            return true;
        }
        // read piecewise so that a length beyond the data costs no more than the data
        SQInteger done = 0;
        // Each round asks the scratch pad for done plus c bytes and writes at offset done,
        // fetching the pointer again because a larger pad may have moved. Example: a length of
        // 150000 reads 65536, then 65536, then 18928.
        while (done < len) {
            SQInteger c = len - done < kReadChunk ? len - done : kReadChunk;
            SQChar* buf = ss->GetScratchPad(done + c);
            if (!SafeRead(buf + done, c))
                return false;
            done += c;
        }
        // GetScratchPad(-1) fetches the filled pad for the final string.
        o = SQString::Create(ss, ss->GetScratchPad(-1), len);
        return true;
    }
    case OT_INTEGER: {
        SQInteger i;
        if (!ReadInteger(*this, i))
            return false;
        o = i;
        return true;
    }
    case OT_BOOL: {
        SQInteger i;
        if (!ReadInteger(*this, i))
            return false;
        if (i != 0 && i != 1)
            return Fail(SQ_STREAM_CORRUPTED);
        o = (i != 0);
        return true;
    }
    case OT_FLOAT: {
        SQFloat f;
        if (!SafeRead(&f, sizeof(f)))
            return false;
        o = f;
        return true;
    }
    case OT_NULL:
        o.Null();
        return true;
    default:
        return Fail("cannot serialize a %s", PrintableTypeName(tag));
    }
}

// Writes one prototype. A part tag comes before the names, before the eight counts and before each
// array in turn; nested prototypes follow recursively, and last come the stack size, one generator
// byte and the varparams flag. LoadProto reads in exactly this order, so a change on one side must
// also be made on the other.
bool SQFunctionProto::Save(SQStream& s)
{
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART) || !s.WriteObject(_sourcename) || !s.WriteObject(_name))
        return false;
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    // The order of the counts here must match the counts array in LoadProto.
    const SQInteger counts[] = {_nliterals,     _nparameters,    _noutervalues,   _nlocalvarinfos,
                                _nlineinfos,    _ndefaultparams, _ninstructions,  _nfunctions};
    for (SQInteger c : counts) {
        if (!WriteInteger(s, c))
            return false;
    }
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nliterals; i++) {
        if (!s.WriteObject(_literals[i]))
            return false;
    }
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nparameters; i++) {
        if (!s.WriteObject(_parameters[i]))
            return false;
    }
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _noutervalues; i++) {
        if (!WriteInteger(s, _outervalues[i]._type) || !s.WriteObject(_outervalues[i]._src) ||
            !s.WriteObject(_outervalues[i]._name))
            return false;
    }
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nlocalvarinfos; i++) {
        const SQLocalVarInfo& lvi = _localvarinfos[i];
        if (!s.WriteObject(lvi._name) || !WriteInteger(s, static_cast<SQInteger>(lvi._pos)) ||
            !WriteInteger(s, static_cast<SQInteger>(lvi._start_op)) ||
            !WriteInteger(s, static_cast<SQInteger>(lvi._end_op)))
            return false;
    }
    // Line infos, defaults and instructions go out as raw memory.
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART) || !s.SafeWrite(_lineinfos, static_cast<SQInteger>(sizeof(SQLineInfo)) * _nlineinfos))
        return false;
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART) || !s.SafeWrite(_defaultparams, static_cast<SQInteger>(sizeof(SQInteger)) * _ndefaultparams))
        return false;
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART) ||
        !s.SafeWrite(_instructions, static_cast<SQInteger>(sizeof(SQInstruction)) * _ninstructions))
        return false;
    if (!s.WriteTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < _nfunctions; i++) {
        if (!_funcproto(_functions[i])->Save(s))
            return false;
    }
    unsigned char generator = _bgenerator ? 1 : 0;
    return WriteInteger(s, _stacksize) && s.SafeWrite(&generator, 1) && WriteInteger(s, _varparams);
}

bool SQFunctionProto::Load(SQStream& s, SQObjectPtr& ret)
{
    // A top-level load starts at nesting depth 0.
    return LoadProto(s, ret, 0);
}

namespace {

// Reads every part into temporary vectors before making the prototype, so a stream that fails
// midway leaves no prototype and memory grows only with the bytes actually read. Each nested
// prototype recurses one level deeper; past 1000 levels the stream counts as corrupted.
bool LoadProto(SQStream& s, SQObjectPtr& ret, int depth)
{
    if (depth > kMaxNesting)
        return s.Fail(SQ_STREAM_CORRUPTED);
    SQObjectPtr sourcename, name;
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART) || !s.ReadObject(sourcename) || !s.ReadObject(name))
        return false;
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    SQInteger nliterals, nparameters, noutervalues, nlocalvarinfos, nlineinfos, ndefaultparams, ninstructions,
        nfunctions;
    SQInteger* counts[] = {&nliterals,  &nparameters,    &noutervalues,  &nlocalvarinfos,
                           &nlineinfos, &ndefaultparams, &ninstructions, &nfunctions};
    for (SQInteger* c : counts) {
        if (!ReadInteger(s, *c))
            return false;
        // Each count must lie in 0..kMaxCount.
        if (*c < 0 || *c > kMaxCount)
            return s.Fail(SQ_STREAM_CORRUPTED);
    }

    // every part is collected first, so that its memory grows only with the data really read
    SQObjectPtrVec literals, parameters, functions;
    SQOuterVarVec outers;
    SQLocalVarInfoVec locals;
    SQLineInfoVec lines;
    SQIntVec defaults;
    sqvector<SQInstruction> instructions;
    SQObjectPtr o;

    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nliterals; i++) {
        if (!s.ReadObject(o))
            return false;
        literals.push_back(o);
    }
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nparameters; i++) {
        if (!s.ReadObject(o))
            return false;
        parameters.push_back(o);
    }
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < noutervalues; i++) {
        SQInteger type;
        SQObjectPtr src;
        if (!ReadInteger(s, type) || !s.ReadObject(src) || !s.ReadObject(o))
            return false;
        // Only otLOCAL and otOUTER are accepted as outer kinds.
        if (type != otLOCAL && type != otOUTER)
            return s.Fail(SQ_STREAM_CORRUPTED);
        outers.push_back(SQOuterVar(o, src, static_cast<SQOuterType>(type)));
    }
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nlocalvarinfos; i++) {
        SQLocalVarInfo lvi;
        SQInteger pos, start, end;
        if (!s.ReadObject(lvi._name) || !ReadInteger(s, pos) || !ReadInteger(s, start) || !ReadInteger(s, end))
            return false;
        // Positions are stored unsigned; Verify checks _pos against the stack size.
        lvi._pos = static_cast<SQUnsignedInteger>(pos);
        lvi._start_op = static_cast<SQUnsignedInteger>(start);
        lvi._end_op = static_cast<SQUnsignedInteger>(end);
        locals.push_back(lvi);
    }
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART) || !ReadBlock(s, lines, nlineinfos))
        return false;
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART) || !ReadBlock(s, defaults, ndefaultparams))
        return false;
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART) || !ReadBlock(s, instructions, ninstructions))
        return false;
    if (!s.CheckTag(SQ_CLOSURESTREAM_PART))
        return false;
    for (SQInteger i = 0; i < nfunctions; i++) {
        if (!LoadProto(s, o, depth + 1))
            return false;
        functions.push_back(o);
    }
    SQInteger stacksize, varparams;
    unsigned char generator;
    if (!ReadInteger(s, stacksize) || !s.SafeRead(&generator, 1) || !ReadInteger(s, varparams))
        return false;
    // The stack size must fall in 0..0x10000, and the generator byte and the varparams flag must
    // each be 0 or 1.
    if (stacksize < 0 || stacksize > kMaxStackSize || generator > 1 || (varparams != 0 && varparams != 1))
        return s.Fail(SQ_STREAM_CORRUPTED);

    // Each vector holds exactly its count, because every loop above pushed one element per round
    // or failed.
    SQFunctionProto* f = SQFunctionProto::Create(s.ss, ninstructions, nliterals, nparameters, nfunctions,
                                                 noutervalues, nlineinfos, nlocalvarinfos, ndefaultparams);
    ret = f; // from here on a failure frees it
    f->_sourcename = sourcename;
    f->_name = name;
    for (SQInteger i = 0; i < nliterals; i++)
        f->_literals[i] = literals[static_cast<SQUnsignedInteger>(i)];
    for (SQInteger i = 0; i < nparameters; i++)
        f->_parameters[i] = parameters[static_cast<SQUnsignedInteger>(i)];
    for (SQInteger i = 0; i < noutervalues; i++) {
        f->_outervalues[i]._type = outers[static_cast<SQUnsignedInteger>(i)]._type;
        f->_outervalues[i]._src = outers[static_cast<SQUnsignedInteger>(i)]._src;
        f->_outervalues[i]._name = outers[static_cast<SQUnsignedInteger>(i)]._name;
    }
    for (SQInteger i = 0; i < nlocalvarinfos; i++) {
        const SQLocalVarInfo& lvi = locals[static_cast<SQUnsignedInteger>(i)];
        f->_localvarinfos[i]._name = lvi._name;
        f->_localvarinfos[i]._pos = lvi._pos;
        f->_localvarinfos[i]._start_op = lvi._start_op;
        f->_localvarinfos[i]._end_op = lvi._end_op;
    }
    // The copies are guarded because &v[0] is taken only on a non-empty vector.
    if (nlineinfos)
        memcpy(f->_lineinfos, &lines[0], static_cast<size_t>(nlineinfos) * sizeof(SQLineInfo));
    if (ndefaultparams)
        memcpy(f->_defaultparams, &defaults[0], static_cast<size_t>(ndefaultparams) * sizeof(SQInteger));
    if (ninstructions)
        memcpy(static_cast<void*>(f->_instructions), &instructions[0],
               static_cast<size_t>(ninstructions) * sizeof(SQInstruction));
    for (SQInteger i = 0; i < nfunctions; i++)
        f->_functions[i] = functions[static_cast<SQUnsignedInteger>(i)];
    f->_stacksize = stacksize;
    f->_bgenerator = generator != 0;
    f->_varparams = varparams;
    return true;
}

bool IsNameOrNull(const SQObjectPtr& o)
{
    return sq_type(o) == OT_STRING || sq_type(o) == OT_NULL;
}

} // namespace

// Checks a loaded prototype before it runs. In turn it checks the names and the parameter count,
// the local variable positions, and the outer sources and default indices against the enclosing
// frame. Then it checks each instruction's operands by shape, the control flow and the array
// appends, and finally every nested prototype with this one as parent. The top level is verified
// with a null parent, so it may have no outer values.
bool SQFunctionProto::Verify(const SQFunctionProto* parent) const
{
    const SQInteger s = _stacksize;
    const SQInteger n = _ninstructions;
    if (!IsNameOrNull(_sourcename) || !IsNameOrNull(_name))
        return false;
    // Needs at least one parameter, no more parameters than the stack size, and at least one
    // instruction, so that flow analysis has an entry point.
    if (_nparameters < 1 || _nparameters > s || n < 1)
        return false;
    for (SQInteger i = 0; i < _nparameters; i++) {
        if (sq_type(_parameters[i]) != OT_STRING)
            return false;
    }
    for (SQInteger i = 0; i < _nlocalvarinfos; i++) {
        if (sq_type(_localvarinfos[i]._name) != OT_STRING || _localvarinfos[i]._pos >= static_cast<SQUnsignedInteger>(s))
            return false;
    }
    // outer values and default parameters are taken from the enclosing function's frame
    if (!parent && _noutervalues != 0)
        return false;
    for (SQInteger i = 0; i < _noutervalues; i++) {
        const SQOuterVar& ov = _outervalues[i];
        if (sq_type(ov._name) != OT_STRING || sq_type(ov._src) != OT_INTEGER)
            return false;
        SQInteger src = _integer(ov._src);
        // A local source indexes the parent's stack and an outer source indexes the parent's outer
        // values. With a parent stack size of 8, source 7 passes and source 8 is refused.
        SQInteger limit = ov._type == otLOCAL ? parent->_stacksize : parent->_noutervalues;
        if (src < 0 || src >= limit)
            return false;
    }
    for (SQInteger i = 0; i < _ndefaultparams; i++) {
        // Default parameter indices must be non-negative; when there is a parent they must also
        // fall inside its stack.
        if (_defaultparams[i] < 0 || (parent && _defaultparams[i] >= parent->_stacksize))
            return false;
    }

    // Operand checks: reg tests for a register of this frame, target also accepts 255, lit tests
    // for a literal index, and outer tests for an outer value index.
    auto reg = [s](SQInteger r) { return r >= 0 && r < s; };
    auto target = [s](SQInteger r) { return r == 255 || (r >= 0 && r < s); };
    auto lit = [this](SQInteger l) { return l >= 0 && l < _nliterals; };
    // Jump offsets count from the next instruction: from index 5, offset -6 lands on 0 and offset
    // -7 is refused.
    auto jump = [n](SQInteger from, SQInteger offset) {
        SQInteger t = from + 1 + offset;
        return t >= 0 && t < n;
    };
    // A call's arguments start at first and must all fit: with a stack size of 8, first 6 with
    // count 2 passes and count 3 is refused.
    auto args = [s](SQInteger first, SQInteger count) { return first >= 0 && first < s && first + count <= s; };
    auto outer = [this](SQInteger o) { return o >= 0 && o < _noutervalues; };

    for (SQInteger i = 0; i < n; i++) {
        const SQInstruction& in = _instructions[i];
        const SQInteger a = in.opA, b = in.opB, c = in.opC, w = in.opW;
        bool ok = true;
        // SQOpcodeShape groups opcodes by the operands they use.
        switch (SQOpcodeShape(in.op)) {
        case SHAPE_NONE: // also the bytes above the set: they do nothing
            break;
        case SHAPE_A:
            ok = reg(a);
            break;
        case SHAPE_A_LIT:
            ok = reg(a) && lit(w);
            break;
        case SHAPE_A_LIT_B_LIT:
            ok = reg(a) && lit(w) && reg(b) && lit(c);
            break;
        case SHAPE_CALL:
            ok = target(a) && reg(w) && args(b, c);
            break;
        case SHAPE_A_W_B_C:
            ok = reg(a) && reg(w) && reg(b) && reg(c);
            break;
        case SHAPE_A_LIT_B_C:
            ok = reg(a) && lit(w) && reg(b) && reg(c);
            break;
        case SHAPE_A_LIT_B:
            ok = reg(a) && lit(w) && reg(b);
            break;
        case SHAPE_A_W:
            ok = reg(a) && reg(w);
            break;
        case SHAPE_T_W_B_C:
            ok = target(a) && reg(w) && reg(b) && reg(c);
            break;
        case SHAPE_A_W_B:
            ok = reg(a) && reg(w) && reg(b);
            break;
        case SHAPE_EQ:
            ok = reg(a) && reg(b) && (c != 0 ? lit(w) : reg(w));
            break;
        case SHAPE_RETURN:
            ok = a == 255 || reg(w);
            break;
        case SHAPE_NULLS:
            // A count below 1 touches nothing; otherwise a..a+w-1 must all be registers. With a
            // stack size of 8, a of 5 and w of 3 pass, while w of 4 is refused.
            ok = w < 1 || (reg(a) && a + w <= s);
            break;
        case SHAPE_JUMP:
            ok = jump(i, w);
            break;
        case SHAPE_A_B_JUMP:
            ok = reg(a) && reg(b) && jump(i, w);
            break;
        case SHAPE_A_JUMP:
            ok = reg(a) && jump(i, w);
            break;
        case SHAPE_T_OUTER_B:
            ok = target(a) && outer(w) && reg(b);
            break;
        case SHAPE_A_OUTER:
            ok = reg(a) && outer(w);
            break;
        case SHAPE_NEW_OBJECT:
            // Table and array sizes must lie between 0 and the instruction count. For a class, w
            // is -1 or a register and b is 255 or a register.
            if (c == NEW_TABLE || c == NEW_ARRAY)
                ok = reg(a) && w >= 0 && w <= n; // every slot or element takes an instruction
            else if (c == NEW_CLASS)
                ok = reg(a) && (w == -1 || reg(w)) && (b == 255 || reg(b));
            break;
        case SHAPE_APPEND:
            // b selects the append kind, up to APPEND_BOOL; for the kinds that read a register or
            // a literal, w is checked accordingly.
            ok = reg(a) && b <= APPEND_BOOL && (b != APPEND_FROM_STACK || reg(w)) && (b != APPEND_LITERAL || lit(w));
            break;
        case SHAPE_COMPOUND:
            // w packs two registers, one in its high 16 bits and one in its low 16 bits, so
            // 0x00030002 names registers 3 and 2.
            ok = reg(a) && reg(static_cast<SQInteger>(static_cast<SQUnsignedInteger32>(w) >> 16)) &&
                 reg(w & 0xFFFF) && reg(b);
            break;
        case SHAPE_W:
            ok = reg(w);
            break;
        case SHAPE_A_FUNC:
            ok = reg(a) && w >= 0 && w < _nfunctions;
            break;
        case SHAPE_YIELD:
            // Unlike a register, b may equal the stack size.
            ok = (a == 255 || reg(w)) && b <= s;
            break;
        case SHAPE_FOREACH:
            ok = reg(a) && reg(b) && reg(b + 2) && jump(i, w);
            break;
        case SHAPE_POST_FOREACH:
            // This jump goes to i + w, which is what jump(i, w - 1) tests.
            ok = reg(a) && jump(i, w - 1);
            break;
        case SHAPE_SLOT_ATTRS:
            // With SLOT_HAS_ATTRIBUTES set, the register just below b is read as well.
            ok = reg(w) && reg(b) && reg(c) && (!(a & SLOT_HAS_ATTRIBUTES) || reg(b - 1));
            break;
        }
        if (!ok)
            return false;
    }
    // VerifyFlow fills depth with each reachable instruction's trap count, which VerifyAppends
    // then uses.
    sqvector<SQInteger> depth;
    if (!VerifyFlow(depth) || !VerifyAppends(depth))
        return false;
    // Each nested entry must be a prototype and must pass with this one as parent.
    for (SQInteger i = 0; i < _nfunctions; i++) {
        if (sq_type(_functions[i]) != OT_FUNCPROTO || !_funcproto(_functions[i])->Verify(this))
            return false;
    }
    return true;
}

// Follows every path from the first instruction with the number of exception traps the frame
// holds: no path may run past the last instruction, pop more traps than it pushed, or reach an
// instruction with two different trap counts; returns and tail calls leave with none.
bool SQFunctionProto::VerifyFlow(sqvector<SQInteger>& depth) const
{
    const SQInteger n = _ninstructions;
    // -1 marks an instruction that no path has reached.
    depth.resize(static_cast<SQUnsignedInteger>(n), -1);
    sqvector<SQInteger> work;
    depth[0] = 0;
    work.push_back(0);
    // Records the trap count at a successor. An out-of-range successor fails, a first visit
    // schedules it, and a revisit must agree. Example: if one path reaches index 10 with one trap
    // and another reaches it with none, verification fails.
    auto flow = [&](SQInteger to, SQInteger d) {
        if (to < 0 || to >= n)
            return false;
        SQInteger& known = depth[static_cast<SQUnsignedInteger>(to)];
        if (known == -1) {
            known = d;
            work.push_back(to);
            return true;
        }
        return known == d;
    };
    while (!work.empty()) {
        const SQInteger i = work.back();
        work.pop_back();
        const SQInteger d = depth[static_cast<SQUnsignedInteger>(i)];
        const SQInstruction& in = _instructions[i];
        const SQInteger w = in.opW;
        bool ok;
        switch (in.op) {
        case OP_RETURN:
            // A return must leave with no trap open.
            ok = d == 0;
            break;
        case OP_THROW:
            // A throw ends the path.
            ok = true;
            break;
        case OP_TAIL_CALL:
            // A tail call needs no open traps and still falls through to the next instruction.
            ok = d == 0 && flow(i + 1, d);
            break;
        case OP_JUMP:
            ok = flow(i + 1 + w, d);
            break;
        case OP_JUMP_CMP:
        case OP_JUMP_IF_FALSE:
        case OP_AND:
        case OP_OR:
            ok = flow(i + 1, d) && flow(i + 1 + w, d);
            break;
        case OP_PUSH_TRAP:
            ok = flow(i + 1, d + 1) && flow(i + 1 + w, d); // the handler runs with the trap gone
            break;
        case OP_POP_TRAP:
            // opA traps are popped, and never more than are open: with one trap open, popping 2
            // fails.
            ok = in.opA <= d && flow(i + 1, d - in.opA);
            break;
        case OP_FOREACH:
            // Three successors: the next two instructions and the jump target.
            ok = flow(i + 1, d) && flow(i + 2, d) && flow(i + 1 + w, d);
            break;
        case OP_POST_FOREACH:
            ok = flow(i + 1, d) && flow(i + w, d);
            break;
        default:
            // Every other instruction falls through, so falling off the last instruction fails in
            // flow.
            ok = flow(i + 1, d);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// OP_APPEND_ARRAY trusts its register to hold an array: the compiler emits it only for the array
// it has just made. Follows every path with the registers that surely hold an array made by
// OP_NEW_OBJECT and not written since, and the registers that an open outer value of a nested
// closure may change at any call; every append must find its register among the first and not
// among the second. A handler starts knowing no array, with the outers open at its OP_PUSH_TRAP
// and those of every closure made inside a try (an error leaves the outers of its frame open).
bool SQFunctionProto::VerifyAppends(const sqvector<SQInteger>& depth) const
{
    typedef std::bitset<256> Regs; // an append names its register in one byte
    const SQInteger n = _ninstructions;
    bool any = false;
    // With no append there is nothing to prove.
    for (SQInteger i = 0; i < n && !any; i++)
        any = _instructions[i].op == OP_APPEND_ARRAY;
    if (!any)
        return true;

    // Registers of this frame that nested function w captures as local outer values; sources
    // outside 0..255 are ignored.
    auto captured = [this](SQInteger w) {
        Regs r;
        if (sq_type(_functions[w]) != OT_FUNCPROTO)
            return r; // refused when the nested functions are verified
        const SQFunctionProto* f = _funcproto(_functions[w]);
        for (SQInteger i = 0; i < f->_noutervalues; i++) {
            const SQOuterVar& ov = f->_outervalues[i];
            // (the nested prototype is verified later: its sources may still be anything)
            if (ov._type == otLOCAL && sq_type(ov._src) == OT_INTEGER && _integer(ov._src) >= 0 &&
                _integer(ov._src) < 256)
                r.set(static_cast<size_t>(_integer(ov._src)));
        }
        return r;
    };
    // madeInTry[d]: registers captured by the closures made at a trap depth of d or more
    std::vector<Regs> madeInTry;
    // Collects, by trap depth, the registers captured by closures made inside a try. Unreached
    // instructions have depth -1 and are skipped.
    for (SQInteger i = 0; i < n; i++) {
        const SQInteger d = depth[static_cast<SQUnsignedInteger>(i)];
        if (_instructions[i].op != OP_CLOSURE || d <= 0)
            continue;
        if (madeInTry.size() <= static_cast<size_t>(d))
            madeInTry.resize(static_cast<size_t>(d) + 1);
        madeInTry[static_cast<size_t>(d)] |= captured(_instructions[i].opW);
    }
    // Folds deeper levels into shallower ones so that each level covers its own depth and every
    // deeper one. Captures of r3 at depth 1 and r5 at depth 2 give {3, 5} at level 1 and {5} at
    // level 2.
    for (size_t d = madeInTry.size(); d > 1; d--)
        madeInTry[d - 2] |= madeInTry[d - 1];

    // arrays holds the registers that surely hold a fresh array, open holds the registers an open
    // outer may change, and seen records whether the instruction has been reached.
    struct State {
        Regs arrays, open;
        bool seen = false;
    };
    std::vector<State> at(static_cast<size_t>(n));
    std::vector<SQInteger> work;
    // Merges a state into a successor: known arrays intersect, open registers unite, and open
    // registers are removed from the arrays. A successor is revisited only when its state changes.
    // Arrays only shrink and open only grows, so the loop ends.
    auto flow = [&](SQInteger to, const Regs& arrays, const Regs& open) {
        State& s = at[static_cast<size_t>(to)];
        Regs a = arrays & ~open;
        if (!s.seen) {
            s.seen = true;
            s.arrays = a;
            s.open = open;
            work.push_back(to);
            return;
        }
        Regs na = s.arrays & a, no = s.open | open;
        if (na != s.arrays || no != s.open) {
            s.arrays = na & ~no;
            s.open = no;
            work.push_back(to);
        }
    };
    // The entry point knows no arrays and no open outers.
    flow(0, Regs(), Regs());
    while (!work.empty()) {
        const SQInteger i = work.back();
        work.pop_back();
        const SQInstruction& in = _instructions[i];
        const SQInteger a = in.opA, b = in.opB, c = in.opC, w = in.opW;
        Regs arrays = at[static_cast<size_t>(i)].arrays, open = at[static_cast<size_t>(i)].open;
        auto kill = [&arrays](SQInteger r) {
            if (r >= 0 && r < 256)
                arrays.reset(static_cast<size_t>(r));
        };
        auto killFrom = [&arrays](SQInteger r) {
            for (SQInteger k = r < 0 ? 0 : r; k < 256; k++)
                arrays.reset(static_cast<size_t>(k));
        };
        // First comes the instruction's effect on the state: which registers it writes, opens or
        // closes.
        switch (in.op) {
        case OP_LINE:
        case OP_JUMP:
        case OP_JUMP_CMP:
        case OP_JUMP_IF_FALSE:
        case OP_POST_FOREACH:
        case OP_PUSH_TRAP:
        case OP_POP_TRAP:
        case OP_NEW_SLOT_ATTRS:
        case OP_RETURN:
        case OP_THROW:
        case OP_APPEND_ARRAY:
            break;
        case OP_TAIL_CALL:
        case OP_CALL:
            kill(a);
            killFrom(b); // the callee's frame starts at the first argument
            break;
        case OP_LOAD_LITERAL2:
        case OP_MOVE2:
            kill(a);
            kill(b);
            break;
        case OP_PREP_CALL:
        case OP_PREP_CALL_LITERAL:
            kill(a);
            kill(c);
            break;
        case OP_LOAD_NULLS:
            for (SQInteger k = 0; k < w && a + k < 256; k++)
                kill(a + k);
            break;
        case OP_INC_LOCAL:
            kill(w);
            break;
        case OP_POST_INC_LOCAL:
            kill(a);
            kill(w);
            break;
        case OP_NEW_OBJECT:
            kill(a);
            // Only an array made here becomes known; a table or a class does not.
            if (c == NEW_ARRAY && a < 256)
                arrays.set(static_cast<size_t>(a));
            break;
        case OP_CLOSURE:
            kill(a);
            // Registers captured by the new closure become open until they are closed.
            open |= captured(w);
            break;
        case OP_CLOSE_OUTERS:
            // Registers from w upward are no longer open.
            for (SQInteger k = w < 0 ? 0 : w; k < 256; k++)
                open.reset(static_cast<size_t>(k));
            break;
        case OP_YIELD:
            kill(0); // this comes back through a weak reference
            kill(w);
            killFrom(b); // registers from the count on are not kept while suspended
            break;
        case OP_FOREACH:
            // The iteration writes three registers, starting at b.
            kill(b);
            kill(b + 1);
            kill(b + 2);
            break;
        default:
            kill(a); // every other instruction writes at most its target
            break;
        }
        // Then come the successors, the same ones as in VerifyFlow.
        switch (in.op) {
        case OP_RETURN:
        case OP_THROW:
            break;
        case OP_JUMP:
            flow(i + 1 + w, arrays, open);
            break;
        case OP_JUMP_CMP:
        case OP_JUMP_IF_FALSE:
        case OP_AND:
        case OP_OR:
            flow(i + 1, arrays, open);
            flow(i + 1 + w, arrays, open);
            break;
        case OP_PUSH_TRAP:
            flow(i + 1, arrays, open);
            {
                // the try runs one trap deeper than its OP_PUSH_TRAP
                const size_t d = static_cast<size_t>(depth[static_cast<SQUnsignedInteger>(i)]) + 1;
                // The handler knows no arrays. It treats as open both what was open here and every
                // register captured by closures made at the try's depth or deeper; with
                // madeInTry[1] = {3}, register 3 is open at the handler of a depth-0 trap.
                flow(i + 1 + w, Regs(), d < madeInTry.size() ? open | madeInTry[d] : open);
            }
            break;
        case OP_FOREACH:
            flow(i + 1, arrays, open);
            flow(i + 2, arrays, open);
            flow(i + 1 + w, arrays, open);
            break;
        case OP_POST_FOREACH:
            flow(i + 1, arrays, open);
            flow(i + w, arrays, open);
            break;
        default:
            // The last instruction has no next one; VerifyFlow has already refused a fall-through
            // there.
            if (i + 1 < n)
                flow(i + 1, arrays, open);
            break;
        }
    }
    // Only reachable appends are checked, and each must find its register among the known arrays.
    for (SQInteger i = 0; i < n; i++) {
        const State& s = at[static_cast<size_t>(i)];
        if (s.seen && _instructions[i].op == OP_APPEND_ARRAY && !s.arrays.test(_instructions[i].opA))
            return false;
    }
    return true;
}

// Header: a head tag and the sizes of SQChar, SQInteger and SQFloat written as tags, then the
// prototype tree, then a tail tag.
bool SQStream::SaveClosure(SQFunctionProto* f)
{
    return WriteTag(SQ_CLOSURESTREAM_HEAD) && WriteTag(sizeof(SQChar)) && WriteTag(sizeof(SQInteger)) &&
           WriteTag(sizeof(SQFloat)) && f->Save(*this) && WriteTag(SQ_CLOSURESTREAM_TAIL);
}

// Refuses a stream written with other type sizes, loads the prototype tree and checks the tail
// tag. It then verifies the tree with no parent before handing it out; a refused prototype is
// released along with func.
bool SQStream::LoadClosure(SQObjectPtr& out)
{
    SQObjectPtr func;
    if (!CheckTag(SQ_CLOSURESTREAM_HEAD) || !CheckTag(sizeof(SQChar)) || !CheckTag(sizeof(SQInteger)) ||
        !CheckTag(sizeof(SQFloat)))
        return false;
    if (!SQFunctionProto::Load(*this, func))
        return false;
    if (!CheckTag(SQ_CLOSURESTREAM_TAIL))
        return false;
    if (!_funcproto(func)->Verify(nullptr))
        return Fail(SQ_STREAM_CORRUPTED);
    out = func;
    return true;
}

// ---- the parts that run against a VM ------------------------------------------------------------
#if __has_include("sqvm.h")
#include "sqvm.h"

// Finds the nseq-th local live at instruction nop, where start ≤ nop ≤ end. It pushes that local's
// value from the frame at stackbase and returns its name, or nullptr when fewer locals are live.
// Example: with a live over 0..10 and b over 5..20, nop 7 with nseq 1 pushes b.
const SQChar* SQFunctionProto::GetLocal(SQVM* vm, SQUnsignedInteger stackbase, SQUnsignedInteger nseq,
                                        SQUnsignedInteger nop)
{
    for (SQInteger i = 0; i < _nlocalvarinfos; i++) {
        const SQLocalVarInfo& lvi = _localvarinfos[i];
        if (lvi._start_op <= nop && lvi._end_op >= nop) {
            if (nseq == 0) {
                vm->Push(vm->stack[stackbase + lvi._pos]);
                return _stringval(lvi._name);
            }
            nseq--;
        }
    }
    return nullptr;
}

// Each VM entry builds a stream on the stack and turns the stream's stored error into a VM error.
bool SQFunctionProto::Save(SQVM* v, SQUserPointer up, SQWRITEFUNC write)
{
    SQStream s;
    s.ss = _ss(v);
    s.up = up;
    s.write = write;
    if (!Save(s)) {
        v->Raise_Error("%s", s.error);
        return false;
    }
    return true;
}

bool SQFunctionProto::Load(SQVM* v, SQUserPointer up, SQREADFUNC read, SQObjectPtr& ret)
{
    SQStream s;
    s.ss = _ss(v);
    s.up = up;
    s.read = read;
    if (!Load(s, ret)) {
        v->Raise_Error("%s", s.error);
        return false;
    }
    return true;
}

bool SQClosure::Save(SQVM* v, SQUserPointer up, SQWRITEFUNC write)
{
    SQStream s;
    s.ss = _ss(v);
    s.up = up;
    s.write = write;
    if (!s.SaveClosure(_function)) {
        v->Raise_Error("%s", s.error);
        return false;
    }
    return true;
}

bool SQClosure::Load(SQVM* v, SQUserPointer up, SQREADFUNC read, SQObjectPtr& ret)
{
    SQStream s;
    s.ss = _ss(v);
    s.up = up;
    s.read = read;
    SQObjectPtr func;
    if (!s.LoadClosure(func)) {
        v->Raise_Error("%s", s.error);
        return false;
    }
    // The new closure's root is a weak reference to the VM's root table when that slot holds a
    // table, and none otherwise.
    SQWeakRef* root = sq_type(v->rootTable) == OT_TABLE ? _table(v->rootTable)->GetWeakRef(OT_TABLE) : nullptr;
    ret = SQClosure::Create(_ss(v), _funcproto(func), root);
    return true;
}
#endif
