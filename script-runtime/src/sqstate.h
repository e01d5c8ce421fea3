// The shared state of one opened runtime: interned strings, the reference table, the collectable
// chain, the root VM, registry, constants, metamethod names, default delegates, host callbacks.
#ifndef SQSTATE_H
#define SQSTATE_H

#include "squtils.h"
#include "sqobject.h"

struct SQString;
struct SQTable;

struct SQStringTable {
    explicit SQStringTable(SQSharedState* ss);
    ~SQStringTable();
    SQString* Add(const SQChar*, SQInteger len);
    void Remove(SQString*);
    SQInteger Count() const { return _slotused; }
    SQInteger BucketCount() const { return _numofslots; }

private:
    void Resize(SQInteger size);
    void AllocNodes(SQInteger size);

    SQString** _strings;
    SQUnsignedInteger _numofslots;
    SQUnsignedInteger _slotused;
    SQSharedState* _sharedstate;
};

// The holds taken by the host outside the stack (sq_addref / sq_release).
struct RefTable {
    struct RefNode {
        SQObjectPtr obj;
        SQUnsignedInteger refs;
        RefNode* next;
    };
    RefTable();
    ~RefTable();
    void AddRef(SQObject& obj);
    // True when the count reached 0 and the entry was removed; false otherwise, also when the
    // value is not held.
    SQBool Release(SQObject& obj);
    // The count of holds; 0 for a value that is not held (nothing is inserted).
    SQUnsignedInteger GetRefCount(SQObject& obj);
    void Mark(SQCollectable** chain);
    void Finalize();
    SQUnsignedInteger BucketCount() const { return _numofslots; }

private:
    RefNode* Get(SQObject& obj, SQHash& mainpos, RefNode** prev, bool add);
    RefNode* Add(SQHash mainpos, SQObject& obj);
    void Resize(SQUnsignedInteger size);
    void AllocNodes(SQUnsignedInteger size);

    SQUnsignedInteger _numofslots;
    SQUnsignedInteger _slotused;
    RefNode* _nodes;
    RefNode* _freelist;
    RefNode** _buckets;
};

#define ADD_STRING(ss, str, len) ss->_stringtable->Add(str, len)
#define REMOVE_STRING(ss, bstr) ss->_stringtable->Remove(bstr)

struct SQSharedState {
    SQSharedState();
    ~SQSharedState();
    void Init();

    SQChar* GetScratchPad(SQInteger size);
    SQInteger GetScratchPadSize() const { return _scratchpadsize; }
    // The metamethod number of a name; -1 for anything else.
    SQInteger GetMetaMethodIdxByName(const SQObjectPtr& name);

    // Collector entry points: the number of objects finalized / found unreachable.
    SQInteger CollectGarbage(SQVM* vm);
    // Pushes an array of the unreachable objects (or null) on vm's stack.
    SQInteger ResurrectUnreachable(SQVM* vm);
    // The part of ResurrectUnreachable that needs no VM: out = the array or null.
    SQInteger ResurrectUnreachable(SQObjectPtr& out);
    // Marks everything reachable from the roots; tchain receives every marked object.
    void RunMark(SQVM* vm, SQCollectable** tchain);
    // Marks a value: an unmarked collectable gets the mark flag and moves from the shared state's
    // chain onto the work list `gray`, whose objects RunMark takes one by one to mark what they
    // reference. Marking a chain of any length so needs no recursion.
    static void MarkObject(const SQObject& o, SQCollectable** gray);
    static void MarkCollectable(SQCollectable* c, SQCollectable** gray);

    SQObjectPtrVec* _metamethods;
    SQObjectPtr _metamethodsmap;
    SQObjectPtrVec* _systemstrings;
    SQStringTable* _stringtable;
    RefTable _refs_table;
    SQObjectPtr _registry;
    SQObjectPtr _consts;
    SQObjectPtr _constructoridx; // the interned name "constructor"
    SQCollectable* _gc_chain;
    SQObjectPtr _root_vm;

    SQObjectPtr _table_default_delegate;
    static const SQRegFunction _table_default_delegate_funcz[];
    SQObjectPtr _array_default_delegate;
    static const SQRegFunction _array_default_delegate_funcz[];
    SQObjectPtr _string_default_delegate;
    static const SQRegFunction _string_default_delegate_funcz[];
    SQObjectPtr _number_default_delegate;
    static const SQRegFunction _number_default_delegate_funcz[];
    SQObjectPtr _generator_default_delegate;
    static const SQRegFunction _generator_default_delegate_funcz[];
    SQObjectPtr _closure_default_delegate;
    static const SQRegFunction _closure_default_delegate_funcz[];
    SQObjectPtr _thread_default_delegate;
    static const SQRegFunction _thread_default_delegate_funcz[];
    SQObjectPtr _class_default_delegate;
    static const SQRegFunction _class_default_delegate_funcz[];
    SQObjectPtr _instance_default_delegate;
    static const SQRegFunction _instance_default_delegate_funcz[];
    SQObjectPtr _weakref_default_delegate;
    static const SQRegFunction _weakref_default_delegate_funcz[];

    SQCOMPILERERROR _compilererrorhandler = nullptr;
    SQPRINTFUNCTION _printfunc = nullptr;
    SQPRINTFUNCTION _errorfunc = nullptr;
    bool _debuginfo = false;
    bool _notifyallexceptions = false;
    // The step budget (sq_setstepbudget): while armed, every call and backward jump of any VM of
    // this state takes one of _stepsLeft, and one that finds none left fails.
    bool _stepBudgetArmed = false;
    SQInteger _stepsLeft = 0;
    SQUserPointer _foreignptr = nullptr;
    SQRELEASEHOOK _releasehook = nullptr;

private:
    SQChar* _scratchpad;
    SQInteger _scratchpadsize;
};

#define _sp(s) (_sharedstate->GetScratchPad(s))
#define _spval (_sharedstate->GetScratchPad(-1))

#define _table_ddel _table(_sharedstate->_table_default_delegate)
#define _array_ddel _table(_sharedstate->_array_default_delegate)
#define _string_ddel _table(_sharedstate->_string_default_delegate)
#define _number_ddel _table(_sharedstate->_number_default_delegate)
#define _generator_ddel _table(_sharedstate->_generator_default_delegate)
#define _closure_ddel _table(_sharedstate->_closure_default_delegate)
#define _thread_ddel _table(_sharedstate->_thread_default_delegate)
#define _class_ddel _table(_sharedstate->_class_default_delegate)
#define _instance_ddel _table(_sharedstate->_instance_default_delegate)
#define _weakref_ddel _table(_sharedstate->_weakref_default_delegate)

// Appends one raw type mask per parameter; false on an unknown letter or a trailing '|'.
bool CompileTypemask(SQIntVec& res, const SQChar* typemask);
// A table of native closures built from a registration list (null when a mask fails to compile).
SQTable* CreateDefaultDelegate(SQSharedState* ss, const SQRegFunction* funcz);

#endif // SQSTATE_H
