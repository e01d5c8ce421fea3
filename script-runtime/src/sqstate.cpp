// The shared state: construction and teardown, string interning, the reference table, type
// masks, default delegates and the cycle collector.
#include "sqpcheader.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

// ---- type masks and default delegates -----------------------------------------------------------

bool CompileTypemask(SQIntVec& res, const SQChar* typemask)
{
    // Each letter ORs a type bit into the running mask. A '|' after a letter keeps the same mask
    // open for more alternatives; any other follower ends the parameter and pushes the mask.
    // Example "n|s.": 'n' gives float|integer, '|' goes on, 's' adds string and is followed by
    // '.', so float|integer|string is pushed; then '.' pushes -1. That makes two entries.
    SQInteger i = 0;
    SQInteger mask = 0;
    while (typemask[i] != 0) {
        switch (typemask[i]) {
        case 'o': mask |= _RT_NULL; break;
        case 'i': mask |= _RT_INTEGER; break;
        case 'f': mask |= _RT_FLOAT; break;
        case 'n': mask |= (_RT_FLOAT | _RT_INTEGER); break;
        case 's': mask |= _RT_STRING; break;
        case 't': mask |= _RT_TABLE; break;
        case 'a': mask |= _RT_ARRAY; break;
        case 'u': mask |= _RT_USERDATA; break;
        case 'c': mask |= (_RT_CLOSURE | _RT_NATIVECLOSURE); break;
        case 'b': mask |= _RT_BOOL; break;
        case 'g': mask |= _RT_GENERATOR; break;
        case 'p': mask |= _RT_USERPOINTER; break;
        case 'v': mask |= _RT_THREAD; break;
        case 'x': mask |= _RT_INSTANCE; break;
        case 'y': mask |= _RT_CLASS; break;
        case 'r': mask |= _RT_WEAKREF; break;
        // '.' accepts any type. It overwrites the running mask with all bits set and pushes it at
        // once as a parameter of its own.
        case '.':
            mask = -1;
            res.push_back(mask);
            i++;
            mask = 0;
            continue;
        // Spaces are skipped and do not end the parameter being built.
        case ' ':
            i++;
            continue;
        default:
            // An unknown character fails the whole mask. Entries pushed before it stay in res.
            return false;
        }
        i++;
        if (typemask[i] == '|') {
            i++;
            // A trailing '|' is refused, since its mask would never be pushed.
            if (typemask[i] == 0)
                return false;
            continue;
        }
        // The parameter is complete and the next character starts a fresh mask.
        res.push_back(mask);
        mask = 0;
    }
    return true;
}

SQTable* CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz)
{
    // The table is held by a local handle, so an early return releases it together with everything
    // already put in it.
    SQObjectPtr table(SQTable::Create(ss, 0));
    // The list ends at the first entry whose name is null.
    for (SQInteger i = 0; funcz[i].name != nullptr; i++) {
        SQNativeClosure* nc = SQNativeClosure::Create(ss, funcz[i].f, 0);
        // The closure is held by this handle while its check fields are filled in; the table's
        // slot adds a reference of its own.
        SQObjectPtr closure(nc);
        nc->_nparamscheck = funcz[i].nparamscheck;
        nc->_name = SQString::Create(ss, funcz[i].name);
        if (funcz[i].typemask && !CompileTypemask(nc->_typecheck, funcz[i].typemask))
            return nullptr;
        _table(table)->NewSlot(SQObjectPtr(SQString::Create(ss, funcz[i].name)), closure);
    }
    // hand the table over without its reference: the caller's value takes the first one
    SQTable* t = _table(table);
    // The count is raised before Null, so Null cannot drop it to zero and free the table. The
    // decrement then leaves the count at zero. Example: 1 held by the handle, 2 after the
    // increment, 1 after Null, 0 returned. The caller's handle then brings it back to 1.
    t->_uiRef++;
    table.Null();
    t->_uiRef--;
    return t;
}

// ---- the shared state ---------------------------------------------------------------------------

