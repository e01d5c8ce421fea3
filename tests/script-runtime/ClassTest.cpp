// Classes (member indexes, inheritance, locking, metamethod slots) and instances.
#include "ObjectTesting.h"

namespace {

// Drives the class and instance object model directly through its C++ members, with no compiler
// involved. Each test makes classes with NewClass on the fixture's state ss and fills them through
// NewSlot. It then inspects the raw results: member indexes in _members, default values, method
// and metamethod slots, and the constructor index. Instances from CreateInstance check locking of
// the class chain, per-instance fields, the zeroed user area and cloning. The last tests set
// release hooks on an instance and on a class, and fire them by dropping the final SQObjectPtr or
// by deleting the whole state; Native, which always returns 0, is the body of every native closure
// here.
SQInteger Native(HSQUIRRELVM)
{
    return 0;
}

// Helpers that build classes, closures and native closures on the inherited state ss and read a
// member's raw index.
class ClassTest : public ObjectModelTest {
protected:
    // With a base, the new class starts from the base's members, constructor index and _udsize, as
    // DerivedClassInheritsIndexesAndOverrides checks; with nullptr it starts empty.
    SQObjectPtr NewClass(SQClass* base = nullptr) { return SQObjectPtr(SQClass::Create(ss, base)); }

    // A script closure over a one-instruction prototype (enough for the class code).
    SQObjectPtr NewClosure()
    {
        // In the argument order that Build in ClosureStreamTest uses, this asks for one
        // instruction and one parameter, and zero of every other part.
        SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0));
        return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto), nullptr));
    }
    SQObjectPtr NewNative() { return SQObjectPtr(SQNativeClosure::Create(ss, Native, 0)); }

    // Returns the integer that the class's _members table maps the name to, or -1 when the name is
    // absent; real indexes carry a nonzero kind in the high byte, so they never equal -1.
    SQInteger MemberIndex(const SQObjectPtr& cls, const char* name)
    {
        SQObjectPtr idx;
        if (!_class(cls)->_members->Get(Str(name), idx))
            return -1;
        return _integer(idx);
    }
};

TEST_F(ClassTest, MembersMapToFieldAndMethodIndexes)
{
    SQObjectPtr c = NewClass();
    SQClass* cls = _class(c);
    EXPECT_TRUE(cls->NewSlot(ss, Str("x"), Int(1), false));
    EXPECT_TRUE(cls->NewSlot(ss, Str("y"), Int(2), false));
    SQObjectPtr f = NewClosure();
    EXPECT_TRUE(cls->NewSlot(ss, Str("f"), f, false));
    // Fields and methods are numbered separately, in insertion order: fields x and y get 0 and 1
    // under 0x02000000, and method f gets 0 under 0x01000000.
    EXPECT_EQ(MemberIndex(c, "x"), 0x02000000);
    EXPECT_EQ(MemberIndex(c, "y"), 0x02000001);
    EXPECT_EQ(MemberIndex(c, "f"), 0x01000000);
    EXPECT_TRUE(cls->NewSlot(ss, Str("s"), Int(5), true)); // static: a method slot
    // The static therefore takes the next method number, 1, after f.
    EXPECT_EQ(MemberIndex(c, "s"), 0x01000001);
    // Nothing named constructor has been added yet, so the index stays -1.
    EXPECT_EQ(cls->_constructoridx, -1);

    SQObjectPtr v;
    ASSERT_TRUE(cls->Get(Str("y"), v));
    EXPECT_EQ(_integer(v), 2);
    ASSERT_TRUE(cls->Get(Str("f"), v));
    EXPECT_EQ(_closure(v), _closure(f));
    EXPECT_FALSE(cls->Get(Str("nope"), v));

    EXPECT_TRUE(cls->NewSlot(ss, Str("x"), Int(10), false)); // replaces the default
    ASSERT_TRUE(cls->Get(Str("x"), v));
    EXPECT_EQ(_integer(v), 10);
    // Redefining x overwrote its entry in place, so the defaults still hold only x and y.
    EXPECT_EQ(cls->_defaultvalues.size(), 2u);
}

