// Type tags, value handles, reference counting, weak references, delegation, numeric
// conversions and the runtime's vector.
#include <cmath>
#include <limits>

#include "ObjectTesting.h"

namespace {

// One expected row per type tag: the tag's full numeric value, the text IdType2Name must return,
// and the three flags the tag's bits must carry.
struct TagRow {
    SQObjectType tag;
    unsigned value;
    const char* name;
    bool numeric;
    bool refcounted;
    bool delegable;
};

// Names are not unique per tag: both closure kinds and function prototypes are "function", and
// userpointer shares "userdata" with userdata. Null and bool are marked numeric alongside integer
// and float, and only table, userdata and instance are delegable.
const TagRow kTags[] = {
    {OT_NULL, 0x05000001, "null", true, false, false},
    {OT_INTEGER, 0x05000002, "integer", true, false, false},
    {OT_FLOAT, 0x05000004, "float", true, false, false},
    {OT_BOOL, 0x05000008, "bool", true, false, false},
    {OT_STRING, 0x08000010, "string", false, true, false},
    {OT_TABLE, 0x0A000020, "table", false, true, true},
    {OT_ARRAY, 0x08000040, "array", false, true, false},
    {OT_USERDATA, 0x0A000080, "userdata", false, true, true},
    {OT_CLOSURE, 0x08000100, "function", false, true, false},
    {OT_NATIVECLOSURE, 0x08000200, "function", false, true, false},
    {OT_GENERATOR, 0x08000400, "generator", false, true, false},
    {OT_USERPOINTER, 0x00000800, "userdata", false, false, false},
    {OT_THREAD, 0x08001000, "thread", false, true, false},
    {OT_FUNCPROTO, 0x08002000, "function", false, true, false},
    {OT_CLASS, 0x08004000, "class", false, true, false},
    {OT_INSTANCE, 0x0A008000, "instance", false, true, true},
    {OT_WEAKREF, 0x08010000, "weakref", false, true, false},
    {OT_OUTER, 0x08020000, "outer", false, true, false},
};

TEST(ValueTags, ValuesFlagsAndNames)
{
    // Because several rows share a name, the trace alone cannot tell them apart; the tag value in
    // the failing expectation identifies the row.
    for (const TagRow& row : kTags) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<unsigned>(row.tag), row.value);
        EXPECT_STREQ(IdType2Name(row.tag), row.name);
        // Each flag is read from the tag itself by masking, so a tag whose bits lose or gain a
        // flag fails here even if its name is right.
        EXPECT_EQ((row.tag & SQOBJECT_NUMERIC) != 0, row.numeric);
        EXPECT_EQ(ISREFCOUNTED(row.tag) != 0, row.refcounted);
        EXPECT_EQ((row.tag & SQOBJECT_DELEGABLE) != 0, row.delegable);
    }
    // A value that is not exactly one of the listed tags gets a null name. This covers a lone
    // unlisted bit, zero, and a mix of two raw type bits.
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(0x00040000)), nullptr);
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(0)), nullptr);
    EXPECT_EQ(IdType2Name(static_cast<SQObjectType>(0x05000003)), nullptr); // two raw bits
}

TEST(ValueTags, ScalarHandlesClearTheWholePayload)
{
    // Building a handle from a float must zero the upper half of the raw payload, so hashing and
    // raw comparisons never see leftover bits.
    SQObjectPtr f(1.5f);
    EXPECT_EQ(sq_type(f), OT_FLOAT);
    EXPECT_EQ(_rawval(f) >> 32, 0u);
    SQObjectPtr i(static_cast<SQInteger>(-1));
    // Assigning a float over a payload that held integer -1, with every bit set, must clear the
    // upper bits as well as the low word.
    f = 2.0f; // over an integer-looking payload
    i = 2.0f;
    EXPECT_EQ(_rawval(i) >> 32, 0u);
    SQObjectPtr b(true);
    EXPECT_EQ(sq_type(b), OT_BOOL);
    // A true bool stores exactly 1 and a default handle is null with payload 0. tointeger and
    // tofloat read null and bools as the numbers 0, 1 and 1.0.
    EXPECT_EQ(_rawval(b), 1u);
    SQObjectPtr n;
    EXPECT_EQ(sq_type(n), OT_NULL);
    EXPECT_EQ(_rawval(n), 0u);
    EXPECT_EQ(tointeger(n), 0);
    EXPECT_EQ(tointeger(b), 1);
    EXPECT_EQ(tointeger(SQObjectPtr(false)), 0);
    EXPECT_FLOAT_EQ(tofloat(b), 1.0f);
}

