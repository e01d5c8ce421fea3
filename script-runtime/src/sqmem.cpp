// The runtime's allocator: the C library by default, replaceable for accounting.
#include <cstdlib>

#include "squtils.h"

namespace {
SQAllocator g_allocator = {nullptr, nullptr, nullptr};
}

void sq_vm_setallocator(const SQAllocator* allocator)
{
    g_allocator = allocator ? *allocator : SQAllocator{nullptr, nullptr, nullptr};
}

void* sq_vm_malloc(SQUnsignedInteger size)
{
    return g_allocator.malloc ? g_allocator.malloc(size) : malloc(size);
}

void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size)
{
    return g_allocator.realloc ? g_allocator.realloc(p, oldsize, size) : realloc(p, size);
}

void sq_vm_free(void* p, SQUnsignedInteger size)
{
    if (g_allocator.free)
        g_allocator.free(p, size);
    else
        free(p);
}
