// Closures, native closures, outers, generators and user data; the cycle collector.
#include "ObjectTesting.h"

namespace {

// Does nothing and returns 0; its address is compared after a clone to show that the function
// pointer is carried over.
SQInteger Native(HSQUIRRELVM)
{
    return 0;
}

class ClosureTest : public ObjectModelTest {
protected:
    // The nouters and ndefaults arguments size the closure's trailing outer-value and
    // default-parameter arrays, as ClosureLayoutAndClone checks; the other arguments are fixed for
    // every test.
    SQObjectPtr NewProto(SQInteger nouters = 0, SQInteger ndefaults = 0)
    {
        return SQObjectPtr(SQFunctionProto::Create(ss, 1, 0, 1, 0, nouters, 0, 0, ndefaults));
    }
};

TEST_F(ClosureTest, ClosureLayoutAndClone)
{
    SQObjectPtr proto = NewProto(2, 1);
    SQObjectPtr root = NewTable();
    SQObjectPtr envTarget = NewTable();
    SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto), _table(root)->GetWeakRef(OT_TABLE)));
    SQClosure* cl = _closure(c);
    // The outer values sit right after the closure object in the same allocation, and the default
    // parameters follow the two outer slots; both start out null.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(cl->_outervalues), reinterpret_cast<unsigned char*>(cl + 1));
    EXPECT_EQ(cl->_defaultparams, cl->_outervalues + 2);
    EXPECT_EQ(sq_type(cl->_outervalues[1]), OT_NULL);
    EXPECT_EQ(sq_type(cl->_defaultparams[0]), OT_NULL);
    cl->_outervalues[0] = Int(5);
    cl->_defaultparams[0] = Str("d");
    cl->_env = _table(envTarget)->GetWeakRef(OT_TABLE);
    // `_env` is assigned as a raw pointer, so the reference that the closure now owns is counted
    // by hand.
    cl->_env->_uiRef++;

    // The clone shares the prototype, the environment weak reference and the root, copies the slot
    // values and leaves `_base` empty.
    SQObjectPtr copy(cl->Clone());
    SQClosure* cc = _closure(copy);
    EXPECT_EQ(cc->_function, cl->_function); // the same prototype object
    EXPECT_EQ(cc->_env, cl->_env);           // the same weak reference
    EXPECT_EQ(cc->_root, cl->_root);
    EXPECT_EQ(cc->_base, nullptr);
    EXPECT_EQ(_integer(cc->_outervalues[0]), 5);
    EXPECT_STREQ(_stringval(cc->_defaultparams[0]), "d");
    // The three references are `proto` itself, `cl->_function` and `cc->_function`.
    EXPECT_EQ(_funcproto(proto)->_uiRef, 3u);

    // `Finalize` nulls every outer and default slot but keeps the prototype pointer.
    cl->Finalize();
    EXPECT_EQ(sq_type(cl->_outervalues[0]), OT_NULL);
    EXPECT_EQ(sq_type(cl->_defaultparams[0]), OT_NULL);
    EXPECT_EQ(cl->_function, _funcproto(proto)); // kept
}

TEST_F(ClosureTest, NativeClosureClone)
{
    // Creates a native closure with two outer slots.
    SQObjectPtr n(SQNativeClosure::Create(ss, Native, 2));
    SQNativeClosure* nc = _nativeclosure(n);
    nc->_outervalues[1] = Int(3);
    // Any value works here; the clone must copy it unchanged.
    nc->_nparamscheck = -2;
    // The mask "ts" compiles to two entries, the second being `_RT_STRING`, which is checked on
    // the clone.
    CompileTypemask(nc->_typecheck, "ts");
    nc->_name = Str("fn");
    SQObjectPtr copy(nc->Clone());
    SQNativeClosure* cc = _nativeclosure(copy);
    EXPECT_EQ(cc->_function, &Native);
    EXPECT_EQ(cc->_noutervalues, 2u);
    EXPECT_EQ(_integer(cc->_outervalues[1]), 3);
    EXPECT_EQ(cc->_nparamscheck, -2);
    ASSERT_EQ(cc->_typecheck.size(), 2u);
    EXPECT_EQ(cc->_typecheck[1], _RT_STRING);
    EXPECT_EQ(_string(cc->_name), _string(nc->_name));
}