// Float to integer is defined for every float.
TEST(ValueConversions, FloatToIntegerSaturates)
{
    // Each row pairs a float with the integer it must convert to. Fractions truncate toward zero
    // (2.7 gives 2, -2.7 gives -2), NaN gives 0, and anything beyond the integer range clamps to
    // the nearest limit.
    struct Row {
        float in;
        SQInteger out;
    } rows[] = {
        {2.7f, 2},
        {-2.7f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<SQInteger>::max()},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<SQInteger>::min()},
        {1e30f, std::numeric_limits<SQInteger>::max()},
        {-1e30f, std::numeric_limits<SQInteger>::min()},
        {9223372036854775808.0f, std::numeric_limits<SQInteger>::max()},
        {-9223372036854775808.0f, std::numeric_limits<SQInteger>::min()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        SQObjectPtr f(r.in);
        EXPECT_EQ(tointeger(f), r.out);
        // The hash of a float is its converted integer. So 2.7f hashes as 2, and infinity hashes
        // as the integer maximum cast to SQHash.
        EXPECT_EQ(HashObj(f), static_cast<SQHash>(r.out));
    }
}

TEST(ValueConversions, HashOfValues)
{
    // Integers hash to themselves, true hashes to 1 and null to 0.
    EXPECT_EQ(HashObj(Int(12345)), 12345u);
    EXPECT_EQ(HashObj(SQObjectPtr(true)), 1u);
    EXPECT_EQ(HashObj(SQObjectPtr()), 0u);
    int x;
    SQObjectPtr up(static_cast<void*>(&x));
    // A userpointer hashes to its address shifted right by three, which drops the address's low
    // three bits.
    EXPECT_EQ(HashObj(up), reinterpret_cast<SQHash>(&x) >> 3);
}

TEST(ValueConversions, TranslateIndex)
{
    // Only an integer key translates to its own value. Null, and even a float holding a whole
    // number such as 3.0, translate to 0.
    EXPECT_EQ(TranslateIndex(Int(7)), 7u);
    EXPECT_EQ(TranslateIndex(SQObjectPtr()), 0u);
    EXPECT_EQ(TranslateIndex(Flt(3.0f)), 0u);
}

// The fixture supplies the shared state ss and helpers such as NewTable used below.
class ReferenceTest : public ObjectModelTest {};

TEST_F(ReferenceTest, HandlesCountReferences)
{
    SQObjectPtr t = NewTable();
    SQTable* raw = _table(t);
    EXPECT_EQ(raw->_uiRef, 1u);
    {
        // Copy construction and copy assignment each add one reference, which gives 3. Leaving the
        // block releases both.
        SQObjectPtr copy(t);
        SQObjectPtr assigned;
        assigned = t;
        EXPECT_EQ(raw->_uiRef, 3u);
    }
    EXPECT_EQ(raw->_uiRef, 1u);
    const SQObjectPtr& self = t;
    // If the old value were released before the new one is referenced, the only reference would
    // reach zero. The checks confirm the count stays at 1 and the handle still holds a table.
    t = self; // self-assignment keeps the object
    EXPECT_EQ(raw->_uiRef, 1u);
    EXPECT_EQ(sq_type(t), OT_TABLE);
}

// The object freed by an assignment sees the slot holding its new value already.
SQObjectPtr* g_watchedSlot = nullptr;
// Set by the hook to the slot's type at the moment the userdata is released. It still reads
// integer from the first half when the second half runs, so the final null check cannot pass on a
// leftover value.
SQObjectType g_typeSeenByHook = OT_NULL;

// Runs when the userdata is released. It reaches the slot through the global because the hook
// receives only a user pointer and a size.
SQInteger WatchSlotHook(SQUserPointer, SQInteger)
{
    g_typeSeenByHook = sq_type(*g_watchedSlot);
    return 0;
}

