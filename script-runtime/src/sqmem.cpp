// The runtime's allocator: the C library by default, replaceable for accounting.
#include <cstdio>
#include <cstdlib>

#include "squtils.h"

namespace {
SQAllocator g_allocator = {nullptr, nullptr, nullptr};
}

void sq_vm_setallocator(const SQAllocator* allocator)
{
    g_allocator = allocator ? *allocator : SQAllocator{nullptr, nullptr, nullptr};
}

void sq_vm_outofmemory(SQUnsignedInteger size)
{
    std::fprintf(stderr, "script runtime: out of memory (%llu bytes)\n", static_cast<unsigned long long>(size));
    std::abort();
}

void* sq_vm_malloc(SQUnsignedInteger size)
{
    // A null hook means the C library call is used. Each hook is checked on its own, so a partial
    // set mixes the two. A null result for a nonzero size never returns, because sq_vm_outofmemory
    // aborts; a null result for size zero is passed back.
    void* block = g_allocator.malloc ? g_allocator.malloc(size) : malloc(size);
    if (!block && size)
        sq_vm_outofmemory(size);
    return block;
}

void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size)
{
    void* block = g_allocator.realloc ? g_allocator.realloc(p, oldsize, size) : realloc(p, size);
    if (!block && size)
        sq_vm_outofmemory(size);
    return block;
}

void sq_vm_free(void* p, SQUnsignedInteger size)
{
    if (g_allocator.free)
        g_allocator.free(p, size);
    else
        free(p);
}