TEST_F(ClassTest, ConstructorAndMetamethodSlots)
{
    SQObjectPtr c = NewClass();
    SQClass* cls = _class(c);
    cls->NewSlot(ss, Str("f"), NewClosure(), false);
    SQObjectPtr ctor = NewNative();
    cls->NewSlot(ss, Str("constructor"), ctor, false);
    // The constructor's method number is stored without the kind bits: f took 0, so the
    // constructor is 1.
    EXPECT_EQ(cls->_constructoridx, 1);
    SQObjectPtr got;
    ASSERT_TRUE(cls->GetConstructor(got));
    EXPECT_EQ(_nativeclosure(got), _nativeclosure(ctor));

    SQObjectPtr ts = NewClosure();
    // A function under a metamethod name goes into _metamethods only, and no member index is made
    // for it.
    cls->NewSlot(ss, Str("_tostring"), ts, false);
    EXPECT_EQ(MemberIndex(c, "_tostring"), -1); // no member
    EXPECT_EQ(_closure(cls->_metamethods[MT_TOSTRING]), _closure(ts));
    cls->NewSlot(ss, Str("_add"), Int(1), true); // not a function: an ordinary static member
    EXPECT_EQ(sq_type(cls->_metamethods[MT_ADD]), OT_NULL);
    EXPECT_NE(MemberIndex(c, "_add"), -1);

    SQObjectPtr i(cls->CreateInstance());
    SQObjectPtr mm;
    // The instance finds _tostring through its class; _add was stored as a plain static, so no
    // MT_ADD metamethod exists.
    EXPECT_TRUE(_instance(i)->GetMetaMethod(nullptr, MT_TOSTRING, mm));
    EXPECT_FALSE(_instance(i)->GetMetaMethod(nullptr, MT_ADD, mm));
}

TEST_F(ClassTest, DerivedClassInheritsIndexesAndOverrides)
{
    SQObjectPtr base = NewClass();
    _class(base)->NewSlot(ss, Str("a"), Int(1), false);
    SQObjectPtr m1 = NewClosure();
    _class(base)->NewSlot(ss, Str("m"), m1, false);
    _class(base)->NewSlot(ss, Str("constructor"), NewClosure(), false);
    // Set on the base before deriving, because the derived class copies these values when it is
    // created.
    _class(base)->_udsize = 16;

    SQObjectPtr derived = NewClass(_class(base));
    SQClass* d = _class(derived);
    EXPECT_EQ(d->_base, _class(base));
    EXPECT_EQ(d->_constructoridx, 1);
    EXPECT_EQ(d->_udsize, 16);
    EXPECT_EQ(MemberIndex(derived, "a"), 0x02000000);
    EXPECT_EQ(MemberIndex(derived, "m"), 0x01000000);

    SQObjectPtr m2 = NewClosure();
    // Redefining m in the derived class replaces its method slot; the two slots are still m and
    // the constructor.
    d->NewSlot(ss, Str("m"), m2, false);
    EXPECT_EQ(d->_methods.size(), 2u); // replaced, not appended
    SQObjectPtr v;
    ASSERT_TRUE(d->Get(Str("m"), v));
    // the stored method is a clone whose base class is the parent
    EXPECT_NE(_closure(v), _closure(m2));
    EXPECT_EQ(_closure(v)->_function, _closure(m2)->_function);
    EXPECT_EQ(_closure(v)->_base, _class(base));
    ASSERT_TRUE(_class(base)->Get(Str("m"), v));
    EXPECT_EQ(_closure(v), _closure(m1)); // the base keeps its own
}

TEST_F(ClassTest, InstantiationLocksTheClassAndItsBases)
{
    SQObjectPtr grand = NewClass();
    SQObjectPtr parent = NewClass(_class(grand));
    SQObjectPtr child = NewClass(_class(parent));
    _class(child)->NewSlot(ss, Str("x"), Int(1), false);
    // Creating one instance locks the class and, following _base, every ancestor.
    SQObjectPtr inst(_class(child)->CreateInstance());
    EXPECT_TRUE(_class(child)->_locked);
    EXPECT_TRUE(_class(parent)->_locked);
    EXPECT_TRUE(_class(grand)->_locked);

    // Once the class is locked, field slots are refused whether new or existing, while the methods
    // and statics below are still accepted.
    EXPECT_FALSE(_class(child)->NewSlot(ss, Str("y"), Int(2), false)); // a field
    EXPECT_FALSE(_class(child)->NewSlot(ss, Str("x"), Int(3), false)); // even an existing one
    EXPECT_TRUE(_class(child)->NewSlot(ss, Str("g"), NewClosure(), false));
    EXPECT_TRUE(_class(child)->NewSlot(ss, Str("k"), Int(4), true));

    // InstanceOf follows the base chain, so the grandparent matches and an unrelated class does
    // not.
    EXPECT_TRUE(_instance(inst)->InstanceOf(_class(grand)));
    EXPECT_TRUE(_instance(inst)->InstanceOf(_class(child)));
    SQObjectPtr other = NewClass();
    EXPECT_FALSE(_instance(inst)->InstanceOf(_class(other)));

    // a locked class's subclass is not locked
    SQObjectPtr late = NewClass(_class(child));
    EXPECT_FALSE(_class(late)->_locked);
}

