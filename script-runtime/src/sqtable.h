// The script hash table: closed hashing with collision chains inside the node array.
#ifndef SQTABLE_H
#define SQTABLE_H

#include "sqstring.h"

struct SQTable : public SQDelegable {
private:
    struct _HashNode {
        SQObjectPtr val;
        SQObjectPtr key;
        _HashNode* next = nullptr;
    };
    _HashNode* _firstfree; // only moves downward between rehashes
    _HashNode* _nodes;
    SQInteger _numofnodes; // a power of two, at least 4
    SQInteger _usednodes;

    void AllocNodes(SQInteger nSize);
    void Rehash(bool force);
    SQTable(SQSharedState* ss, SQInteger nInitialSize);
    void _ClearNodes();

public:
    static SQTable* Create(SQSharedState* ss, SQInteger nInitialSize)
    {
        SQTable* newtable = static_cast<SQTable*>(SQ_MALLOC(sizeof(SQTable)));
        new (newtable) SQTable(ss, nInitialSize);
        newtable->_delegate = nullptr;
        return newtable;
    }
    void Finalize() override;
    SQTable* Clone();
    ~SQTable() override;
    void Mark(SQCollectable** chain) override;
    SQObjectType GetType() override { return OT_TABLE; }

    inline _HashNode* _Get(const SQObjectPtr& key, SQHash hash)
    {
        _HashNode* n = &_nodes[hash];
        do {
            if (_rawval(n->key) == _rawval(key) && sq_type(n->key) == sq_type(key))
                return n;
        } while ((n = n->next));
        return nullptr;
    }
    SQHash MainPosition(const SQObject& key) const { return HashObj(key) & (_numofnodes - 1); }

    // Reads a slot (weak references dereferenced); false for a null or absent key.
    bool Get(const SQObjectPtr& key, SQObjectPtr& val);
    // Removes a present key; may shrink the table.
    void Remove(const SQObjectPtr& key);
    // Overwrites an existing slot; false (and nothing inserted) when absent.
    bool Set(const SQObjectPtr& key, const SQObjectPtr& val);
    // Inserts or overwrites; the key must not be null. True only when a new node was taken
    // without growing.
    bool NewSlot(const SQObjectPtr& key, const SQObjectPtr& val);
    // Iteration in node order: the next position, or -1 when no slot remains.
    SQInteger Next(bool getweakrefs, const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval);
    SQInteger CountUsed() const { return _usednodes; }
    SQInteger NodeCount() const { return _numofnodes; }
    void Clear();
    void Destroy() override
    {
        this->~SQTable();
        SQ_FREE(this, sizeof(SQTable));
    }
};

#endif // SQTABLE_H
