#pragma once

// Counts the program's heap allocations: a replacement of the global operator new and delete.
// Include this header in exactly ONE source file of a benchmark program (it defines the replacements).
//
//     brelk::bench::AllocationCount count;      // starts counting from zero
//     ... code under test ...
//     state.counters["allocations"] = count.allocations();

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace brelk::bench {

inline std::atomic<std::size_t> g_allocations{0};

/// The allocations made since the object was created (or last reset).
class AllocationCount
{
public:
    AllocationCount() : m_start(g_allocations.load(std::memory_order_relaxed)) {}
    [[nodiscard]] std::size_t allocations() const { return g_allocations.load(std::memory_order_relaxed) - m_start; }
    void reset() { m_start = g_allocations.load(std::memory_order_relaxed); }

private:
    std::size_t m_start;
};

inline void* countedAllocate(std::size_t size, std::size_t alignment)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    if (alignment <= alignof(std::max_align_t))
        memory = std::malloc(size);
    else if (::posix_memalign(&memory, alignment, size) != 0)
        memory = nullptr;
    return memory;
}

} // namespace brelk::bench

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (void* memory = brelk::bench::countedAllocate(size, alignof(std::max_align_t)))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = brelk::bench::countedAllocate(size, static_cast<std::size_t>(alignment)))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return brelk::bench::countedAllocate(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return brelk::bench::countedAllocate(size, alignof(std::max_align_t));
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

#pragma GCC diagnostic pop
