// The script array.
#ifndef SQARRAY_H
#define SQARRAY_H

#include "sqobject.h"

struct SQArray : public SQCollectable {
private:
    SQArray(SQSharedState* ss, SQInteger nsize);
    ~SQArray() override;

public:
    static SQArray* Create(SQSharedState* ss, SQInteger nInitialSize)
    {
        SQArray* newarray = static_cast<SQArray*>(SQ_MALLOC(sizeof(SQArray)));
        new (newarray) SQArray(ss, nInitialSize);
        return newarray;
    }
    void Mark(SQCollectable** chain) override;
    SQObjectType GetType() override { return OT_ARRAY; }
    // Emptying _values releases the references this array holds to its elements.
    void Finalize() override { _values.resize(0); }

    // Returns false and leaves val untouched for a negative index or one at or past Size();
    // otherwise val receives _realval of the stored element.
    bool Get(const SQInteger nidx, SQObjectPtr& val)
    {
        if (nidx >= 0 && nidx < static_cast<SQInteger>(_values.size())) {
            SQObjectPtr& o = _values[static_cast<SQUnsignedInteger>(nidx)];
            val = _realval(o);
            return true;
        }
        return false;
    }
    bool Set(const SQInteger nidx, const SQObjectPtr& val)
    {
        if (nidx >= 0 && nidx < static_cast<SQInteger>(_values.size())) {
            _values[static_cast<SQUnsignedInteger>(nidx)] = val;
            return true;
        }
        return false;
    }
    SQInteger Next(const SQObjectPtr& refpos, SQObjectPtr& outkey, SQObjectPtr& outval)
    {
        // Yields the element at the translated position and returns the next position, or -1 once
        // past the end; with 3 elements, position 2 gives key 2 and returns 3, then position 3
        // returns -1.
        SQUnsignedInteger idx = TranslateIndex(refpos);
        if (idx < _values.size()) {
            outkey = static_cast<SQInteger>(idx);
            SQObjectPtr& o = _values[idx];
            outval = _realval(o);
            return static_cast<SQInteger>(idx + 1);
        }
        return -1;
    }
    SQArray* Clone()
    {
        // Builds an empty array in the same shared state, then copies the element vector into it.
        SQArray* anew = Create(_ss(this), 0);
        anew->_values.copy(_values);
        return anew;
    }
    SQInteger Size() const { return static_cast<SQInteger>(_values.size()); }
    void Resize(SQInteger size)
    {
        // New slots beyond the old size are filled with a default-constructed SQObjectPtr.
        SQObjectPtr _null;
        Resize(size, _null);
    }
    void Resize(SQInteger size, const SQObjectPtr& fill)
    {
        _values.resize(static_cast<SQUnsignedInteger>(size), fill);
        ShrinkIfNeeded();
    }
    void Reserve(SQInteger size) { _values.reserve(static_cast<SQUnsignedInteger>(size)); }
    void Append(const SQObject& o) { _values.push_back(o); }
    // Appends copies of a's elements, counted before the first append (a may be this array).
    void Extend(const SQArray* a);
    SQObjectPtr& Top() { return _values.top(); }
    void Pop()
    {
        _values.pop_back();
        ShrinkIfNeeded();
    }
    bool Insert(SQInteger idx, const SQObject& val)
    {
        // An index equal to Size() is accepted, so inserting there appends.
        if (idx < 0 || idx > static_cast<SQInteger>(_values.size()))
            return false;
        _values.insert(static_cast<SQUnsignedInteger>(idx), val);
        return true;
    }
    void ShrinkIfNeeded()
    {
        // With capacity 16, a size of 4 triggers the shrink, while a size of 5 does not.
        if (_values.size() <= _values.capacity() / 4) // shrink only when 3/4 of it is empty
            _values.shrinktofit();
    }
    bool Remove(SQInteger idx)
    {
        if (idx < 0 || idx >= static_cast<SQInteger>(_values.size()))
            return false;
        _values.remove(static_cast<SQUnsignedInteger>(idx));
        ShrinkIfNeeded();
        return true;
    }
    void Destroy() override
    {
        // Create built this object by placement new into SQ_MALLOC memory, so teardown runs the
        // destructor explicitly and frees the same sizeof(SQArray) block.
        this->~SQArray();
        SQ_FREE(this, sizeof(SQArray));
    }

    SQObjectPtrVec _values;
};

#endif // SQARRAY_H