TEST_F(ClassTest, InstanceFieldsAndMethods)
{
    SQObjectPtr c = NewClass();
    _class(c)->NewSlot(ss, Str("x"), Int(1), false);
    SQObjectPtr f = NewClosure();
    _class(c)->NewSlot(ss, Str("f"), f, false);
    // Each instance gets its own copy of the field defaults, so setting x in a leaves b at 1.
    SQObjectPtr a(_class(c)->CreateInstance());
    SQObjectPtr b(_class(c)->CreateInstance());
    EXPECT_TRUE(_instance(a)->Set(Str("x"), Int(5)));
    // Set writes fields only: both a method name and an unknown name return false.
    EXPECT_FALSE(_instance(a)->Set(Str("f"), Int(5)));
    EXPECT_FALSE(_instance(a)->Set(Str("nope"), Int(5)));
    SQObjectPtr v;
    ASSERT_TRUE(_instance(a)->Get(Str("x"), v));
    EXPECT_EQ(_integer(v), 5);
    ASSERT_TRUE(_instance(b)->Get(Str("x"), v));
    EXPECT_EQ(_integer(v), 1);
    ASSERT_TRUE(_instance(b)->Get(Str("f"), v));
    EXPECT_EQ(_closure(v), _closure(f));
    // The instance's delegate is the class's own member table, the same object rather than a copy.
    EXPECT_EQ(_instance(a)->_delegate, _class(c)->_members);

    // The clone copies the current field values, so x is 5 rather than the class default of 1.
    SQObjectPtr clone(_instance(a)->Clone(ss));
    ASSERT_TRUE(_instance(clone)->Get(Str("x"), v));
    EXPECT_EQ(_integer(v), 5);
}

TEST_F(ClassTest, IterationAndAttributes)
{
    SQObjectPtr c = NewClass();
    _class(c)->NewSlot(ss, Str("x"), Int(7), false);
    SQObjectPtr f = NewNative();
    _class(c)->NewSlot(ss, Str("f"), f, false);
    // Attributes attach to fields and methods alike; a name that is not a member is refused.
    EXPECT_TRUE(_class(c)->SetAttributes(Str("x"), Str("ax")));
    EXPECT_TRUE(_class(c)->SetAttributes(Str("f"), Str("af")));
    EXPECT_FALSE(_class(c)->SetAttributes(Str("q"), Str("aq")));
    SQObjectPtr attr;
    ASSERT_TRUE(_class(c)->GetAttributes(Str("x"), attr));
    EXPECT_STREQ(_stringval(attr), "ax");
    ASSERT_TRUE(_class(c)->GetAttributes(Str("f"), attr));
    EXPECT_STREQ(_stringval(attr), "af");
    EXPECT_FALSE(_class(c)->GetAttributes(Str("q"), attr));

    // Next takes the position from the previous step, starting from null, and returns the
    // following position, or -1 when done; each step yields one member's key and value.
    int seen = 0;
    SQObjectPtr pos, key, val;
    SQInteger next;
    while ((next = _class(c)->Next(pos, key, val)) != -1) {
        if (std::string(_stringval(key)) == "x") {
            EXPECT_EQ(_integer(val), 7);
        }
        else {
            EXPECT_EQ(_nativeclosure(val), _nativeclosure(f));
        }
        seen++;
        pos = next;
    }
    // Exactly the two members, x and f, are visited.
    EXPECT_EQ(seen, 2);
}

