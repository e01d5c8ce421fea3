// Script closures, outer values, generators and native closures.
#ifndef SQCLOSURE_H
#define SQCLOSURE_H

#include "sqfuncproto.h"

struct SQFunctionProto;
struct SQClass;

#define _CALC_CLOSURE_SIZE(func) \
    (sizeof(SQClosure) + (static_cast<SQUnsignedInteger>((func)->_noutervalues + (func)->_ndefaultparams) * sizeof(SQObjectPtr)))

struct SQClosure : public SQCollectable {
private:
    SQClosure(SQSharedState* ss, SQFunctionProto* func);

public:
    // One allocation of the object and its outer and default values (all null). The root is
    // stored with one reference (a weak reference to a root table, or null).
    static SQClosure* Create(SQSharedState* ss, SQFunctionProto* func, SQWeakRef* root);
    void Destroy() override;
    void SetRoot(SQWeakRef* r);
    // Sets the base class (methods of a derived class); one reference.
    void SetBase(SQClass* base);
    SQClosure* Clone();
    ~SQClosure() override;

    // Writes/reads a whole compiled closure stream (without the leading FA FA marker).
    bool Save(SQVM* v, SQUserPointer up, SQWRITEFUNC write);
    static bool Load(SQVM* v, SQUserPointer up, SQREADFUNC read, SQObjectPtr& ret);

    void Mark(SQCollectable** chain) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_CLOSURE; }

    SQWeakRef* _env = nullptr;  // bound this (bindenv), or null
    SQWeakRef* _root = nullptr; // the root table current when the closure was made
    SQClass* _base = nullptr;   // the parent class for methods of a derived class
    SQFunctionProto* _function;
    SQObjectPtr* _outervalues;   // _function->_noutervalues values after the object
    SQObjectPtr* _defaultparams; // _function->_ndefaultparams values after those
};

// A captured local: open while its frame lives (points into the VM stack), closed afterwards.
struct SQOuter : public SQCollectable {
private:
    SQOuter(SQSharedState* ss, SQObjectPtr* outer);

public:
    static SQOuter* Create(SQSharedState* ss, SQObjectPtr* outer)
    {
        SQOuter* nc = static_cast<SQOuter*>(SQ_MALLOC(sizeof(SQOuter)));
        new (nc) SQOuter(ss, outer);
        return nc;
    }
    ~SQOuter() override;

    void Destroy() override
    {
        this->~SQOuter();
        sq_vm_free(this, sizeof(SQOuter));
    }

    void Mark(SQCollectable** chain) override;
    void Finalize() override { _value.Null(); }
    SQObjectType GetType() override { return OT_OUTER; }

    SQObjectPtr* _valptr;   // the captured stack slot while open, &_value once closed
    SQInteger _idx = 0;     // the slot's index in the VM stack (for relocation)
    SQObjectPtr _value;     // the value once closed
    SQOuter* _next = nullptr; // next open outer of the same VM
};

// One activation record of the VM; also kept by a suspended generator. SQVM names it CallInfo.
struct SQCallInfo {
    SQInstruction* ip = nullptr;
    SQObjectPtr* literals = nullptr;
    SQObjectPtr closure;
    SQGenerator* generator = nullptr;
    SQInt32 trapCount = 0;
    SQInt32 prevStackBase = 0;
    SQInt32 prevTop = 0;
    SQInt32 target = 0;
    SQInt32 callCount = 0;
    SQBool isRoot = SQFalse;
    // The interpreter's: bytes from an instruction of this frame's function to its handler
    // address, kept while the frame runs in the interpreter loop.
    SQInteger handlerOffset = 0;
};

// One active try block.
struct SQExceptionTrap {
    SQExceptionTrap() = default;
    SQExceptionTrap(SQInteger ss, SQInteger stk, SQInstruction* ip, SQInteger ex)
        : stackBase(ss), top(stk), handlerIp(ip), errorRegister(ex)
    {
    }
    SQInteger stackBase = 0;
    SQInteger top = 0;
    SQInstruction* handlerIp = nullptr;
    SQInteger errorRegister = 0;
};
typedef SQExceptionTrap ExceptionTrap;
typedef sqvector<SQExceptionTrap> ExceptionsTraps;

// A suspended script function frame.
struct SQGenerator : public SQCollectable {
    enum SQGeneratorState { eRunning = 0, eSuspended = 1, eDead = 2 };

private:
    SQGenerator(SQSharedState* ss, SQClosure* closure);

public:
    static SQGenerator* Create(SQSharedState* ss, SQClosure* closure)
    {
        SQGenerator* nc = static_cast<SQGenerator*>(SQ_MALLOC(sizeof(SQGenerator)));
        new (nc) SQGenerator(ss, closure);
        return nc;
    }
    ~SQGenerator() override;
    void Kill()
    {
        _state = eDead;
        _stack.resize(0);
        _closure.Null();
    }
    void Destroy() override
    {
        this->~SQGenerator();
        sq_vm_free(this, sizeof(SQGenerator));
    }

    // Both run against the VM's frame; they are defined with the virtual machine.
    bool Yield(SQVM* v, SQInteger target);
    bool Resume(SQVM* v, SQObjectPtr& dest);

    void Mark(SQCollectable** chain) override;
    void Finalize() override
    {
        _stack.resize(0);
        _closure.Null();
    }
    SQObjectType GetType() override { return OT_GENERATOR; }

    SQObjectPtr _closure;
    SQObjectPtrVec _stack;
    SQCallInfo _ci;
    ExceptionsTraps _etraps;
    SQGeneratorState _state = eRunning;
};

#define _CALC_NATVIVECLOSURE_SIZE(noutervalues) \
    (sizeof(SQNativeClosure) + (static_cast<SQUnsignedInteger>(noutervalues) * sizeof(SQObjectPtr)))

struct SQNativeClosure : public SQCollectable {
private:
    SQNativeClosure(SQSharedState* ss, SQFUNCTION func);

public:
    // One allocation of the object and nouters free variables (all null).
    static SQNativeClosure* Create(SQSharedState* ss, SQFUNCTION func, SQInteger nouters);
    SQNativeClosure* Clone();
    ~SQNativeClosure() override;
    void Destroy() override;

    void Mark(SQCollectable** chain) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_NATIVECLOSURE; }

    SQInteger _nparamscheck = 0; // 0 none; > 0 exact count with this; < 0 at least -n
    SQIntVec _typecheck;         // one raw type mask per argument (-1 any)
    SQObjectPtr* _outervalues;   // free variables after the object
    SQUnsignedInteger _noutervalues;
    SQWeakRef* _env = nullptr;
    SQFUNCTION _function;
    SQObjectPtr _name;
};

#endif // SQCLOSURE_H
