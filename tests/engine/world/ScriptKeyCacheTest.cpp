// The engine's slot names held as VM strings: the right text for every key, whatever buffer it comes
// from, on whichever VM asks, and no allocation for a lookup once its name is held.

#include "WorldFixture.h"

#include <world/ScriptKeyCache.h>

#include <squtils.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using brelk::testing::WorldFixture;

/// The text of the string on top of the VM's stack; pops it.
std::string popString(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    std::string result = SQ_SUCCEEDED(sq_getstring(vm, -1, &text)) ? std::string(text) : "<not a string>";
    sq_pop(vm, 1);
    return result;
}

class ScriptKeyCacheTest : public WorldFixture
{
};

TEST_F(ScriptKeyCacheTest, ReusedBufferGivesItsCurrentText)
{
    char buffer[32];
    std::strcpy(buffer, "_hidden");
    bk::ScriptKeyCache::push(vm(), buffer);
    EXPECT_EQ(popString(vm()), "_hidden");
    std::strcpy(buffer, "_touchable");
    bk::ScriptKeyCache::push(vm(), buffer);
    EXPECT_EQ(popString(vm()), "_touchable");
    bk::ScriptKeyCache::push(vm(), buffer);
    EXPECT_EQ(popString(vm()), "_touchable");
}

TEST_F(ScriptKeyCacheTest, MoreKeysThanItHoldsStillGiveTheirText)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back("key" + std::to_string(i));
    for (int round = 0; round < 2; ++round) {
        for (const std::string& key : keys) {
            bk::ScriptKeyCache::push(vm(), key.c_str());
            ASSERT_EQ(popString(vm()), key);
        }
    }
}

TEST_F(ScriptKeyCacheTest, LookupsThroughTheTableFindTheSlots)
{
    ASSERT_TRUE(run("cacheTable <- { _hidden = 1, initTouchable = 0 }"));
    const HSQOBJECT table = global("cacheTable");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bk::ScriptTable::getRawInt(table, "_hidden"), 1);
        EXPECT_EQ(bk::ScriptTable::getRawInt(table, "initTouchable"), 0);
        EXPECT_FALSE(bk::ScriptTable::hasRaw(table, "_absent"));
    }
}

TEST(ScriptKeyCacheVms, EveryVmGetsItsOwnStrings)
{
    // one VM holds the cache; another pushes fresh strings meanwhile; after the first is cleared and
    // closed, a third takes the cache over
    HSQUIRRELVM first = sq_open(64);
    HSQUIRRELVM second = sq_open(64);
    bk::ScriptKeyCache::push(first, "_hidden");
    EXPECT_EQ(popString(first), "_hidden");
    bk::ScriptKeyCache::push(second, "_hidden");
    EXPECT_EQ(popString(second), "_hidden");
    bk::ScriptKeyCache::clear(second); // holds nothing of the second: no effect
    bk::ScriptKeyCache::push(first, "_hidden");
    EXPECT_EQ(popString(first), "_hidden");
    bk::ScriptKeyCache::clear(first);
    sq_close(first);

    HSQUIRRELVM third = sq_open(64);
    for (int i = 0; i < 2; ++i) {
        bk::ScriptKeyCache::push(third, "_hidden");
        EXPECT_EQ(popString(third), "_hidden");
    }
    bk::ScriptKeyCache::clear(third);
    sq_close(third);
    sq_close(second);
}

/// Counts the runtime's blocks while installed.
struct CountingAllocator
{
    static std::size_t& count()
    {
        static std::size_t n = 0;
        return n;
    }
    static void* allocate(SQUnsignedInteger size)
    {
        ++count();
        return std::malloc(size);
    }
    static void* reallocate(void* p, SQUnsignedInteger, SQUnsignedInteger size)
    {
        ++count();
        return std::realloc(p, size);
    }
    static void release(void* p, SQUnsignedInteger) { std::free(p); }
};

TEST_F(ScriptKeyCacheTest, HeldNamesAreLookedUpWithoutAllocating)
{
    // a name no script holds: without the cache every lookup makes and frees its string
    ASSERT_TRUE(run("countedTable <- { a = 1 }"));
    const HSQOBJECT table = global("countedTable");
    EXPECT_FALSE(bk::ScriptTable::hasRaw(table, "_nameNoScriptHolds"));

    static const SQAllocator counting = {&CountingAllocator::allocate, &CountingAllocator::reallocate,
                                         &CountingAllocator::release};
    CountingAllocator::count() = 0;
    sq_vm_setallocator(&counting);
    for (int i = 0; i < 100; ++i)
        bk::ScriptTable::hasRaw(table, "_nameNoScriptHolds");
    sq_vm_setallocator(nullptr);
    EXPECT_EQ(CountingAllocator::count(), 0u);
}

} // namespace