TEST_F(ClassTest, UserAreaIsZeroFilledAndAligned)
{
    SQObjectPtr c = NewClass();
    // Each instance of this class gets 40 bytes of user data.
    _class(c)->_udsize = 40;
    SQObjectPtr i(_class(c)->CreateInstance()); // no field: room for one value anyway
    unsigned char* area = static_cast<unsigned char*>(_instance(i)->_userpointer);
    ASSERT_NE(area, nullptr);
    // The user area is 8-byte aligned and zero-filled over all 40 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(area) % 8, 0u);
    for (int k = 0; k < 40; k++)
        EXPECT_EQ(area[k], 0) << k;
    area[39] = 1; // inside the block (ASan watches)
    // The clone gets a fresh area that is zeroed again rather than copied: the 1 written at offset
    // 39 does not carry over.
    SQObjectPtr clone(_instance(i)->Clone(ss));
    unsigned char* carea = static_cast<unsigned char*>(_instance(clone)->_userpointer);
    EXPECT_NE(carea, area);
    EXPECT_EQ(carea[39], 0);
    SQObjectPtr plain = NewClass();
    SQObjectPtr j(_class(plain)->CreateInstance());
    // With _udsize left at 0, the instance has no user area at all.
    EXPECT_EQ(_instance(j)->_userpointer, nullptr);
}

// The hooks below are plain functions or captureless lambdas, so these globals carry their state.
SQObjectPtr* g_keeper = nullptr;
SQInstance* g_hooked = nullptr;
int g_instanceHookCalls = 0;

// On the first release, this stores the instance back into the keeper, taking a new reference so
// the instance survives; later calls leave it to be freed. Instance hooks receive size 0.
SQInteger KeepInstanceHook(SQUserPointer, SQInteger size)
{
    EXPECT_EQ(size, 0);
    if (g_instanceHookCalls++ == 0)
        *g_keeper = g_hooked; // the first release keeps it alive
    return 0;
}

TEST_F(ClassTest, ReleaseHookCanKeepTheInstance)
{
    SQObjectPtr c = NewClass();
    SQObjectPtr i(_class(c)->CreateInstance());
    SQObjectPtr keeper;
    g_keeper = &keeper;
    g_hooked = _instance(i);
    g_instanceHookCalls = 0;
    _instance(i)->_hook = &KeepInstanceHook;
    // Dropping the only reference runs the hook once, which puts the instance into keeper.
    i.Null();
    EXPECT_EQ(g_instanceHookCalls, 1);
    ASSERT_EQ(sq_type(keeper), OT_INSTANCE);
    EXPECT_EQ(_instance(keeper)->_class, _class(c));
    keeper.Null(); // second release: freed
    EXPECT_EQ(g_instanceHookCalls, 2);
    g_keeper = nullptr;
}

int g_classHookCalls = 0;
SQUserPointer g_classHookTag = nullptr;

// A class's release hook receives the class's _typetag as its pointer and a size of 0.
TEST_F(ClassTest, ClassReleaseHookGetsTheTypeTag)
{
    int tag;
    SQObjectPtr c = NewClass();
    _class(c)->_typetag = &tag;
    // Being captureless, the lambda converts to the hook's function-pointer type; its results
    // reach the checks through globals.
    _class(c)->_hook = [](SQUserPointer p, SQInteger size) -> SQInteger {
        g_classHookCalls++;
        g_classHookTag = p;
        EXPECT_EQ(size, 0);
        return 0;
    };
    g_classHookCalls = 0;
    // No instance exists, so this drops the class's last reference and runs the hook once.
    c.Null();
    EXPECT_EQ(g_classHookCalls, 1);
    EXPECT_EQ(g_classHookTag, &tag);
}

int g_teardownHookCalls = 0;
SQInstance* g_heldInstance = nullptr;

// At shutdown every object still alive is freed regardless of other holders, an instance that
// its release hook keeps alive included; the hook runs once.
TEST_F(ClassTest, TeardownFreesAnInstanceHeldFromOutside)
{
    SQObjectPtr c = NewClass();
    SQObjectPtr i(_class(c)->CreateInstance());
    g_heldInstance = _instance(i);
    g_teardownHookCalls = 0;
    g_heldInstance->_hook = [](SQUserPointer, SQInteger) -> SQInteger {
        if (++g_teardownHookCalls > 3)
            g_heldInstance->_uiRef = 1; // let go, so that a teardown that keeps retrying ends
        return 0;
    };
    g_heldInstance->_uiRef++; // a holder outside the runtime that never lets go
    i.Null();
    c.Null();
    // Deleting the state frees every live object; ss is then set to nullptr, so the fixture holds
    // no pointer to the deleted state.
    sq_delete(ss);
    ss = nullptr;
    EXPECT_EQ(g_teardownHookCalls, 1);
    g_heldInstance = nullptr;
}

} // namespace