TEST_F(ReferenceTest, ReleaseSeesTheNewValue)
{
    // The slot holds the only reference, so assigning Int(5) frees the userdata. Its hook must
    // already see the slot reading integer.
    SQObjectPtr slot(SQUserData::Create(ss, 8));
    _userdata(slot)->_hook = &WatchSlotHook;
    g_watchedSlot = &slot;
    slot = Int(5);
    EXPECT_EQ(g_typeSeenByHook, OT_INTEGER);

    // Second round: Null() must also store the new value before the old userdata is released.
    slot = SQObjectPtr(SQUserData::Create(ss, 8));
    _userdata(slot)->_hook = &WatchSlotHook;
    slot.Null();
    EXPECT_EQ(g_typeSeenByHook, OT_NULL);
    // The slot is a local, so the global is cleared before it goes out of scope.
    g_watchedSlot = nullptr;
}

TEST_F(ReferenceTest, WeakReferenceFollowsItsTarget)
{
    SQObjectPtr t = NewTable();
    // Asking the same target twice returns the same weak reference object.
    SQObjectPtr w1(_table(t)->GetWeakRef(OT_TABLE));
    SQObjectPtr w2(_table(t)->GetWeakRef(OT_TABLE));
    EXPECT_EQ(_weakref(w1), _weakref(w2)); // one weak reference per target
    // _realval unwraps a weak reference to its target. A value that is not a weak reference, such
    // as Int(3) below, comes back as itself.
    SQObject seen = _realval(w1);
    EXPECT_EQ(sq_type(seen), OT_TABLE);
    EXPECT_EQ(_table(seen), _table(t));

    // Dropping the last strong handle frees the table, and the weak reference then yields null.
    t.Null();
    seen = _realval(w1);
    EXPECT_EQ(sq_type(seen), OT_NULL);
    EXPECT_EQ(sq_type(_realval(Int(3))), OT_INTEGER);
}

TEST_F(ReferenceTest, DroppingTheLastWeakReferenceDetachesIt)
{
    SQObjectPtr t = NewTable();
    SQObjectPtr w(_table(t)->GetWeakRef(OT_TABLE));
    // Releasing the only weak reference clears the table's _weakref back-pointer. A later
    // GetWeakRef builds a fresh one that again points at the same table.
    w.Null();
    EXPECT_EQ(_table(t)->_weakref, nullptr);
    w = _table(t)->GetWeakRef(OT_TABLE);
    EXPECT_EQ(_table(t)->_weakref, _weakref(w));
    SQObject seen = _realval(w);
    EXPECT_EQ(_table(seen), _table(t));
}

TEST_F(ReferenceTest, DelegateChainsRefuseCycles)
{
    SQObjectPtr a = NewTable(), b = NewTable(), c = NewTable();
    SQTable* ta = _table(a);
    // A table may not delegate to itself.
    EXPECT_FALSE(ta->SetDelegate(ta));
    EXPECT_TRUE(ta->SetDelegate(_table(b)));
    EXPECT_TRUE(_table(b)->SetDelegate(_table(c)));
    EXPECT_FALSE(_table(c)->SetDelegate(ta)); // a -> b -> c -> a
    // b delegating to a would also close a loop, because a already delegates to b. The refused
    // calls change nothing: c keeps no delegate and b keeps c.
    EXPECT_FALSE(_table(b)->SetDelegate(ta));
    EXPECT_EQ(_table(c)->_delegate, nullptr);
    EXPECT_EQ(_table(b)->_delegate, _table(c));
    EXPECT_EQ(_table(b)->_uiRef, 2u); // a's delegate holds one
    // Clearing with nullptr succeeds and drops the reference that a held on b.
    EXPECT_TRUE(ta->SetDelegate(nullptr));
    EXPECT_EQ(_table(b)->_uiRef, 1u);
}

TEST_F(ReferenceTest, MetaMethodFromTheDelegate)
{
    SQObjectPtr t = NewTable(), d = NewTable();
    SQObjectPtr res;
    // The lookup fails with no delegate, and again with a delegate that lacks "_add". Once the
    // delegate has the slot its value is returned, even though that value is an integer rather
    // than a function.
    EXPECT_FALSE(_table(t)->GetMetaMethod(nullptr, MT_ADD, res));
    _table(t)->SetDelegate(_table(d));
    EXPECT_FALSE(_table(t)->GetMetaMethod(nullptr, MT_ADD, res));
    _table(d)->NewSlot(Str("_add"), Int(42));
    ASSERT_TRUE(_table(t)->GetMetaMethod(nullptr, MT_ADD, res));
    EXPECT_EQ(_integer(res), 42);
}

// ---- sqvector -----------------------------------------------------------------------------------