// These globals are set by the capture-less hook below, which cannot reach test state any other
// way; -1 shows that the hook never ran.
SQUserPointer g_hookBlock = nullptr;
SQInteger g_hookSize = -1;

TEST_F(ClosureTest, UserDataHookGetsTheBlockAndTheStoredSize)
{
    SQObjectPtr u(SQUserData::Create(ss, 24));
    SQUserData* ud = _userdata(u);
    unsigned char* block = static_cast<unsigned char*>(ud->UserPointer());
    // The user block is 8-byte aligned and begins within 8 bytes past the `SQUserData` header.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    EXPECT_GE(block, reinterpret_cast<unsigned char*>(ud + 1));
    EXPECT_LT(block, reinterpret_cast<unsigned char*>(ud + 1) + 8);
    memset(block, 1, 24); // the whole block is ours (ASan watches)
    EXPECT_EQ(ud->_typetag, nullptr);
    // The lambda has no captures, so it converts to the plain function pointer that `_hook`
    // stores.
    ud->_hook = [](SQUserPointer p, SQInteger size) -> SQInteger {
        g_hookBlock = p;
        g_hookSize = size;
        return 0;
    };
    // Dropping the last reference frees the user data, which calls the hook with the block address
    // and the stored size of 24.
    u.Null();
    EXPECT_EQ(g_hookBlock, static_cast<SQUserPointer>(block));
    EXPECT_EQ(g_hookSize, 24);
}

TEST_F(ClosureTest, OuterOpenAndClosed)
{
    SQObjectPtr slot = Int(1);
    // The outer starts open, reading and writing through `_valptr` into the caller's slot.
    SQObjectPtr o(SQOuter::Create(ss, &slot));
    EXPECT_EQ(_outer(o)->_valptr, &slot);
    // closing, as the VM does it
    _outer(o)->_value = *_outer(o)->_valptr;
    // After closing, `_valptr` points at the outer's own `_value`, so the original slot may go
    // away.
    _outer(o)->_valptr = &_outer(o)->_value;
    EXPECT_EQ(_integer(*_outer(o)->_valptr), 1);
    // `Finalize` nulls the held value, which breaks any cycle that runs through it.
    _outer(o)->Finalize();
    EXPECT_EQ(sq_type(_outer(o)->_value), OT_NULL);
}

TEST_F(ClosureTest, GeneratorKillAndFinalize)
{
    SQObjectPtr proto = NewProto();
    SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto), nullptr));
    SQObjectPtr g(SQGenerator::Create(ss, _closure(c)));
    SQGenerator* gen = _generator(g);
    // A new generator starts as eRunning with no generator in its call info.
    EXPECT_EQ(gen->_state, SQGenerator::eRunning);
    EXPECT_EQ(gen->_ci.generator, nullptr);
    // The stack is filled so that `Kill` can be seen emptying it and dropping the closure.
    gen->_stack.resize(3, Int(1));
    gen->Kill();
    EXPECT_EQ(gen->_state, SQGenerator::eDead);
    EXPECT_EQ(gen->_stack.size(), 0u);
    EXPECT_EQ(sq_type(gen->_closure), OT_NULL);
}

// ---- the collector ------------------------------------------------------------------------------

class CollectorTest : public ObjectModelTest {};

TEST_F(CollectorTest, TwoTablesInACycle)
{
    SQObjectPtr a = NewTable(), b = NewTable();
    _table(a)->NewSlot(Str("other"), b);
    _table(b)->NewSlot(Str("other"), a);
    // The weak reference shows whether the table is still alive without keeping it alive.
    SQObjectPtr wa(_table(a)->GetWeakRef(OT_TABLE));
    a.Null();
    b.Null();
    EXPECT_EQ(sq_type(_realval(wa)), OT_TABLE); // reference counting alone keeps the cycle
    // `CollectGarbage` returns how many objects it freed: here both tables; a second run finds
    // nothing.
    EXPECT_EQ(ss->CollectGarbage(nullptr), 2);
    EXPECT_EQ(sq_type(_realval(wa)), OT_NULL);
    EXPECT_EQ(ss->CollectGarbage(nullptr), 0);
}

