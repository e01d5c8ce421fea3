// Test support for the runtime's object layer: an accounting allocator behind sq_vm_*, a fixture
// that owns one shared state without a VM, and in-memory ends for the closure stream.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqpcheader.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "squserdata.h"

// Counts live blocks and checks that every free and realloc names the size the block has. New
// bytes are filled with a pattern so that reading memory nobody initialised shows.
class CountingAllocator {
public:
    static constexpr unsigned char kFill = 0xA5;

    static void Install()
    {
        Blocks().clear();
        SizeErrors() = 0;
        Peak() = 0;
        Current() = 0;
        static const SQAllocator alloc = {&Malloc, &Realloc, &Free};
        sq_vm_setallocator(&alloc);
    }
    static void Uninstall() { sq_vm_setallocator(nullptr); }

    static size_t LiveBlocks() { return Blocks().size(); }
    static size_t SizeErrorCount() { return SizeErrors(); }
    static size_t PeakBytes() { return Peak(); }
    static size_t CurrentBytes() { return Current(); }
    static void ResetPeak() { Peak() = Current(); }

private:
    static std::unordered_map<void*, SQUnsignedInteger>& Blocks()
    {
        static std::unordered_map<void*, SQUnsignedInteger> blocks;
        return blocks;
    }
    static size_t& SizeErrors()
    {
        static size_t n = 0;
        return n;
    }
    static size_t& Peak()
    {
        static size_t n = 0;
        return n;
    }
    static size_t& Current()
    {
        static size_t n = 0;
        return n;
    }
    static void Track(void* p, SQUnsignedInteger size)
    {
        Blocks()[p] = size;
        Current() += size;
        if (Current() > Peak())
            Peak() = Current();
    }
    static void Untrack(void* p, SQUnsignedInteger size)
    {
        auto it = Blocks().find(p);
        if (it == Blocks().end() || it->second != size)
            SizeErrors()++;
        if (it != Blocks().end()) {
            Current() -= it->second;
            Blocks().erase(it);
        }
    }
    static void* Malloc(SQUnsignedInteger size)
    {
        void* p = malloc(size ? size : 1);
        memset(p, kFill, size);
        Track(p, size);
        return p;
    }
    static void* Realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size)
    {
        if (p)
            Untrack(p, oldsize);
        void* q = realloc(p, size ? size : 1);
        if (size > oldsize)
            memset(static_cast<unsigned char*>(q) + oldsize, kFill, size - oldsize);
        Track(q, size);
        return q;
    }
    static void Free(void* p, SQUnsignedInteger size)
    {
        Untrack(p, size);
        free(p);
    }
};

// One shared state, built and torn down around each test; every block must be freed at the end.
class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountingAllocator::Install();
        ss = sq_new<SQSharedState>();
        ss->Init();
    }
    void TearDown() override
    {
        if (ss)
            sq_delete(ss);
        ss = nullptr;
        EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u) << "blocks left after shutdown";
        EXPECT_EQ(CountingAllocator::SizeErrorCount(), 0u) << "a free or realloc named a wrong size";
        CountingAllocator::Uninstall();
    }

    SQObjectPtr Str(const std::string& s) { return SQObjectPtr(SQString::Create(ss, s.data(), static_cast<SQInteger>(s.size()))); }
    SQObjectPtr NewTable(SQInteger size = 0) { return SQObjectPtr(SQTable::Create(ss, size)); }
    SQObjectPtr NewArray(SQInteger size = 0) { return SQObjectPtr(SQArray::Create(ss, size)); }

    SQSharedState* ss = nullptr;
};

inline SQObjectPtr Int(SQInteger i)
{
    return SQObjectPtr(i);
}

inline SQObjectPtr Flt(SQFloat f)
{
    return SQObjectPtr(f);
}

using Bytes = std::vector<uint8_t>;

// Reads a closure stream from bytes in memory; at the end it hands out fewer bytes than asked for.
struct MemoryReader {
    const Bytes* data;
    size_t pos = 0;
    size_t calls = 0;
    static SQInteger Read(SQUserPointer up, SQUserPointer dest, SQInteger size)
    {
        MemoryReader* r = static_cast<MemoryReader*>(up);
        r->calls++;
        size_t n = std::min(static_cast<size_t>(size), r->data->size() - r->pos);
        if (n)
            memcpy(dest, r->data->data() + r->pos, n);
        r->pos += n;
        return static_cast<SQInteger>(n);
    }
};

// Writes a closure stream to bytes in memory; after failAfter bytes every write fails.
struct MemoryWriter {
    Bytes data;
    size_t failAfter = SIZE_MAX;
    static SQInteger Write(SQUserPointer up, SQUserPointer src, SQInteger size)
    {
        MemoryWriter* w = static_cast<MemoryWriter*>(up);
        if (w->data.size() + static_cast<size_t>(size) > w->failAfter)
            return 0;
        const uint8_t* p = static_cast<const uint8_t*>(src);
        w->data.insert(w->data.end(), p, p + size);
        return size;
    }
};
