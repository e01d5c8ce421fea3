#include "world/ScriptKeyCache.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace bk {

namespace {

constexpr std::size_t CapacityBits = 7;
constexpr std::size_t Capacity = std::size_t{1} << CapacityBits;
/// Slots tried after the hashed one before a key is pushed without the cache.
constexpr std::size_t Probes = 8;

struct Entry
{
    const char* key = nullptr;
    HSQOBJECT string{};
};

struct Cache
{
    /// The VM whose strings the entries hold; null while nothing is held.
    HSQUIRRELVM vm = nullptr;
    std::array<Entry, Capacity> entries{};
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

/// Fibonacci hashing of the text's address: spreads aligned addresses over the slots.
std::size_t slotOf(const char* key)
{
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((address * 11400714819323198485ull) >> (64 - CapacityBits));
}

} // namespace

void ScriptKeyCache::push(HSQUIRRELVM vm, const char* key)
{
    Cache& held = cache();
    if (held.vm != vm) {
        if (held.vm != nullptr) {
            // strings of another VM cannot be pushed here
            sq_pushstring(vm, key, -1);
            return;
        }
        held.vm = vm;
    }
    std::size_t slot = slotOf(key);
    for (std::size_t probe = 0; probe < Probes; ++probe, slot = (slot + 1) & (Capacity - 1)) {
        Entry& entry = held.entries[slot];
        if (entry.key == nullptr) {
            sq_pushstring(vm, key, -1);
            sq_getstackobj(vm, -1, &entry.string);
            sq_addref(vm, &entry.string);
            entry.key = key;
            return;
        }
        if (entry.key == key && std::strcmp(sq_objtostring(&entry.string), key) == 0) {
            sq_pushobject(vm, entry.string);
            return;
        }
    }
    sq_pushstring(vm, key, -1);
}

void ScriptKeyCache::clear(HSQUIRRELVM vm)
{
    Cache& held = cache();
    if (vm == nullptr || held.vm != vm)
        return;
    for (Entry& entry : held.entries) {
        if (entry.key != nullptr)
            sq_release(vm, &entry.string);
        entry = Entry{};
    }
    held.vm = nullptr;
}

} // namespace bk