SQSharedState::SQSharedState()
{
    // Only pointers and the pad size are set here; Init makes the allocations.
    _metamethods = nullptr;
    _systemstrings = nullptr;
    _stringtable = nullptr;
    _gc_chain = nullptr;
    _scratchpad = nullptr;
    _scratchpadsize = 0;
}

namespace {

void SetDelegateTable(SQObjectPtr& slot, SQTable* t)
{
    // Assigning a table pointer increments that table's count, so a null from
    // CreateDefaultDelegate is turned into an empty slot instead.
    if (t)
        slot = t;
    else
        slot.Null();
}

// Finalizes every object of the chain that starts at `first`. Each object is held while it is
// finalized, and so is the next one, so that releases caused by finalizing do not free the object
// the walk stands on; an object that nothing else holds is freed after its finalization.
void FinalizeChain(SQCollectable* first)
{
    SQCollectable* t = first;
    if (!t)
        return;
    // The first object is held before its Finalize runs.
    t->_uiRef++;
    while (t) {
        t->Finalize();
        // The next link is read only after Finalize, because releases made while finalizing can
        // unlink neighbours.
        SQCollectable* nx = t->_next;
        // The next object is held before the current one is dropped, so freeing the current one
        // cannot free the next.
        if (nx)
            nx->_uiRef++;
        // This drops the walk's own hold. If nothing else holds the object, Release frees it and
        // its destructor unlinks it from the chain.
        if (--t->_uiRef == 0)
            t->Release();
        t = nx;
    }
}

} // namespace

void SQSharedState::Init()
{
    _scratchpad = nullptr;
    _scratchpadsize = 0;
    _gc_chain = nullptr;
    // The string table comes first, because every SQString::Create below interns through it.
    _stringtable = static_cast<SQStringTable*>(SQ_MALLOC(sizeof(SQStringTable)));
    new (_stringtable) SQStringTable(this);
    _metamethods = sq_new<SQObjectPtrVec>();
    _systemstrings = sq_new<SQObjectPtrVec>();
    // Maps each metamethod name to its number.
    _metamethodsmap = SQTable::Create(this, MT_LAST - 1);

    static const SQChar* const systemstrings[] = {"null",    "table",    "array",       "closure",  "string",
                                                  "userdata", "integer", "float",       "userpointer", "function",
                                                  "generator", "thread", "class",       "instance", "bool"};
    // The vector keeps one reference to each name for the life of the state.
    for (const SQChar* s : systemstrings)
        _systemstrings->push_back(SQString::Create(this, s));

    static const SQChar* const metamethods[] = {MM_ADD,     MM_SUB,     MM_MUL,      MM_DIV,     MM_UNM,    MM_MODULO,
                                                MM_SET,     MM_GET,     MM_TYPEOF,   MM_NEXTI,   MM_CMP,    MM_CALL,
                                                MM_CLONED,  MM_NEWSLOT, MM_DELSLOT,  MM_TOSTRING, MM_NEWMEMBER,
                                                MM_INHERITED};
    static_assert(sizeof(metamethods) / sizeof(metamethods[0]) == MT_LAST, "one name per metamethod");
    // Each name is stored at its position, which follows SQMetaMethod order; the static_assert
    // checks the count. The map returns that position, e.g. "_cmp" → 10.
    for (const SQChar* name : metamethods) {
        _metamethods->push_back(SQString::Create(this, name));
        _table(_metamethodsmap)
            ->NewSlot(_metamethods->back(), SQObjectPtr(static_cast<SQInteger>(_metamethods->size() - 1)));
    }
    _constructoridx = SQString::Create(this, "constructor");
    _registry = SQTable::Create(this, 0);
    _consts = SQTable::Create(this, 0);
    // A delegate whose list holds a bad typemask is left null.
    SetDelegateTable(_table_default_delegate, CreateDefaultDelegate(this, _table_default_delegate_funcz));
    SetDelegateTable(_array_default_delegate, CreateDefaultDelegate(this, _array_default_delegate_funcz));
    SetDelegateTable(_string_default_delegate, CreateDefaultDelegate(this, _string_default_delegate_funcz));
    SetDelegateTable(_number_default_delegate, CreateDefaultDelegate(this, _number_default_delegate_funcz));
    SetDelegateTable(_closure_default_delegate, CreateDefaultDelegate(this, _closure_default_delegate_funcz));
    SetDelegateTable(_generator_default_delegate, CreateDefaultDelegate(this, _generator_default_delegate_funcz));
    SetDelegateTable(_thread_default_delegate, CreateDefaultDelegate(this, _thread_default_delegate_funcz));
    SetDelegateTable(_class_default_delegate, CreateDefaultDelegate(this, _class_default_delegate_funcz));
    SetDelegateTable(_instance_default_delegate, CreateDefaultDelegate(this, _instance_default_delegate_funcz));
    SetDelegateTable(_weakref_default_delegate, CreateDefaultDelegate(this, _weakref_default_delegate_funcz));
}

