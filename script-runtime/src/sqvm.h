// The script virtual machine: value stack, call frames, the interpreter loop and the value
// operations (arithmetic, comparison, indexing, slots, iteration) that instructions and the
// embedding API share.
#pragma once

#include "sqobject.h"
#include "sqopcodes.h"
#include "sqfuncproto.h"
#include "sqclosure.h"

#include <cstdarg>

#define MIN_STACK_OVERHEAD 15
#define MAX_NATIVE_CALLS 100
// The value stack grows on demand up to this many slots and the call frames up to this many
// records; a runaway recursion stops with "stack overflow" there instead of eating all memory
// (32 MiB of values: a plain recursive function goes some 500,000 calls deep). Script calls
// advance the stack by two slots at least, so the frame limit is reached only by crafted code.
#define MAX_STACK_SLOTS (1 << 21)
#define MAX_CALL_FRAMES (MAX_STACK_SLOTS / 2)
// What the runtime error handler may use beyond those limits, so a stack overflow is still reported.
#define ERROR_HANDLER_SLOTS 4096
#define ERROR_HANDLER_FRAMES 64

#define GET_FLAG_RAW 0x00000001
#define GET_FLAG_DO_NOT_RAISE_ERROR 0x00000002

struct SQClosure;
struct SQNativeClosure;
struct SQGenerator;
struct SQOuter;
struct SQClass;
struct SQInstance;

struct SQVM : public SQCollectable {
  typedef SQCallInfo CallInfo;

  typedef sqvector<CallInfo> CallInfoVec;

  enum ExecutionType {
    EXEC_CALL = 0,
    EXEC_RESUME_GENERATOR = 1,
    EXEC_RESUME_VM = 2,
    EXEC_RESUME_THROW_VM = 3
  };

  explicit SQVM(SQSharedState* ss);
  ~SQVM();
  bool Init(SQVM* friendVm, SQInteger stackSize);

  // Calls a closure, native closure or class with nArgs arguments at stackBase.
  bool Execute(SQObjectPtr& closure, SQInteger nArgs, SQInteger stackBase, SQObjectPtr& outres,
               SQBool raiseError, ExecutionType et = EXEC_CALL);
  bool Call(SQObjectPtr& closure, SQInteger nParams, SQInteger stackBase, SQObjectPtr& outres,
            SQBool raiseError);
  bool CallNative(SQNativeClosure* nclosure, SQInteger nArgs, SQInteger newBase,
                  SQObjectPtr& retval, SQInt32 target, bool& suspend, bool& tailCall,
                  bool calledByScript);
  bool StartCall(SQClosure* closure, SQInteger target, SQInteger nArgs, SQInteger stackBase,
                 bool tailCall);
  bool TailCall(SQClosure* closure, SQInteger paramBase, SQInteger nParams);
  bool CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor);

  // Error raising: the message becomes the last error.
  void CallErrorHandler(SQObjectPtr& e);
  void Raise_Error(const SQChar* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void Raise_Error(const SQObjectPtr& desc);
  void Raise_IdxError(const SQObjectPtr& key);
  void Raise_CompareError(const SQObject& a, const SQObject& b);
  void Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
  SQString* PrintObjVal(const SQObjectPtr& o);

  // Slots.
  bool Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, SQUnsignedInteger getflags,
           SQInteger selfidx);
  SQInteger FallBackGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
  bool InvokeDefaultDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
  bool Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, SQInteger selfidx);
  SQInteger FallBackSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val);
  // The `_get` / `_set` metamethod of a table, userdata or instance: a FallbackResult.
  SQInteger MetaGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest);
  SQInteger MetaSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val);
  bool NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic);
  bool NewSlotA(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                const SQObjectPtr& attrs, bool bstatic, bool raw);
  bool DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res);
  bool Clone(const SQObjectPtr& self, SQObjectPtr& target);

  // Operators.
  bool ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& res);
  bool StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest);
  static bool IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2, bool& res);
  bool ToString(const SQObjectPtr& o, SQObjectPtr& res);
  bool IsFalse(const SQObjectPtr& o);
  bool TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest);
  bool CallMetaMethod(SQObjectPtr& closure, SQMetaMethod mm, SQInteger nparams, SQObjectPtr& outres);
  bool ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest);
  bool Return(SQInteger arg0, SQInteger arg1, SQObjectPtr& retval);

  bool ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
  bool BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2);
  bool NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o1);
  bool CMP_OP(CmpOP op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res);
  bool CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func);
  bool CLASS_OP(SQObjectPtr& target, SQInteger base, SQInteger attrs);
  bool FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger arg_2,
                  int exitpos, int& jump);
  bool DerefInc(SQInteger op, SQObjectPtr& target, SQObjectPtr& self, SQObjectPtr& key,
                SQObjectPtr& incr, bool postfix, SQInteger arg0);
  bool PLOCAL_INC(SQInteger op, SQObjectPtr& target, SQObjectPtr& a, SQObjectPtr& incr);

  // Frames and outer values.
  bool EnterFrame(SQInteger newBase, SQInteger newTop, bool tailCall);
  void LeaveFrame();
  void FindOuter(SQObjectPtr& target, SQInteger stackIndex);
  void RelocateOuters();
  void CloseOuters(SQInteger fromIndex);

  void CallDebugHook(SQInteger type, SQInteger forcedline = 0);
  // Takes one step of the armed step budget; false, with the error raised, when none is left.
  bool SpendStep();
  SQInteger Suspend();
  // The running native may suspend the VM: script code called it directly, in an activation of
  // the interpreter started from outside (not through a metamethod, another native or any call
  // the VM makes on its own behalf).
  bool MaySuspend() const { return nativeCallDepth == 2 && nativeCalledByScript; }

  // Collector support.
