// The script hash table.
#include "sqpcheader.h"

#include "sqstate.h"
#include "sqtable.h"

// Rounds the size up to a power of two from 4 to 2^60, as MainPosition masks hashes with size
// minus one: 0 gives 4, 5 gives 8, 8 stays 8.
SQTable::SQTable(SQSharedState* ss, SQInteger nInitialSize)
{
    SQInteger pow2size = 4;
    while (nInitialSize > pow2size && pow2size < (static_cast<SQInteger>(1) << 60))
        pow2size <<= 1;
    AllocNodes(pow2size);
    _usednodes = 0;
    _delegate = nullptr;
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

SQTable::~SQTable()
{
    SetDelegate(nullptr);
    for (SQInteger i = 0; i < _numofnodes; i++)
        _nodes[i].~_HashNode();
    SQ_FREE(_nodes, static_cast<SQUnsignedInteger>(_numofnodes) * sizeof(_HashNode));
}

// The free pointer starts at the top node and only moves down until the next rehash.
void SQTable::AllocNodes(SQInteger nSize)
{
    _HashNode* nodes = static_cast<_HashNode*>(SQ_MALLOC(sizeof(_HashNode) * static_cast<SQUnsignedInteger>(nSize)));
    for (SQInteger i = 0; i < nSize; i++)
        new (&nodes[i]) _HashNode;
    _numofnodes = nSize;
    _nodes = nodes;
    _firstfree = &_nodes[_numofnodes - 1];
}

// With 8 nodes, 6 or more used grows the table to 16, 2 or fewer shrinks it to 4, and otherwise
// only force rebuilds it at 8.
void SQTable::Rehash(bool force)
{
    SQInteger oldsize = _numofnodes < 4 ? 4 : _numofnodes;
    _HashNode* nold = _nodes;
    SQInteger oldcount = _numofnodes;
    SQInteger nelems = _usednodes;
    if (nelems >= oldsize - oldsize / 4)
        AllocNodes(oldsize * 2); // three quarters full or more: grow
    else if (nelems <= oldsize / 4 && oldsize > 4)
        AllocNodes(oldsize / 2); // a quarter or less: shrink
    else if (force)
        AllocNodes(oldsize);
    else
        return;
    // Live pairs are reinserted through NewSlot, which rebuilds the chains for the new mask and
    // recounts them; the old array is freed only after it has been read.
    _usednodes = 0;
    for (SQInteger i = 0; i < oldcount; i++) {
        _HashNode* old = nold + i;
        if (sq_type(old->key) != OT_NULL)
            NewSlot(old->key, old->val);
    }
    for (SQInteger i = 0; i < oldcount; i++)
        nold[i].~_HashNode();
    SQ_FREE(nold, static_cast<SQUnsignedInteger>(oldcount) * sizeof(_HashNode));
}

SQTable* SQTable::Clone()
{
    SQTable* nt = Create(_sharedstate, _numofnodes);
    SQObjectPtr ridx(0), key, val;
    SQInteger next;
    while ((next = Next(true, ridx, key, val)) != -1) {
        nt->NewSlot(key, val);
        ridx = next;
    }
    nt->SetDelegate(_delegate);
    return nt;
}

// Returns one past the index of the next used node, so passing the result back resumes the walk: a
// key in node 2 yields 3.
SQInteger SQTable::Next(bool getweakrefs, const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
{
    SQUnsignedInteger idx = TranslateIndex(refpos);
    for (; idx < static_cast<SQUnsignedInteger>(_numofnodes); idx++) {
        _HashNode& n = _nodes[idx];
        if (sq_type(n.key) != OT_NULL) {
            outkey = n.key;
            if (getweakrefs)
                outval = n.val;
            else
                outval = _realval(n.val);
            return static_cast<SQInteger>(idx + 1);
        }
    }
    return -1;
}

bool SQTable::Get(const SQObjectPtr& key, SQObjectPtr& val)
{
    if (sq_type(key) == OT_NULL)
        return false;
    // A match needs the same raw value and the same type: integer 1 and float 1.0 share a main
    // position yet stay separate keys.
    _HashNode* n = _Get(key, MainPosition(key));
    if (n) {
        val = _realval(n->val);
        return true;
    }
    return false;
}

bool SQTable::Set(const SQObjectPtr& key, const SQObjectPtr& val)
{
    if (sq_type(key) == OT_NULL)
        return false;
    _HashNode* n = _Get(key, MainPosition(key));
    if (n) {
        n->val = val;
        return true;
    }
    return false;
}

bool SQTable::NewSlot(const SQObjectPtr& key, const SQObjectPtr& val)
{
    if (sq_type(key) == OT_NULL)
        return false; // callers refuse null keys with their own message; never store one
    SQHash h = MainPosition(key);
    _HashNode* n = _Get(key, h);
    if (n) {
        n->val = val;
        return false;
    }
    _HashNode* mp = &_nodes[h];
    n = mp;

    if (sq_type(mp->key) != OT_NULL) {
        n = _firstfree; // the free node that takes the key
        SQHash mph = MainPosition(mp->key);
        _HashNode* othern = &_nodes[mph];
        // Example with 4 nodes: A sits in its main node 1 and B hashes to 1, so B takes free node
        // 3, chained after node 1; an occupant that belongs to another chain and lies above the
        // free node is moved there instead.
        if (mp > n && othern != mp) {
            // the occupant was displaced from another chain: move it to the free node
            while (othern->next != mp)
                othern = othern->next;
            othern->next = n;
            n->key = mp->key;
            n->val = mp->val;
            n->next = mp->next;
            mp->key.Null();
            mp->val.Null();
            mp->next = nullptr;
        }
        else {
            // the new key goes into the free node, chained right after its main position
            n->next = mp->next;
            mp->next = n;
            mp = n;
        }
    }
    // Written before the search, so the node just filled no longer counts as free.
    mp->key = key;

    // Only a node with a null key and a null next is free; removed nodes that still link a chain
    // are skipped.
    for (;;) {
        if (sq_type(_firstfree->key) == OT_NULL && _firstfree->next == nullptr) {
            mp->val = val;
            _usednodes++;
            return true;
        }
        if (_firstfree == _nodes)
            break;
        _firstfree--;
    }
    // The half-inserted key survives Rehash(true) with a null value, so the retry only sets that
    // value and returns false.
    SQObjectPtr k(key), v(val); // they may live in the nodes about to be rebuilt
    Rehash(true);
    return NewSlot(k, v);
}

void SQTable::Remove(const SQObjectPtr& key)
{
    if (sq_type(key) == OT_NULL)
        return;
    // Keeping next preserves the chain for keys behind this node; the rehash may shrink the table,
    // or grow it when three quarters of it stay used.
    _HashNode* n = _Get(key, MainPosition(key));
    if (n) {
        n->val.Null();
        n->key.Null();
        _usednodes--;
        Rehash(false);
    }
}

void SQTable::_ClearNodes()
{
    for (SQInteger i = 0; i < _numofnodes; i++) {
        _HashNode& n = _nodes[i];
        n.key.Null();
        n.val.Null();
    }
    for (SQInteger i = 0; i < _numofnodes; i++)
        _nodes[i].next = nullptr;
    _firstfree = &_nodes[_numofnodes - 1];
    _usednodes = 0;
}

// Releases the contents and the delegate but keeps the node array, which the destructor frees.
void SQTable::Finalize()
{
    _ClearNodes();
    SetDelegate(nullptr);
}

// The zero count makes Rehash(true) halve a table above 4 nodes once: 32 nodes become 16.
void SQTable::Clear()
{
    _ClearNodes();
    Rehash(true);
}

void SQTable::Mark(SQCollectable** chain)
{
    if (_delegate)
        SQSharedState::MarkCollectable(_delegate, chain);
    for (SQInteger i = 0; i < _numofnodes; i++) {
        SQSharedState::MarkObject(_nodes[i].key, chain);
        SQSharedState::MarkObject(_nodes[i].val, chain);
    }
}