SQSharedState::~SQSharedState()
{
    // The host's release hook runs first, while every runtime object still exists.
    if (_releasehook) {
        _releasehook(_foreignptr, 0);
        _releasehook = nullptr;
    }
    _constructoridx.Null();
    // These tables are finalized before their handles are dropped, so cycles through their
    // contents do not keep objects alive.
    for (SQObjectPtr* t : {&_registry, &_consts, &_metamethodsmap}) {
        if (sq_type(*t) == OT_TABLE)
            _table(*t)->Finalize();
    }
    _registry.Null();
    _consts.Null();
    _metamethodsmap.Null();
    while (_systemstrings && !_systemstrings->empty()) {
        _systemstrings->back().Null();
        _systemstrings->pop_back();
    }
    // The root VM is finalized before its handle is dropped, emptying what it holds.
    if (sq_type(_root_vm) == OT_THREAD)
        static_cast<SQCollectable*>(_refcounted(_root_vm))->Finalize();
    _root_vm.Null();
    _table_default_delegate.Null();
    _array_default_delegate.Null();
    _string_default_delegate.Null();
    _number_default_delegate.Null();
    _closure_default_delegate.Null();
    _generator_default_delegate.Null();
    _thread_default_delegate.Null();
    _class_default_delegate.Null();
    _instance_default_delegate.Null();
    _weakref_default_delegate.Null();
    // This nulls every entry the host pinned through the reference table, so those entries no
    // longer keep objects alive.
    _refs_table.Finalize();

    // final sweep: finalize everything still alive, then free what finalizing could not
    FinalizeChain(_gc_chain);
    // Each pass takes the chain head again, because freeing an object unlinks it from _gc_chain.
    while (_gc_chain) {
        SQCollectable* c = _gc_chain;
        // An instance's hook runs once with its count raised, so the hook cannot free the instance
        // while it runs. The count is then forced to zero and the instance is released whatever
        // else still counts it.
        if (c->GetType() == OT_INSTANCE) {
            // an instance's release hook may keep it alive: the hook runs once, then it goes
            SQInstance* inst = static_cast<SQInstance*>(c);
            SQRELEASEHOOK hook = inst->_hook;
            inst->_hook = nullptr;
            if (hook) {
                inst->_uiRef++;
                hook(inst->_userpointer, 0);
            }
            inst->_uiRef = 0;
            inst->Release();
            continue;
        }
        c->_uiRef++;
        // Release is called directly, so the object goes even if something still counts it.
        c->Release();
    }

    // The containers and the string table are freed only after the sweep has freed every
    // collectable object.
    if (_systemstrings)
        sq_delete(_systemstrings);
    if (_metamethods)
        sq_delete(_metamethods);
    if (_stringtable) {
        _stringtable->~SQStringTable();
        SQ_FREE(_stringtable, sizeof(SQStringTable));
    }
    if (_scratchpad)
        SQ_FREE(_scratchpad, static_cast<SQUnsignedInteger>(_scratchpadsize));
}

