// Code generation state of one function under compilation: registers, locals, literals,
// instructions with their peephole folder, and the building of the finished prototype.
#pragma once

#include "sqpcheader.h"
#include "sqobject.h"
#include "sqfuncproto.h"
#include "sqopcodes.h"
#include "sqlexer.h"

// Highest register a function may use. Where a byte operand is a target, 255 also means "no target":
// the compiler moves such a value into register 255 with a separate instruction.
constexpr SQInteger SQ_MAX_REGISTER = 255;

struct SQFuncState {
    SQFuncState(SQSharedState *ss, SQFuncState *parent, CompilerErrorFunc efunc, void *etarget);
    ~SQFuncState();
    SQFuncState(const SQFuncState &) = delete;
    SQFuncState &operator=(const SQFuncState &) = delete;

    SQFuncState *PushChildState(SQSharedState *ss);
    void PopChildState();
    [[noreturn]] void Error(const SQChar *message);

    // Registers.
    SQInteger AllocStackPos();
    SQInteger PushTarget(SQInteger n = -1);
    SQInteger PopTarget();
    SQInteger TopTarget();
    SQInteger GetUpTarget(SQInteger n);
    void DiscardTarget();
    SQInteger GetStackSize() const { return static_cast<SQInteger>(localSlots.size()); }
    void SetStackSize(SQInteger n);
    SQInteger CountOuters(SQInteger n);
    bool IsLocal(SQUnsignedInteger r);

    // Names.
    SQInteger PushLocalVariable(const SQObject &name);
    void AddParameter(const SQObject &name);
    SQInteger GetLocalVariable(const SQObject &name);
    void MarkLocalAsOuter(SQInteger r);
    SQInteger GetOuterVariable(const SQObject &name);
    bool IsConstant(const SQObject &name, SQObject &value);

    // Literals and objects.
    SQInteger GetConstant(const SQObject &value);
    SQInteger GetNumericConstant(SQInteger value);
    SQInteger GetNumericConstant(SQFloat value);
    SQObject CreateString(const SQChar *text, SQInteger length = -1);
    SQObject CreateTable();

    // Instructions.
    void AddInstruction(SQOpcode op, SQInteger a = 0, SQInteger w = 0, SQInteger b = 0, SQInteger c = 0) {
        AddInstruction(SQInstruction(op, a, w, b, c));
    }
    void AddInstruction(SQInstruction i);
    SQInteger LastPos() const { return static_cast<SQInteger>(instructions.size()) - 1; }
    void StopFolding() { foldingEnabled = false; }
    void SetInstructionParams(SQInteger pos, SQInteger a, SQInteger w, SQInteger b, SQInteger c);
    void SetInstructionParam(SQInteger pos, SQInteger which, SQInteger value);
    SQInstruction &GetInstruction(SQInteger pos) { return instructions[static_cast<SQUnsignedInteger>(pos)]; }
    void PopInstructions(SQInteger count);
    void AddLineInfos(SQInteger line, bool lineOp, bool force);
    SQFunctionProto *BuildProto();

    void DumpLiteral(const SQObjectPtr &value);

    SQInteger returnExprStart = 0;
    sqvector<SQLocalVarInfo> localSlots;
    sqvector<SQInteger> targetStack;
    SQInteger stackSize = 0;
    bool varParams = false;
    bool isGenerator = false;
    sqvector<SQInteger> unresolvedBreaks;
    sqvector<SQInteger> unresolvedContinues;
    sqvector<SQObjectPtr> functions;
    sqvector<SQObjectPtr> parameters;
    sqvector<SQOuterVar> outerValues;
    sqvector<SQInstruction> instructions;
    sqvector<SQLocalVarInfo> localVarInfos;
    SQObjectPtr literals;
    SQObjectPtr keptObjects;
    SQObjectPtr name;
    SQObjectPtr sourceName;
    SQInteger literalCount = 0;
    sqvector<SQLineInfo> lineInfos;
    SQFuncState *parent;
    sqvector<SQInteger> breakTargets;
    sqvector<SQInteger> continueTargets;
    // Slot count where each construct of breakTargets / continueTargets began: a jump out of it
    // closes the captured locals declared since.
    sqvector<SQInteger> breakStackSizes;
    sqvector<SQInteger> continueStackSizes;
    sqvector<SQInteger> defaultParams;
    SQInteger lastLine = 0;
    SQInteger openTraps = 0;
    SQInteger outerCount = 0;
    bool foldingEnabled = true;
    SQSharedState *sharedState;
    sqvector<SQFuncState *> childStates;
    CompilerErrorFunc errorFunc;
    void *errorTarget;
};