#ifndef NO_GARBAGE_COLLECTOR
  void Mark(SQCollectable** chain) override;
#endif
  SQObjectType GetType() override { return OT_THREAD; }
  void Finalize() override;
  void Destroy() override;

  // Stack accessors: each one (Remove included) checks the index against the stack.
  void CheckStackAccess(SQInteger n) const {
    if (n < 0 || n >= static_cast<SQInteger>(stack.size()))
      ThrowStackAccess(n);
  }
  [[noreturn]] void ThrowStackAccess(SQInteger n) const;
  void Pop() {
    CheckStackAccess(top - 1);
    stack[static_cast<SQUnsignedInteger>(--top)].Null();
  }
  void Pop(SQInteger n) {
    for (SQInteger i = 0; i < n; i++)
      Pop();
  }
  void Remove(SQInteger n);
  void Push(const SQObjectPtr& o) {
    CheckStackAccess(top + 1);
    stack[static_cast<SQUnsignedInteger>(top++)] = o;
  }
  void PushNull() {
    CheckStackAccess(top + 1);
    stack[static_cast<SQUnsignedInteger>(top++)].Null();
  }
  SQObjectPtr& Top() {
    CheckStackAccess(top - 1);
    return stack[static_cast<SQUnsignedInteger>(top - 1)];
  }
  SQObjectPtr& PopGet() {
    CheckStackAccess(top - 1);
    return stack[static_cast<SQUnsignedInteger>(--top)];
  }
  SQObjectPtr& GetUp(SQInteger n) {
    CheckStackAccess(top + n);
    return stack[static_cast<SQUnsignedInteger>(top + n)];
  }
  SQObjectPtr& GetAt(SQInteger n) {
    CheckStackAccess(n);
    return stack[static_cast<SQUnsignedInteger>(n)];
  }

  SQObjectPtrVec stack;
  SQInteger top = 0;
  SQInteger stackBase = 0;
  SQOuter* openOuters = nullptr;
  SQObjectPtr rootTable;
  SQObjectPtr lastError;
  SQObjectPtr errorHandler;
  bool debugHookEnabled = false;
  SQDEBUGHOOK nativeDebugHook = nullptr;
  SQObjectPtr debugHookClosure;
  SQObjectPtr tempRegister;

  CallInfo* callStack = nullptr;
  SQInteger callStackSize = 0;
  SQInteger callStackCapacity = 0;
  CallInfoVec callStackData;

  ExceptionsTraps exceptionTraps;
  CallInfo* currentFrame = nullptr;

  SQUserPointer foreignPointer = nullptr;
  SQInteger nativeCallDepth = 0;
  SQInteger metamethodCallDepth = 0;
  SQRELEASEHOOK releaseHook = nullptr;

  bool suspended = false;
  bool suspendedRoot = false;
  SQInteger suspendedTarget = -1;
  SQInteger suspendedTraps = -1;

  // True while the running native was called by a script call instruction, the only place
  // where a native may replace its own frame by a tail call or suspend the VM.
  bool nativeCalledByScript = false;

  // The stack size and the call nesting EnterFrame allows just now (raised while the error handler
  // runs).
  SQInteger stackSlotLimit = MAX_STACK_SLOTS;
  SQInteger callFrameLimit = MAX_CALL_FRAMES;
};

// Raises a counter for the lifetime of the guard and restores it on every way out, exceptions
// included.
struct SQDepthGuard {
  explicit SQDepthGuard(SQInteger& counter) : counter_(counter), saved_(counter) { ++counter_; }
  ~SQDepthGuard() { counter_ = saved_; }
  SQDepthGuard(const SQDepthGuard&) = delete;
  SQDepthGuard& operator=(const SQDepthGuard&) = delete;

 private:
  SQInteger& counter_;
  SQInteger saved_;
};

inline SQObjectPtr& stack_get(HSQUIRRELVM v, SQInteger idx) {
  return (idx >= 0) ? v->GetAt(idx + v->stackBase - 1) : v->GetUp(idx);
}