SQInteger SQSharedState::GetMetaMethodIdxByName(const SQObjectPtr& name)
{
    // A non-string or a name missing from the map gives -1; "_add" gives 0.
    if (sq_type(name) != OT_STRING)
        return -1;
    SQObjectPtr ret;
    if (_table(_metamethodsmap)->Get(name, ret))
        return _integer(ret);
    return -1;
}

SQChar* SQSharedState::GetScratchPad(SQInteger size)
{
    // A size of zero or less returns the current pad unchanged, which may be null. A pad that is
    // too small grows to 1.5 times the request; one at least 32 times the request is halved.
    // Example: a request of 100 on an empty pad makes it 150. A later request of 4 gives 150 / 32
    // = 4 >= 4, so the pad shrinks to 75.
    if (size > 0) {
        SQInteger newsize = -1;
        if (_scratchpadsize < size)
            newsize = size + (size >> 1);
        else if (_scratchpadsize / 32 >= size) // the pad is 32 times larger than needed
            newsize = _scratchpadsize >> 1;
        if (newsize > 0) {
            _scratchpad = static_cast<SQChar*>(SQ_REALLOC(_scratchpad, static_cast<SQUnsignedInteger>(_scratchpadsize),
                                                          static_cast<SQUnsignedInteger>(newsize)));
            _scratchpadsize = newsize;
        }
    }
    return _scratchpad;
}

// ---- the collector ------------------------------------------------------------------------------

void SQSharedState::MarkCollectable(SQCollectable* c, SQCollectable** gray)
{
    // An object already marked is skipped. Each object therefore enters the work list once, and
    // cycles end.
    if (c->_uiRef & MARK_FLAG)
        return;
    c->_uiRef |= MARK_FLAG;
    // The object moves off the live chain, so what stays on _gc_chain after marking is what no
    // root reaches.
    SQCollectable::RemoveFromChain(&c->_sharedstate->_gc_chain, c);
    SQCollectable::AddToChain(gray, c);
}

void SQSharedState::MarkObject(const SQObject& o, SQCollectable** gray)
{
    // Only these tags are collectable. Strings, weak references and scalars are never marked and
    // never leave the chain.
    switch (sq_type(o)) {
    case OT_TABLE:
    case OT_ARRAY:
    case OT_USERDATA:
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_GENERATOR:
    case OT_THREAD:
    case OT_CLASS:
    case OT_INSTANCE:
    case OT_OUTER:
    case OT_FUNCPROTO:
        MarkCollectable(static_cast<SQCollectable*>(_refcounted(o)), gray);
        break;
    default:
        break;
    }
}

void SQSharedState::RunMark(SQVM*, SQCollectable** tchain)
{
    // The roots are the root VM, the host's pinned references, these three tables and every
    // default delegate.
    SQCollectable* gray = nullptr;
    MarkObject(_root_vm, &gray);
    _refs_table.Mark(&gray);
    MarkObject(_registry, &gray);
    MarkObject(_consts, &gray);
    MarkObject(_metamethodsmap, &gray);
    MarkObject(_table_default_delegate, &gray);
    MarkObject(_array_default_delegate, &gray);
    MarkObject(_string_default_delegate, &gray);
    MarkObject(_number_default_delegate, &gray);
    MarkObject(_generator_default_delegate, &gray);
    MarkObject(_thread_default_delegate, &gray);
    MarkObject(_closure_default_delegate, &gray);
    MarkObject(_class_default_delegate, &gray);
    MarkObject(_instance_default_delegate, &gray);
    MarkObject(_weakref_default_delegate, &gray);
    // the work list: each object leaves it for the marked chain and marks what it references
    while (gray) {
        SQCollectable* c = gray;
        SQCollectable::RemoveFromChain(&gray, c);
        SQCollectable::AddToChain(tchain, c);
        c->Mark(&gray);
    }
}

namespace {

// Puts a whole chain in front of *chain.
void SpliceChain(SQCollectable** chain, SQCollectable* head)
{
    // This walks to the end of the spliced chain, so it costs one step per object in it.
    if (!head)
        return;
    SQCollectable* last = head;
    while (last->_next)
        last = last->_next;
    last->_next = *chain;
    if (*chain)
        (*chain)->_prev = last;
    head->_prev = nullptr;
    *chain = head;
}

} // namespace