class VectorTest : public ::testing::Test {
protected:
    // Installing the counting allocator before any vector exists lets TearDown see every block the
    // test allocated.
    void SetUp() override { CountingAllocator::Install(); }
    void TearDown() override
    {
        // Every block allocated during the test must have been freed by the vectors' destructors,
        // with no size mismatches recorded.
        EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
        EXPECT_EQ(CountingAllocator::SizeErrorCount(), 0u);
        CountingAllocator::Uninstall();
    }
};

TEST_F(VectorTest, PushBackDoublesFromFour)
{
    sqvector<SQInteger> v;
    std::vector<SQUnsignedInteger> caps;
    for (SQInteger i = 0; i < 17; i++) {
        v.push_back(i);
        caps.push_back(v.capacity());
    }
    // caps[i] is the capacity after i+1 pushes. The first push allocates 4 slots, then the 5th
    // push doubles to 8, the 9th to 16 and the 17th to 32.
    EXPECT_EQ(caps[0], 4u);
    EXPECT_EQ(caps[3], 4u);
    EXPECT_EQ(caps[4], 8u);
    EXPECT_EQ(caps[8], 16u);
    EXPECT_EQ(caps[16], 32u);
}

TEST_F(VectorTest, CapacityRules)
{
    sqvector<SQObjectPtr> v;
    // Resizing past the capacity allocates exactly the new size, 3, rather than rounding up to the
    // push_back minimum of 4.
    v.resize(3);
    EXPECT_EQ(v.capacity(), 3u);
    v.shrinktofit();
    EXPECT_EQ(v.capacity(), 3u); // small vectors are never shrunk
    v.resize(10, Int(1));
    EXPECT_EQ(v.capacity(), 10u);
    // Shrinking the size keeps the capacity of 10. The contents are now null, null, null, 1, 1,
    // and only shrinktofit gives the spare capacity back.
    v.resize(5);
    EXPECT_EQ(v.capacity(), 10u);
    v.shrinktofit();
    EXPECT_EQ(v.capacity(), 5u);
    // After the insert the elements are null, null, 9, null, 1, 1. So index 3 is an old null and
    // index 4 is the first 1.
    v.insert(2, Int(9)); // full: grows by exactly one slot
    EXPECT_EQ(v.capacity(), 6u);
    EXPECT_EQ(_integer(v[2]), 9);
    EXPECT_EQ(sq_type(v[3]), OT_NULL);
    EXPECT_EQ(_integer(v[4]), 1);
    // Removing index 0 shifts the rest down to null, 9, null, 1, 1.
    v.remove(0);
    EXPECT_EQ(v.size(), 5u);
    EXPECT_EQ(_integer(v[1]), 9);
    v.reserve(0);
    EXPECT_EQ(v.capacity(), 5u); // never below the element count
    EXPECT_EQ(_integer(v[4]), 1);
    // A request between zero and the element count is also raised to the count. A larger request
    // is taken exactly.
    v.reserve(2);
    EXPECT_EQ(v.capacity(), 5u);
    v.reserve(20);
    EXPECT_EQ(v.capacity(), 20u);
    sqvector<SQObjectPtr> empty;
    // An empty vector asked for 0 slots still gets 4, the same first allocation push_back makes.
    empty.reserve(0);
    EXPECT_EQ(empty.capacity(), 4u);

    sqvector<SQObjectPtr> c;
    c.push_back(Int(1));
    // copy replaces c's earlier element and allocates exactly the source's size of 5, not its
    // capacity of 20.
    c.copy(v);
    EXPECT_EQ(c.size(), 5u);
    EXPECT_EQ(c.capacity(), 5u);
}

TEST_F(VectorTest, ElementsOfItselfCanBeAdded)
{
    // Four pushes fill the first allocation of 4, so the next push must reallocate.
    sqvector<SQObjectPtr> v;
    for (int i = 0; i < 4; i++)
        v.push_back(Int(i));
    v.push_back(v[0]); // reallocates while reading from the old block
    // After the push the elements are 0, 1, 2, 3, 0, and inserting v[4] at the front gives 0, 0,
    // 1, 2, 3, 0. The resize then copies v[1], now 0, into six new slots, so indices 0, 5 and 11
    // all read 0.
    v.insert(0, v[4]);
    v.resize(12, v[1]);
    EXPECT_EQ(_integer(v[5]), 0);
    EXPECT_EQ(_integer(v[0]), 0);
    EXPECT_EQ(_integer(v[11]), 0);
}

} // namespace
