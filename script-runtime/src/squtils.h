// Allocation entry points of the runtime and its growable vector.
#ifndef SQUTILS_H
#define SQUTILS_H

#include <cstring>
#include <new>
#include <utility>

#include "squirrel.h"

// Every block of the runtime goes through these three; the sizes are always passed correctly so
// that an accounting allocator can be put in their place (see sq_vm_setallocator).
void* sq_vm_malloc(SQUnsignedInteger size);
void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size);
void sq_vm_free(void* p, SQUnsignedInteger size);
// Ends the process with a message: an allocation of size bytes failed or cannot be expressed.
[[noreturn]] void sq_vm_outofmemory(SQUnsignedInteger size);

// Replaces the allocator behind sq_vm_* (null functions restore malloc/realloc/free). Used by the
// tests to count blocks; not part of the embedding interface.
struct SQAllocator {
    void* (*malloc)(SQUnsignedInteger size);
    void* (*realloc)(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size);
    void (*free)(void* p, SQUnsignedInteger size);
};
void sq_vm_setallocator(const SQAllocator* allocator);

#define SQ_MALLOC(size) sq_vm_malloc((size))
#define SQ_FREE(ptr, size) sq_vm_free((ptr), (size))
#define SQ_REALLOC(ptr, oldsize, size) sq_vm_realloc((ptr), (oldsize), (size))

// Constructs a T in a block from the runtime allocator; sq_delete destroys and frees it.
template <typename T, typename... Args>
inline T* sq_new(Args&&... args)
{
    void* block = SQ_MALLOC(sizeof(T));
    return new (block) T(std::forward<Args>(args)...);
}

template <typename T>
inline void sq_delete(T* p)
{
    p->~T();
    SQ_FREE(p, sizeof(T));
}

// The runtime's growable array. Elements are relocated with raw memory moves, so T must be
// relocatable by copying its bytes (SQObjectPtr and the runtime's records are).
template <typename T>
class sqvector {
public:
    sqvector() = default;
    sqvector(const sqvector& v) { copy(v); }
    sqvector& operator=(const sqvector&) = delete;
    ~sqvector()
    {
        if (_allocated) {
            for (SQUnsignedInteger i = 0; i < _size; i++)
                _vals[i].~T();
            SQ_FREE(_vals, _allocated * sizeof(T));
        }
    }

    void copy(const sqvector& v)
    {
        if (_size)
            resize(0);
        if (v._size > _allocated)
            _realloc(v._size);
        for (SQUnsignedInteger i = 0; i < v._size; i++)
            new (&_vals[i]) T(v._vals[i]);
        _size = v._size;
    }

    // Reallocates to exactly n slots (4 for 0), never below the element count.
    void reserve(SQUnsignedInteger newsize)
    {
        if (newsize < _size)
            newsize = _size;
        _realloc(newsize);
    }

    void resize(SQUnsignedInteger newsize, const T& fill = T())
    {
        if (newsize > _allocated) {
            T keep(fill); // fill may live in this vector
            _realloc(newsize);
            for (SQUnsignedInteger i = _size; i < newsize; i++)
                new (&_vals[i]) T(keep);
        }
        else if (newsize > _size) {
            for (SQUnsignedInteger i = _size; i < newsize; i++)
                new (&_vals[i]) T(fill);
        }
        else {
            for (SQUnsignedInteger i = newsize; i < _size; i++)
                _vals[i].~T();
        }
        _size = newsize;
    }

    void shrinktofit()
    {
        if (_size > 4)
            _realloc(_size);
    }

    T& top() const { return _vals[_size - 1]; }
    T& back() const { return _vals[_size - 1]; }
    inline SQUnsignedInteger size() const { return _size; }
    bool empty() const { return (_size <= 0); }

    inline T& push_back(const T& val = T())
    {
        if (_allocated <= _size) {
            T keep(val); // val may live in this vector
            _realloc(_size ? _size * 2 : 4);
            return *(new (&_vals[_size++]) T(keep));
        }
        return *(new (&_vals[_size++]) T(val));
    }

    inline void pop_back()
    {
        _size--;
        _vals[_size].~T();
    }

    void insert(SQUnsignedInteger idx, const T& val)
    {
        T keep(val);
        resize(_size + 1);
        for (SQUnsignedInteger i = _size - 1; i > idx; i--)
            _vals[i] = _vals[i - 1];
        _vals[idx] = keep;
    }

    void remove(SQUnsignedInteger idx)
    {
        _vals[idx].~T();
        if (idx < (_size - 1))
            memmove(static_cast<void*>(&_vals[idx]), &_vals[idx + 1], sizeof(T) * (_size - idx - 1));
        _size--;
    }

    SQUnsignedInteger capacity() const { return _allocated; }
    inline T& operator[](SQUnsignedInteger pos) const { return _vals[pos]; }

    T* _vals = nullptr;

private:
    void _realloc(SQUnsignedInteger newsize)
    {
        newsize = (newsize > 0) ? newsize : 4;
        if (newsize > ~SQUnsignedInteger(0) / sizeof(T))
            sq_vm_outofmemory(~SQUnsignedInteger(0));
        _vals = static_cast<T*>(SQ_REALLOC(_vals, _allocated * sizeof(T), newsize * sizeof(T)));
        _allocated = newsize;
    }

    SQUnsignedInteger _size = 0;
    SQUnsignedInteger _allocated = 0;
};

#endif // SQUTILS_H