SQInteger SQSharedState::CollectGarbage(SQVM* vm)
{
    SQInteger n = 0;
    SQCollectable* tchain = nullptr;
    // After marking, the reachable objects sit marked on tchain and the unreachable ones on
    // _gc_chain.
    RunMark(vm, &tchain);

    // what stayed on the chain is unreachable: finalizing breaks its cycles. Every unreachable
    // object counts, also those freed by reference counting while others are finalized.
    for (SQCollectable* u = _gc_chain; u; u = u->_next)
        n++;
    // Finalizing the unreachable objects breaks their cycles; those that nothing else holds are
    // freed during the walk.
    FinalizeChain(_gc_chain);
    // The mark flags must be cleared, or the next collection would skip these objects as already
    // marked.
    for (SQCollectable* t = tchain; t; t = t->_next)
        t->UnMark();
    // objects that survived their finalization (held from outside the roots) stay on the chain
    SQCollectable* survivors = _gc_chain;
    _gc_chain = tchain;
    SpliceChain(&_gc_chain, survivors);
    return n;
}

SQInteger SQSharedState::ResurrectUnreachable(SQObjectPtr& out)
{
    SQCollectable* tchain = nullptr;
    RunMark(nullptr, &tchain);
    // The unreachable objects are taken off the state's chain before the array is created, so the
    // new array goes onto the live chain.
    SQCollectable* resurrected = _gc_chain;
    _gc_chain = tchain;
    SQInteger n = 0;
    // The output stays null when nothing is unreachable.
    out.Null();
    if (resurrected) {
        SQArray* ret = SQArray::Create(this, 0);
        out = ret;
        for (SQCollectable* t = resurrected; t; t = t->_next) {
            SQObjectType type = t->GetType();
            // Function prototypes and outers are counted but not put in the array. Every
            // unreachable object is kept alive, because the array holds a reference to each object
            // it contains.
            if (type != OT_FUNCPROTO && type != OT_OUTER) {
                SQObject sqo;
                sqo._type = type;
                sqo._unVal.raw = 0;
                sqo._unVal.pRefCounted = t;
                ret->Append(sqo);
            }
            n++;
        }
        // The resurrected objects rejoin the live chain.
        SpliceChain(&_gc_chain, resurrected);
    }
    // This unmarks the whole chain, so the next collection sees every object again.
    for (SQCollectable* t = _gc_chain; t; t = t->_next)
        t->UnMark();
    return n;
}

// ---- string table -------------------------------------------------------------------------------

SQStringTable::SQStringTable(SQSharedState* ss)
{
    _sharedstate = ss;
    // The bucket count stays a power of two: indexing masks the hash with _numofslots - 1, and
    // Resize only doubles.
    AllocNodes(4);
    _slotused = 0;
}

SQStringTable::~SQStringTable()
{
    SQ_FREE(_strings, sizeof(SQString*) * _numofslots);
    _strings = nullptr;
}

void SQStringTable::AllocNodes(SQInteger size)
{
    _numofslots = static_cast<SQUnsignedInteger>(size);
    _strings = static_cast<SQString**>(SQ_MALLOC(sizeof(SQString*) * _numofslots));
    memset(static_cast<void*>(_strings), 0, sizeof(SQString*) * _numofslots);
}