TEST_F(CollectorTest, ReachableObjectsSurvive)
{
    SQObjectPtr held = NewTable();
    _table(held)->NewSlot(Int(0), held); // a cycle, but held through the reference table
    SQObject h = held;
    // Entries in `_refs_table` are roots, so this self-referencing table must survive.
    ss->_refs_table.AddRef(h);
    SQObjectPtr inRegistry = NewArray();
    _array(inRegistry)->Append(inRegistry);
    // The registry is a root as well, which keeps the self-appended array alive.
    _table(ss->_registry)->NewSlot(Str("keep"), inRegistry);
    SQObjectPtr w(_table(held)->GetWeakRef(OT_TABLE));
    held.Null();
    inRegistry.Null();

    EXPECT_EQ(ss->CollectGarbage(nullptr), 0);
    SQObject alive = _realval(w);
    ASSERT_EQ(sq_type(alive), OT_TABLE);
    SQObjectPtr v;
    // A survivor is not finalized: its self slot is still there.
    EXPECT_TRUE(_table(alive)->Get(Int(0), v)); // not finalized
    v.Null();
    // every mark flag is clear again
    for (SQCollectable* c = ss->_gc_chain; c; c = c->_next)
        EXPECT_EQ(c->_uiRef & MARK_FLAG, 0u);

    // Removing the only reference-table entry leaves the table held by its own cycle alone.
    EXPECT_EQ(ss->_refs_table.Release(h), SQTrue);
    EXPECT_EQ(sq_type(_realval(w)), OT_TABLE); // the cycle keeps it until the next collection
    // Only the table goes; the array is still reached through the registry.
    EXPECT_EQ(ss->CollectGarbage(nullptr), 1);
    EXPECT_EQ(sq_type(_realval(w)), OT_NULL);
}

TEST_F(CollectorTest, TableReachedOnlyThroughAWeakReference)
{
    SQObjectPtr t = NewTable();
    _table(t)->NewSlot(Int(1), t);
    SQObjectPtr holder = NewTable();
    // The holder keeps just a weak reference to `t`, which does not count as reaching it.
    _table(holder)->NewSlot(Int(1), SQObjectPtr(_table(t)->GetWeakRef(OT_TABLE)));
    _table(ss->_registry)->NewSlot(Int(1), holder);
    t.Null();
    // The self-cycle is freed and the weak reference inside the holder now reads null.
    EXPECT_EQ(ss->CollectGarbage(nullptr), 1);
    SQObjectPtr v;
    ASSERT_TRUE(_table(holder)->Get(Int(1), v));
    EXPECT_EQ(sq_type(v), OT_NULL);
}

TEST_F(CollectorTest, ClosureCycleThroughAClosedOuter)
{
    // A prototype with one outer slot, so the closure has `_outervalues[0]`.
    SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 1, 0, 0, 0));
    SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto), nullptr));
    SQObjectPtr slot;
    SQObjectPtr outer(SQOuter::Create(ss, &slot));
    _closure(c)->_outervalues[0] = outer;
    // the local was closed holding the closure itself
    _outer(outer)->_value = c;
    _outer(outer)->_valptr = &_outer(outer)->_value;
    SQObjectPtr w(_closure(c)->GetWeakRef(OT_CLOSURE));
    c.Null();
    outer.Null();
    proto.Null();
    EXPECT_EQ(sq_type(_realval(w)), OT_CLOSURE);
    // The prototype is reachable only from the dead closure, so it is freed with it.
    EXPECT_EQ(ss->CollectGarbage(nullptr), 3); // closure, outer, prototype
    EXPECT_EQ(sq_type(_realval(w)), OT_NULL);
}

