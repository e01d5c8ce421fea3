// Tables (growth, rehash, exact iteration order, keys by tag) and arrays (capacity rules).
#include "ObjectTesting.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

class TableTest : public ObjectModelTest {
protected:
    // Walks the table from a null position. Next reports each pair and returns the position to
    // pass back, or -1 at the end. Weak values are dereferenced, and every key must be an integer
    // because _integer reads it.
    std::vector<SQInteger> IntegerKeysInOrder(const SQObjectPtr& t)
    {
        std::vector<SQInteger> keys;
        SQObjectPtr pos, key, val;
        SQInteger next;
        while ((next = _table(t)->Next(false, pos, key, val)) != -1) {
            keys.push_back(_integer(key));
            pos = next;
        }
        return keys;
    }
};

// The requested size is rounded up to a power of two with a minimum of 4: 5 becomes 8, 17 becomes
// 32, and 0 or -3 become 4.
TEST_F(TableTest, InitialNodeCounts)
{
    struct Row {
        SQInteger size, nodes;
    } rows[] = {{0, 4}, {1, 4}, {4, 4}, {5, 8}, {8, 8}, {17, 32}, {-3, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        SQObjectPtr t = NewTable(r.size);
        EXPECT_EQ(_table(t)->NodeCount(), r.nodes);
        EXPECT_EQ(_table(t)->CountUsed(), 0);
    }
}

TEST_F(TableTest, TakingTheLastFreeNodeRehashes)
{
    // A default table has 4 nodes. Keys 0 to 2 take nodes 0 to 2, and the free cursor stays on
    // node 3.
    SQObjectPtr t = NewTable();
    SQTable* tab = _table(t);
    EXPECT_TRUE(tab->NewSlot(Int(0), Int(10)));
    EXPECT_TRUE(tab->NewSlot(Int(1), Int(11)));
    EXPECT_TRUE(tab->NewSlot(Int(2), Int(12)));
    EXPECT_EQ(tab->NodeCount(), 4);
    // Key 3 takes node 3, the last free one. The cursor finds no other free node, so the table
    // rehashes: 4 used is at least 3/4 of 4, which gives 8 nodes. NewSlot then returns false even
    // though the key is new.
    EXPECT_FALSE(tab->NewSlot(Int(3), Int(13))); // new, but the insertion had to grow the table
    EXPECT_EQ(tab->NodeCount(), 8);
    EXPECT_EQ(tab->CountUsed(), 4);
    EXPECT_FALSE(tab->NewSlot(Int(3), Int(33))); // existing: overwritten
    SQObjectPtr v;
    for (SQInteger k = 0; k < 3; k++) {
        ASSERT_TRUE(tab->Get(Int(k), v));
        EXPECT_EQ(_integer(v), 10 + k);
    }
    ASSERT_TRUE(tab->Get(Int(3), v));
    EXPECT_EQ(_integer(v), 33);
}

// Collisions are chained through the node array from a descending free cursor; iteration walks
// the nodes in index order.
TEST_F(TableTest, IterationOrderFollowsTheNodes)
{
    // With 4 nodes the main position is key & 3, so 1, 5 and 9 all belong to node 1. The free
    // cursor places 5 in node 3 and 9 in node 2, and index order then reads 1, 9, 5.
    SQObjectPtr t = NewTable();
    SQTable* tab = _table(t);
    tab->NewSlot(Int(1), Int(0)); // node 1
    tab->NewSlot(Int(5), Int(0)); // collides with 1: free node 3
    tab->NewSlot(Int(9), Int(0)); // collides with 1: free node 2
    EXPECT_EQ(IntegerKeysInOrder(t), (std::vector<SQInteger>{1, 9, 5}));
    tab->NewSlot(Int(4), Int(0)); // takes node 0, the last free one: rebuilt with 8 nodes
    EXPECT_EQ(tab->NodeCount(), 8);
    // After the rebuild to 8 nodes the main position is key & 7: 1, 4 and 5 go home, and 9
    // collides with 1 and takes free node 7. That gives 1, 4, 5, 9.
    EXPECT_EQ(IntegerKeysInOrder(t), (std::vector<SQInteger>{1, 4, 5, 9}));
}

TEST_F(TableTest, DisplacedOccupantMovesToTheFreeNode)
{
    SQObjectPtr t = NewTable();
    SQTable* tab = _table(t);
    tab->NewSlot(Int(3), Int(30)); // node 3
    tab->NewSlot(Int(7), Int(70)); // main position 3 taken by its owner: free node 2
    // Key 7 sits in node 2 but belongs to node 3. Key 2, whose main position is node 2, claims it,
    // and 7 moves to the free node 1 with its chain relinked. Index order is then 7, 2, 3.
    tab->NewSlot(Int(2), Int(20)); // node 2 holds a key displaced from 3: it moves to node 1
    EXPECT_EQ(IntegerKeysInOrder(t), (std::vector<SQInteger>{7, 2, 3}));
    SQObjectPtr v;
    for (SQInteger k : {2, 3, 7}) {
        ASSERT_TRUE(tab->Get(Int(k), v));
        EXPECT_EQ(_integer(v), k * 10);
    }
}

// Keys compare by type tag and bit pattern, not by numeric value. Integer 1, float 1.0 and true
// are three keys, 0.0 and -0.0 are two, NaN finds its own slot, and integer 0 finds no float.
TEST_F(TableTest, KeysCompareByTagAndBits)
{
    SQObjectPtr t = NewTable();
    SQTable* tab = _table(t);
    tab->NewSlot(Int(1), Int(100));
    tab->NewSlot(Flt(1.0f), Int(200));
    tab->NewSlot(SQObjectPtr(true), Int(300));
    tab->NewSlot(Flt(2.7f), Int(400));
    tab->NewSlot(Flt(0.0f), Int(500));
    tab->NewSlot(Flt(-0.0f), Int(600));
    tab->NewSlot(Flt(std::numeric_limits<float>::quiet_NaN()), Int(700));
    EXPECT_EQ(tab->CountUsed(), 7);
    SQObjectPtr v;
    struct Row {
        SQObjectPtr key;
        bool found;
        SQInteger value;
    } rows[] = {{Int(1), true, 100},        {Flt(1.0f), true, 200},     {SQObjectPtr(true), true, 300},
                {Flt(2.7f), true, 400},     {Int(2), false, 0},         {Flt(0.0f), true, 500},
                {Flt(-0.0f), true, 600},    {Int(0), false, 0},         {SQObjectPtr(false), false, 0},
                {Flt(std::numeric_limits<float>::quiet_NaN()), true, 700}, {SQObjectPtr(), false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(GetTypeName(r.key));
        EXPECT_EQ(tab->Get(r.key, v), r.found);
        if (r.found) {
            EXPECT_EQ(_integer(v), r.value);
        }
    }
}

// Set only overwrites a key that exists. A failed Get leaves the output untouched, so v still
// holds 99.
TEST_F(TableTest, SetNeverInserts)
{
    SQObjectPtr t = NewTable();
    SQTable* tab = _table(t);
    EXPECT_FALSE(tab->Set(Str("a"), Int(1)));
    EXPECT_EQ(tab->CountUsed(), 0);
    EXPECT_FALSE(tab->Set(SQObjectPtr(), Int(1)));
    SQObjectPtr v(Int(99));
    EXPECT_FALSE(tab->Get(SQObjectPtr(), v));
    EXPECT_EQ(_integer(v), 99); // untouched
    tab->NewSlot(Str("a"), Int(1));
    EXPECT_TRUE(tab->Set(Str("a"), Int(2)));
    ASSERT_TRUE(tab->Get(Str("a"), v));
    EXPECT_EQ(_integer(v), 2);
}

TEST_F(TableTest, IterationVisitsEveryKeyOnce)
{
    SQObjectPtr t = NewTable();
    // Multiplying by 7919 spreads the keys so that many collide and the table grows several times.
    for (SQInteger i = 0; i < 100; i++)
        _table(t)->NewSlot(Int(i * 7919), Int(i));
    std::vector<SQInteger> keys = IntegerKeysInOrder(t);
    ASSERT_EQ(keys.size(), 100u);
    std::sort(keys.begin(), keys.end());
    for (SQInteger i = 0; i < 100; i++)
        EXPECT_EQ(keys[static_cast<size_t>(i)], i * 7919);
    SQObjectPtr k, v;
    // A position outside the node range ends the iteration at once, whether it is negative or far
    // too large.
    EXPECT_EQ(_table(t)->Next(false, Int(-1), k, v), -1);
    EXPECT_EQ(_table(t)->Next(false, Int(1 << 20), k, v), -1);
}

TEST_F(TableTest, WeakValuesIterateDereferencedOrRaw)
{
    SQObjectPtr t = NewTable();
    SQObjectPtr target = NewTable();
    _table(t)->NewSlot(Int(1), SQObjectPtr(_table(target)->GetWeakRef(OT_TABLE)));
    SQObjectPtr k, v;
    _table(t)->Next(false, SQObjectPtr(), k, v);
    EXPECT_EQ(sq_type(v), OT_TABLE);
    ASSERT_TRUE(_table(t)->Get(Int(1), v));
    EXPECT_EQ(sq_type(v), OT_TABLE);
    // v holds a strong reference from Get, so it must be dropped together with target before the
    // weak reference can go null.
    v.Null();
    target.Null();
    _table(t)->Next(false, SQObjectPtr(), k, v);
    EXPECT_EQ(sq_type(v), OT_NULL);
    // Passing true returns the raw weak reference instead of what it points to.
    _table(t)->Next(true, SQObjectPtr(), k, v);
    EXPECT_EQ(sq_type(v), OT_WEAKREF);
}

TEST_F(TableTest, RemoveShrinksAtAQuarter)
{
    SQObjectPtr t = NewTable(16);
    SQTable* tab = _table(t);
    for (SQInteger i = 0; i < 8; i++)
        tab->NewSlot(Int(i), Int(i));
    EXPECT_EQ(tab->NodeCount(), 16);
    // The first three removals leave 5 of 16 used, which is above a quarter. The fourth leaves 4,
    // which is at most 16/4, so the table halves.
    for (SQInteger i = 0; i < 4; i++)
        tab->Remove(Int(i));
    EXPECT_EQ(tab->NodeCount(), 8); // 4 of 16 used
    EXPECT_EQ(tab->CountUsed(), 4);
    tab->Remove(Int(100)); // absent: nothing
    EXPECT_EQ(tab->CountUsed(), 4);
    SQObjectPtr v;
    for (SQInteger i = 4; i < 8; i++)
        EXPECT_TRUE(tab->Get(Int(i), v));
    EXPECT_FALSE(tab->Get(Int(0), v));
}

TEST_F(TableTest, CloneKeepsPairsSizeAndDelegate)
{
    SQObjectPtr t = NewTable(20), d = NewTable();
    _table(t)->SetDelegate(_table(d));
    SQObjectPtr target = NewTable();
    _table(t)->NewSlot(Str("w"), SQObjectPtr(_table(target)->GetWeakRef(OT_TABLE)));
    for (SQInteger i = 0; i < 5; i++)
        _table(t)->NewSlot(Int(i), Str("v" + std::to_string(i)));
    // The clone keeps the node count and delegate. Its 6 pairs are the weak entry and five
    // integers, and each key of t must be found in it.
    SQObjectPtr c(_table(t)->Clone());
    EXPECT_EQ(_table(c)->NodeCount(), _table(t)->NodeCount());
    EXPECT_EQ(_table(c)->_delegate, _table(d));
    EXPECT_EQ(_table(c)->CountUsed(), 6);
    SQObjectPtr k, v;
    SQObjectPtr pos;
    SQInteger next;
    while ((next = _table(t)->Next(true, pos, k, v)) != -1) {
        SQObjectPtr cv;
        ASSERT_TRUE(_table(c)->Get(k, cv));
        pos = next;
    }
    // the weak reference was copied as a weak reference
    _table(c)->Next(true, SQObjectPtr(), k, v);
    bool sawWeak = false;
    pos = SQObjectPtr();
    while ((next = _table(c)->Next(true, pos, k, v)) != -1) {
        sawWeak |= sq_type(v) == OT_WEAKREF;
        pos = next;
    }
    EXPECT_TRUE(sawWeak);
}

TEST_F(TableTest, ClearHalvesALargeTable)
{
    SQObjectPtr t = NewTable(32);
    for (SQInteger i = 0; i < 20; i++)
        _table(t)->NewSlot(Int(i), Int(i));
    EXPECT_EQ(_table(t)->NodeCount(), 32);
    // Clearing leaves 0 used, which is at most a quarter of 32, so the forced rebuild halves the
    // table to 16.
    _table(t)->Clear();
    EXPECT_EQ(_table(t)->NodeCount(), 16);
    EXPECT_EQ(_table(t)->CountUsed(), 0);
    SQObjectPtr k, v;
    EXPECT_EQ(_table(t)->Next(false, SQObjectPtr(), k, v), -1);
    _table(t)->NewSlot(Int(1), Int(1));
    EXPECT_EQ(_table(t)->CountUsed(), 1);
}

TEST_F(TableTest, FinalizeEmptiesButKeepsATable)
{
    SQObjectPtr t = NewTable(), d = NewTable();
    _table(t)->SetDelegate(_table(d));
    _table(t)->NewSlot(Int(1), t); // a cycle
    // The self-reference in slot 1 is a cycle. Finalize drops the pairs and the delegate, so only
    // t still holds the table, and the table stays usable for new slots.
    _table(t)->Finalize();
    EXPECT_EQ(_table(t)->CountUsed(), 0);
    EXPECT_EQ(_table(t)->_delegate, nullptr);
    EXPECT_EQ(_table(t)->_uiRef, 1u);
    _table(t)->NewSlot(Int(2), Int(2));
    SQObjectPtr v;
    EXPECT_TRUE(_table(t)->Get(Int(2), v));
}

// An independent model of the node array (main positions, the descending free cursor, the move
// of a displaced occupant, rehash thresholds), written from the table's rules. Savegames depend on
// iteration order, so the real table must lay out every key in exactly the node the model does.
class TableModel {
public:
    // next links a chain by node index, with -1 for the end. A node that is unused but still
    // linked is not free for the cursor.
    struct Node {
        bool used = false;
        SQInteger key = 0, val = 0;
        SQInteger next = -1;
    };

    // Rounds up in the same way as the table, e.g. 17 becomes 32. Alloc puts the free cursor on
    // the last node.
    explicit TableModel(SQInteger size)
    {
        SQInteger n = 4;
        while (n < size)
            n *= 2;
        Alloc(n);
    }

    void NewSlot(SQInteger key, SQInteger val)
    {
        // The loop runs again only after a rehash. At that point the key is already present with
        // value 0, so the next pass just overwrites it.
        for (;;) {
            SQInteger mp = MainPos(key);
            // An existing key in the chain from its main position is overwritten without changing
            // the used count.
            for (SQInteger n = mp; n != -1; n = nodes[Idx(n)].next) {
                if (nodes[Idx(n)].used && nodes[Idx(n)].key == key) {
                    nodes[Idx(n)].val = val;
                    return;
                }
            }
            SQInteger target = mp;
            // On a collision the new key takes the free node f chained after mp, when f lies above
            // mp or the occupant is in its own main position. Otherwise the occupant came from
            // another chain: its predecessor is relinked to f, it moves to f, and the new key
            // takes mp.
            if (nodes[Idx(mp)].used) {
                SQInteger f = cursor;
                SQInteger mph = MainPos(nodes[Idx(mp)].key);
                if (f > mp || mph == mp) {
                    nodes[Idx(f)].next = nodes[Idx(mp)].next;
                    nodes[Idx(mp)].next = f;
                    target = f;
                }
                else {
                    SQInteger o = mph;
                    while (nodes[Idx(o)].next != mp)
                        o = nodes[Idx(o)].next;
                    nodes[Idx(o)].next = f;
                    nodes[Idx(f)] = nodes[Idx(mp)];
                    nodes[Idx(mp)] = Node();
                }
            }
            nodes[Idx(target)].used = true;
            nodes[Idx(target)].key = key;
            // For example, in a 4-node table holding 0, 1 and 2, inserting 3 fills node 3. The
            // cursor then walks 3, 2, 1, 0 and finds nothing free. A rehash to 8 copies 3 with
            // value 0, and the next pass sets its value.
            nodes[Idx(target)].val = 0; // a null value until the cursor finds a free node
            // The cursor only moves down and stops on a node that is neither used nor linked.
            // Reaching node 0 without one means the table needs a rehash.
            for (;;) {
                const Node& c = nodes[Idx(cursor)];
                if (!c.used && c.next == -1) {
                    nodes[Idx(target)].val = val;
                    used++;
                    return;
                }
                if (cursor == 0)
                    break;
                cursor--;
            }
            Rehash(true); // and start again: the key is found with its null value
        }
    }

    void Remove(SQInteger key)
    {
        for (SQInteger n = MainPos(key); n != -1; n = nodes[Idx(n)].next) {
            Node& node = nodes[Idx(n)];
            if (node.used && node.key == key) {
                node.used = false;
                // Only the flag and the data are cleared. next is kept so chains through this node
                // still reach the keys behind it, and the cursor will not reuse it.
                node.key = node.val = 0;
                used--;
                Rehash(false);
                return;
            }
        }
    }

    void Clear()
    {
        // Links survive the clear, but Rehash(true) right after rebuilds the array from scratch.
        for (Node& n : nodes)
            n.used = false, n.key = n.val = 0;
        used = 0;
        Rehash(true);
    }

    std::vector<Node> nodes;
    SQInteger cursor = 0;
    SQInteger used = 0;

private:
    static size_t Idx(SQInteger i) { return static_cast<size_t>(i); }
    SQInteger MainPos(SQInteger key) const
    {
        return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(key) &
                                      static_cast<SQUnsignedInteger>(nodes.size() - 1));
    }
    void Alloc(SQInteger n)
    {
        nodes.assign(Idx(n), Node());
        cursor = n - 1;
    }
    // The table doubles when used is at least 3/4 of the nodes and halves when used is at most 1/4
    // with more than 4 nodes. Only a forced rebuild keeps the same size. With 16 nodes that means
    // growing at 12 used and shrinking at 4.
    void Rehash(bool force)
    {
        SQInteger old = std::max<SQInteger>(static_cast<SQInteger>(nodes.size()), 4);
        SQInteger count;
        if (used >= old - old / 4)
            count = old * 2;
        else if (used <= old / 4 && static_cast<SQInteger>(nodes.size()) > 4)
            count = old / 2;
        else if (force)
            count = old;
        else
            return;
        std::vector<Node> previous = nodes;
        Alloc(count);
        used = 0;
        // Old nodes are inserted again in index order, and that order decides which key keeps a
        // main position and which one chains.
        for (const Node& n : previous) {
            if (n.used)
                NewSlot(n.key, n.val);
        }
    }
};

TEST_F(TableTest, NodeLayoutMatchesTheModel)
{
    // Each round compares the real table with the model after every operation: node count, used
    // count, and the node index, key and value of each entry.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE(round);
        const SQInteger initial = static_cast<SQInteger>(rng() % 40);
        SQObjectPtr t = NewTable(initial);
        SQTable* tab = _table(t);
        TableModel model(initial);
        // few distinct keys in a wide spread, so that chains, displacements, growth and shrinking
        // all happen; negative keys hash by their two's complement bits
        const SQInteger spread = 1 + static_cast<SQInteger>(rng() % 200);
        std::vector<SQInteger> present;
        for (int step = 0; step < 400; step++) {
            const unsigned op = rng() % 100;
            if (op < 60 || present.empty()) {
                // The multiplier is 1, 17 or 33, so keys with different values still meet in the
                // same low bits.
                SQInteger key = static_cast<SQInteger>(rng() % static_cast<unsigned>(spread)) *
                                (1 + static_cast<SQInteger>(rng() % 3) * 16);
                if (rng() % 8 == 0)
                    key = -key;
                SQInteger val = step;
                tab->NewSlot(Int(key), Int(val));
                model.NewSlot(key, val);
                if (std::find(present.begin(), present.end(), key) == present.end())
                    present.push_back(key);
            }
            else if (op < 98) {
                size_t i = rng() % present.size();
                tab->Remove(Int(present[i]));
                model.Remove(present[i]);
                present.erase(present.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else {
                tab->Clear();
                model.Clear();
                present.clear();
            }
            ASSERT_EQ(tab->NodeCount(), static_cast<SQInteger>(model.nodes.size())) << "step " << step;
            ASSERT_EQ(tab->CountUsed(), model.used) << "step " << step;
            std::vector<std::pair<SQInteger, SQInteger>> got, want; // (node, key)
            SQObjectPtr pos, k, v;
            SQInteger next;
            while ((next = tab->Next(false, pos, k, v)) != -1) {
                // Next returns the index after the node it reported, so next - 1 is that node's
                // index in the array.
                got.emplace_back(next - 1, _integer(k));
                ASSERT_EQ(_integer(v), model.nodes[static_cast<size_t>(next - 1)].val);
                pos = next;
            }
            for (size_t i = 0; i < model.nodes.size(); i++) {
                if (model.nodes[i].used)
                    want.emplace_back(static_cast<SQInteger>(i), model.nodes[i].key);
            }
            ASSERT_EQ(got, want) << "step " << step;
        }
    }
}

// ---- arrays -------------------------------------------------------------------------------------

class ArrayTest : public ObjectModelTest {};

TEST_F(ArrayTest, CreateSizesExactly)
{
    // Capacity equals the requested size exactly, and new elements are null.
    SQObjectPtr a = NewArray(0);
    EXPECT_EQ(_array(a)->_values.capacity(), 0u);
    SQObjectPtr b = NewArray(3);
    EXPECT_EQ(_array(b)->_values.capacity(), 3u);
    EXPECT_EQ(_array(b)->Size(), 3);
    EXPECT_EQ(sq_type(_array(b)->_values[2]), OT_NULL);
}

TEST_F(ArrayTest, ShrinkOnlyWhenThreeQuartersAreEmpty)
{
    SQObjectPtr a = NewArray();
    SQArray* arr = _array(a);
    for (SQInteger i = 0; i < 8; i++)
        arr->Append(Int(i));
    EXPECT_EQ(arr->_values.capacity(), 8u);
    while (arr->Size() > 2)
        arr->Pop();
    // Capacity stays at 8 here, while in the cases below it drops to the size once the size is at
    // most a quarter of the capacity.
    EXPECT_EQ(arr->_values.capacity(), 8u); // 2 <= 8/4, but 2 is not above 4

    SQObjectPtr b = NewArray();
    SQArray* big = _array(b);
    for (SQInteger i = 0; i < 32; i++)
        big->Append(Int(i));
    EXPECT_EQ(big->_values.capacity(), 32u);
    while (big->Size() > 8)
        ASSERT_TRUE(big->Remove(0));
    // At 8 of 32 the capacity drops to 8. Removing from the front leaves 24 to 31.
    EXPECT_EQ(big->_values.capacity(), 8u);
    EXPECT_EQ(_integer(big->_values[0]), 24);

    // In the cases here the capacity only follows the size when it is at most a quarter and above
    // 4. Going from 8 to 2 keeps 8, while 40 to 5 gives 5. Growth is exact, giving 40.
    big->Resize(2);
    EXPECT_EQ(big->_values.capacity(), 8u);
    big->Resize(40, Int(7));
    EXPECT_EQ(big->_values.capacity(), 40u);
    big->Resize(5);
    EXPECT_EQ(big->_values.capacity(), 5u);
}

TEST_F(ArrayTest, IndexRules)
{
    SQObjectPtr a = NewArray();
    SQArray* arr = _array(a);
    arr->Append(Int(1));
    // Insert accepts positions from 0 up to the size, and inserting at the size appends. Every
    // access outside the range returns false without changing the array.
    EXPECT_TRUE(arr->Insert(1, Int(2))); // at the size: appends
    EXPECT_FALSE(arr->Insert(3, Int(3)));
    EXPECT_FALSE(arr->Insert(-1, Int(3)));
    EXPECT_FALSE(arr->Remove(-1));
    EXPECT_FALSE(arr->Remove(2));
    SQObjectPtr v;
    EXPECT_FALSE(arr->Get(2, v));
    EXPECT_FALSE(arr->Get(-1, v));
    EXPECT_FALSE(arr->Set(2, Int(0)));
    ASSERT_TRUE(arr->Get(1, v));
    EXPECT_EQ(_integer(v), 2);
    EXPECT_TRUE(arr->Set(0, Int(5)));
    EXPECT_EQ(_integer(arr->Top()), 2);
}

TEST_F(ArrayTest, ExtendWithItselfDoubles)
{
    SQObjectPtr a = NewArray();
    _array(a)->Append(Int(1));
    _array(a)->Append(Int(2));
    // The result is 1, 2, 1, 2, so the extend copies only the two elements that were there at the
    // start.
    _array(a)->Extend(_array(a));
    ASSERT_EQ(_array(a)->Size(), 4);
    const SQInteger expected[] = {1, 2, 1, 2};
    for (SQInteger i = 0; i < 4; i++)
        EXPECT_EQ(_integer(_array(a)->_values[static_cast<SQUnsignedInteger>(i)]), expected[i]);
}

TEST_F(ArrayTest, Iteration)
{
    SQObjectPtr a = NewArray();
    SQObjectPtr target = NewTable();
    _array(a)->Append(Int(10));
    _array(a)->Append(SQObjectPtr(_table(target)->GetWeakRef(OT_TABLE)));
    SQObjectPtr k, v;
    // Next takes a position, writes the index and value, and returns the next position. The weak
    // reference is returned dereferenced.
    SQInteger next = _array(a)->Next(SQObjectPtr(), k, v);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(_integer(k), 0);
    EXPECT_EQ(_integer(v), 10);
    next = _array(a)->Next(Int(next), k, v);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(sq_type(v), OT_TABLE); // dereferenced
    EXPECT_EQ(_array(a)->Next(Int(next), k, v), -1);
    // The position is read as unsigned, so -1 becomes huge and the iteration ends at once.
    EXPECT_EQ(_array(a)->Next(Int(-1), k, v), -1); // unsigned: ends at once
}

TEST_F(ArrayTest, CloneCopiesValues)
{
    SQObjectPtr a = NewArray();
    SQObjectPtr t = NewTable();
    _array(a)->Append(t);
    SQObjectPtr c(_array(a)->Clone());
    EXPECT_EQ(_array(c)->Size(), 1);
    EXPECT_EQ(_table(_array(c)->_values[0]), _table(t));
    // The clone shares the table instead of copying it, so three references remain: t, the
    // original array's element and the clone's element.
    EXPECT_EQ(_table(t)->_uiRef, 3u);
}

} // namespace