SQString* SQStringTable::Add(const SQChar* news, SQInteger len)
{
    // A negative length means the text is measured with strlen.
    if (len < 0)
        len = static_cast<SQInteger>(strlen(news));
    SQHash newhash = _hashstr(news, static_cast<size_t>(len));
    SQHash h = newhash & (_numofslots - 1);
    for (SQString* s = _strings[h]; s; s = s->_next) {
        // Equal lengths with equal bytes return the existing string. Two empty strings match on
        // length alone.
        if (s->_len == len && (len == 0 || !memcmp(news, s->_val, static_cast<size_t>(len))))
            return s; // already interned
    }
    // One block holds the string and its text; the terminator is written at _val[len].
    SQString* t = static_cast<SQString*>(SQ_MALLOC(SQString::AllocSize(len)));
    new (t) SQString;
    t->_sharedstate = _sharedstate;
    if (len)
        memcpy(t->_val, news, static_cast<size_t>(len));
    t->_val[len] = '\0';
    t->_len = len;
    t->_hash = newhash;
    t->_next = _strings[h];
    _strings[h] = t;
    _slotused++;
    // The table grows once strings outnumber buckets. Example: adding a fifth string to 4 buckets
    // doubles them to 8.
    if (_slotused > _numofslots)
        Resize(static_cast<SQInteger>(_numofslots * 2));
    return t;
}

void SQStringTable::Resize(SQInteger size)
{
    SQUnsignedInteger oldsize = _numofslots;
    SQString** oldtable = _strings;
    AllocNodes(size);
    // Each string is relinked by its stored hash, with no rehashing of its text.
    for (SQUnsignedInteger i = 0; i < oldsize; i++) {
        SQString* p = oldtable[i];
        while (p) {
            SQString* next = p->_next;
            SQHash h = p->_hash & (_numofslots - 1);
            p->_next = _strings[h];
            _strings[h] = p;
            p = next;
        }
    }
    SQ_FREE(oldtable, oldsize * sizeof(SQString*));
}

// A string not found in its bucket is left untouched.
void SQStringTable::Remove(SQString* bs)
{
    SQString* prev = nullptr;
    SQHash h = bs->_hash & (_numofslots - 1);
    for (SQString* s = _strings[h]; s; prev = s, s = s->_next) {
        if (s == bs) {
            if (prev)
                prev->_next = s->_next;
            else
                _strings[h] = s->_next;
            _slotused--;
            SQUnsignedInteger size = SQString::AllocSize(s->_len);
            s->~SQString();
            SQ_FREE(s, size);
            // The string's storage is freed here, so the caller must not use bs afterwards.
            return;
        }
    }
}

// ---- reference table ----------------------------------------------------------------------------

RefTable::RefTable()
{
    AllocNodes(4);
}

RefTable::~RefTable()
{
    // Buckets and nodes share one block from AllocNodes. Each node's value is destroyed first,
    // dropping its reference, then the block is freed once.
    for (SQUnsignedInteger n = 0; n < _numofslots; n++)
        _nodes[n].obj.~SQObjectPtr();
    SQ_FREE(_buckets, (_numofslots * sizeof(RefNode*)) + (_numofslots * sizeof(RefNode)));
}

void RefTable::Finalize()
{
    // Values are nulled, but links and counts stay; only the destructor frees the nodes.
    for (SQUnsignedInteger n = 0; n < _numofslots; n++)
        _nodes[n].obj.Null();
}

void RefTable::Mark(SQCollectable** chain)
{
    for (SQUnsignedInteger n = 0; n < _numofslots; n++) {
        // Every non-null entry is a collector root.
        if (sq_type(_nodes[n].obj) != OT_NULL)
            SQSharedState::MarkObject(_nodes[n].obj, chain);
    }
}

void RefTable::AddRef(SQObject& obj)
{
    SQHash mainpos;
    RefNode* prev;
    // The first AddRef creates the node, whose handle takes one runtime reference. Further calls
    // only raise refs.
    RefNode* ref = Get(obj, mainpos, &prev, true);
    ref->refs++;
}

SQUnsignedInteger RefTable::GetRefCount(SQObject& obj)
{
    SQHash mainpos;
    RefNode* prev;
    RefNode* ref = Get(obj, mainpos, &prev, false);
    // An object never added counts 0.
    return ref ? ref->refs : 0;
}