TEST_F(CollectorTest, ClassAndInstanceCycles)
{
    SQObjectPtr cls(SQClass::Create(ss, nullptr));
    SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0));
    SQObjectPtr method(SQClosure::Create(ss, _funcproto(proto), nullptr));
    // The class stores itself as a member, and the instance below stores itself in a field: two
    // separate cycles.
    _class(cls)->NewSlot(ss, Str("self"), cls, true);
    _class(cls)->NewSlot(ss, Str("m"), method, false);
    _class(cls)->NewSlot(ss, Str("field"), Int(0), false);
    SQObjectPtr inst(_class(cls)->CreateInstance());
    _instance(inst)->Set(Str("field"), inst);
    SQObjectPtr wc(_class(cls)->GetWeakRef(OT_CLASS));
    SQObjectPtr wi(_instance(inst)->GetWeakRef(OT_INSTANCE));
    cls.Null();
    method.Null();
    proto.Null();
    inst.Null();
    // class, its members table, closure, prototype, instance
    EXPECT_EQ(ss->CollectGarbage(nullptr), 5);
    EXPECT_EQ(sq_type(_realval(wc)), OT_NULL);
    EXPECT_EQ(sq_type(_realval(wi)), OT_NULL);
}

TEST_F(CollectorTest, ResurrectUnreachable)
{
    SQObjectPtr out;
    // When nothing is unreachable, it returns 0 and leaves `out` null.
    EXPECT_EQ(ss->ResurrectUnreachable(out), 0);
    EXPECT_EQ(sq_type(out), OT_NULL);

    SQObjectPtr t = NewTable();
    _table(t)->NewSlot(Str("me"), t);
    SQTable* raw = _table(t);
    SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 1, 1, 0, 0, 0, 0, 0));
    // The prototype holds itself through its one literal slot, making a second unreachable cycle.
    _funcproto(proto)->_literals[0] = proto; // an unreachable prototype is counted, not listed
    t.Null();
    proto.Null();
    // Both objects are counted, but the array lists only the table.
    EXPECT_EQ(ss->ResurrectUnreachable(out), 2);
    ASSERT_EQ(sq_type(out), OT_ARRAY);
    ASSERT_EQ(_array(out)->Size(), 1);
    EXPECT_EQ(_table(_array(out)->_values[0]), raw);
    SQObjectPtr v;
    // A resurrected object keeps its contents and can be used again.
    EXPECT_TRUE(raw->Get(Str("me"), v)); // still usable
    v.Null();
    for (SQCollectable* c = ss->_gc_chain; c; c = c->_next)
        EXPECT_EQ(c->_uiRef & MARK_FLAG, 0u);
    out.Null();
    // Once the array is dropped, both cycles are garbage again.
    EXPECT_EQ(ss->CollectGarbage(nullptr), 2);
}

TEST_F(CollectorTest, FinalizedObjectsHeldFromOutsideStayOnTheChain)
{
    // a host value that is no root: the collector finalizes the table, the host still holds it
    SQObjectPtr t = NewTable();
    _table(t)->NewSlot(Int(1), t);
    SQTable* raw = _table(t);
    // An extra count that no root explains, such as a host pointer.
    raw->_uiRef++; // a holder the collector cannot see
    t.Null();
    EXPECT_EQ(ss->CollectGarbage(nullptr), 1);
    // The collector finalized the table and emptied its slots, but it cannot free memory that is
    // still referenced.
    EXPECT_EQ(raw->CountUsed(), 0);
    bool onChain = false;
    // The table stays on `_gc_chain` because its count keeps it allocated.
    for (SQCollectable* c = ss->_gc_chain; c; c = c->_next)
        onChain |= c == raw;
    EXPECT_TRUE(onChain);
    // Drops the hand-added count and frees the table if that was the last one.
    if (--raw->_uiRef == 0)
        raw->Release();
}

TEST_F(CollectorTest, TeardownFreesEverything)
{
    // cycles of every kind left behind at shutdown
    SQObjectPtr t = NewTable();
    _table(t)->NewSlot(Int(0), t);
    SQObjectPtr a = NewArray();
    _array(a)->Append(a);
    _array(a)->Append(t);
    SQObjectPtr cls(SQClass::Create(ss, nullptr));
    _class(cls)->NewSlot(ss, Str("me"), cls, true);
    SQObjectPtr u(SQUserData::Create(ss, 4));
    // The user data reaches the self-referencing table through its delegate, adding another path
    // into the cycle.
    _userdata(u)->SetDelegate(_table(t));
    SQObject h = a;
    // The array is also left in `_refs_table`, so a rooted object is still live when the state
    // shuts down.
    ss->_refs_table.AddRef(h);
}

} // namespace