SQBool RefTable::Release(SQObject& obj)
{
    SQHash mainpos;
    RefNode* prev;
    RefNode* ref = Get(obj, mainpos, &prev, false);
    // Gives true only when the last pinned reference goes; an unknown object gives false.
    if (ref && --ref->refs == 0) {
        // The copy keeps the object alive until the node is unlinked and back on the free list.
        // Any destruction this value's release starts then sees a consistent table.
        SQObjectPtr o = ref->obj; // keeps the object alive until the node is unlinked
        if (prev)
            prev->next = ref->next;
        else
            _buckets[mainpos] = ref->next;
        ref->next = _freelist;
        _freelist = ref;
        _slotused--;
        ref->obj.Null();
        return SQTrue;
    }
    return SQFalse;
}

void RefTable::Resize(SQUnsignedInteger size)
{
    RefNode** oldbucks = _buckets;
    RefNode* t = _nodes;
    SQUnsignedInteger oldnumofslots = _numofslots;
    AllocNodes(size);
    for (SQUnsignedInteger n = 0; n < oldnumofslots; n++, t++) {
        if (sq_type(t->obj) != OT_NULL) {
            // Live entries are reinserted into the new block with their counts; the old handle is
            // then nulled and destroyed.
            RefNode* nn = Add(HashObj(t->obj) & (_numofslots - 1), t->obj);
            nn->refs = t->refs;
            t->obj.Null();
        }
        t->obj.~SQObjectPtr();
    }
    SQ_FREE(oldbucks, (oldnumofslots * sizeof(RefNode*)) + (oldnumofslots * sizeof(RefNode)));
}

RefTable::RefNode* RefTable::Add(SQHash mainpos, SQObject& obj)
{
    // The node comes from the free list head, which must not be empty. Get resizes before calling
    // here when every slot is used.
    RefNode* t = _buckets[mainpos];
    RefNode* newnode = _freelist;
    newnode->obj = obj;
    _buckets[mainpos] = newnode;
    _freelist = _freelist->next;
    newnode->next = t;
    _slotused++;
    return newnode;
}

RefTable::RefNode* RefTable::Get(SQObject& obj, SQHash& mainpos, RefNode** prev, bool add)
{
    RefNode* ref;
    mainpos = HashObj(obj) & (_numofslots - 1);
    *prev = nullptr;
    for (ref = _buckets[mainpos]; ref;) {
        // The match is by tag and raw payload, so equal strings stored as distinct objects would
        // not match; interning makes them one object.
        if (_rawval(ref->obj) == _rawval(obj) && sq_type(ref->obj) == sq_type(obj))
            break;
        *prev = ref;
        ref = ref->next;
    }
    if (ref == nullptr && add) {
        // When the table is full its size doubles. The bucket index is recomputed because the mask
        // widens, e.g. from 3 to 7.
        if (_numofslots == _slotused) {
            Resize(_numofslots * 2);
            mainpos = HashObj(obj) & (_numofslots - 1);
        }
        ref = Add(mainpos, obj);
    }
    return ref;
}

void RefTable::AllocNodes(SQUnsignedInteger size)
{
    // The block holds size bucket pointers followed by size nodes. Example: for 4 slots, 4
    // pointers then 4 nodes.
    RefNode** bucks = static_cast<RefNode**>(SQ_MALLOC((size * sizeof(RefNode*)) + (size * sizeof(RefNode))));
    RefNode* nodes = reinterpret_cast<RefNode*>(&bucks[size]);
    for (SQUnsignedInteger n = 0; n < size; n++) {
        bucks[n] = nullptr;
        new (&nodes[n].obj) SQObjectPtr;
        nodes[n].refs = 0;
        // The nodes are threaded in order onto the free list.
        nodes[n].next = n + 1 < size ? &nodes[n + 1] : nullptr;
    }
    _freelist = nodes;
    _nodes = nodes;
    _buckets = bucks;
    _slotused = 0;
    _numofslots = size;
}

// ---- entry points that need the VM --------------------------------------------------------------
#if __has_include("sqvm.h")
#include "sqvm.h"

SQInteger SQSharedState::ResurrectUnreachable(SQVM* vm)
{
    SQObjectPtr ret;
    SQInteger n = ResurrectUnreachable(ret);
    // The array of unreachable objects, or null, is left on the VM's stack, and the count is
    // returned.
    vm->Push(ret);
    return n;
}
#endif
