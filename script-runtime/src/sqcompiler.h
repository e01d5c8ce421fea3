// One-pass compiler of the script language: parses a source and emits the prototype of its
// main function through SQFuncState, with no syntax tree in between.
#pragma once

#include "sqpcheader.h"
#include "sqobject.h"
#include "sqlexer.h"
#include "sqopcodes.h"

struct SQFuncState;
struct SQVM;

// What the expression just parsed designates.
enum SQExprKind : SQInteger {
    EXPR_VALUE = 1, // a computed value in a register
    EXPR_SLOT = 2,  // an object slot not yet read: object and key registers on the target stack
    EXPR_BASE = 3,  // the base class of the running method
    EXPR_LOCAL = 4, // a local variable
    EXPR_OUTER = 5, // a free variable not yet read (position = its index)
};

struct SQExpState {
    SQInteger kind = EXPR_VALUE;
    SQInteger position = -1;
    bool noGet = false;
};

class SQCompiler {
public:
    // vm may be null when only the shared state is needed (compiler tests); the compile entry
    // Compile() below passes the VM that compiles.
    SQCompiler(SQVM *vm, SQSharedState *ss, SQLEXREADFUNC reader, SQUserPointer readerData,
               const SQChar *sourceName, bool raiseError, bool lineInfo);
    ~SQCompiler();
    SQCompiler(const SQCompiler &) = delete;
    SQCompiler &operator=(const SQCompiler &) = delete;

    // Compiles the whole source. On failure errorText holds the message and the lexer's
    // current line and column tell where it was found; with a VM, the error is also reported
    // to the compile-error handler (when raiseError) and becomes the VM's last error.
    bool Compile(SQObjectPtr &out);

    [[noreturn]] void Error(const SQChar *format, ...) __attribute__((format(printf, 2, 3)));
    static void ThrowError(void *target, const SQChar *text);

    const SQChar *ErrorText() const { return errorText; }
    SQInteger ErrorLine() const { return lexer.currentLine; }
    SQInteger ErrorColumn() const { return lexer.currentColumn; }

private:
    // Counts the recursion of statements and expressions, so that a deeply nested source ends
    // in a compile error instead of exhausting the stack.
    struct NestingGuard {
        explicit NestingGuard(SQCompiler &c);
        ~NestingGuard() { --compiler.nesting; }
        SQCompiler &compiler;
    };

    struct Breakable {
        SQUnsignedInteger breaks;
        SQUnsignedInteger continues;
    };

    void Lex() { token = lexer.Lex(); }
    SQObjectPtr Expect(SQInteger tok);
    bool AtStatementEnd() const;
    void SkipSemicolon();
    void StatementList();
    void BeginScope(SQInteger &saved);
    void EndScope(SQInteger saved);
    void EndScopeNoClose(SQInteger saved);
    void CloseOutersForJump(SQInteger level);
    Breakable BeginBreakable();
    void EndBreakable(Breakable b, SQInteger continueTarget);
    void ResolveBreaks(SQUnsignedInteger count);
    void ResolveContinues(SQUnsignedInteger count, SQInteger target);
    SQObjectPtr ScalarConstant();

    void Statement(bool closeFrame = true);
    void IfBlock();
    void IfStatement();
    void WhileStatement();
    void DoWhileStatement();
    void ForStatement();
    void ForEachStatement();
    void SwitchStatement();
    void BreakStatement();
    void ContinueStatement();
    void JumpOutStatement(const sqvector<SQInteger> &targets, const sqvector<SQInteger> &stackSizes,
                          sqvector<SQInteger> &unresolved, const SQChar *outsideError);
    void ReturnStatement();
    void LocalDeclStatement();
    void FunctionStatement();
    void ClassStatement();
    void EnumStatement();
    void ConstStatement();
    void TryCatchStatement();
    void CreateFunction(const SQObject &name);

    void CommaExpr();
    void Expression();
    void CompoundAssignment(SQInteger tok, SQInteger kind, SQInteger position);
    void ConditionalExp();
    void ShortCircuit(SQOpcode op, void (SQCompiler::*rightSide)());
    void LogicalOrExp();
    void LogicalAndExp();
    void BitwiseOrExp();
    void BitwiseXorExp();
    void BitwiseAndExp();
    void EqExp();
    void CompExp();
    void ShiftExp();
    void PlusExp();
    void MultExp();
    void BinaryExp(SQOpcode op, void (SQCompiler::*rightSide)(), SQInteger c = 0);
    void InvokeExp(void (SQCompiler::*f)());
    void ReadIfOuter();
    void PrefixedExpr();
    SQInteger Factor();
    void ResolveName(const SQObject &id);
    void FunctionCallArgs();
    SQInteger ParseArguments();
    void RawCall();
    void ArrayConstructor();
    void ParseTableOrClass(SQInteger separator, SQInteger terminator);
    void ClassExp();
    void FunctionExp(bool atFunction);
    void UnaryOp(SQOpcode op);
    void PrefixIncDec(SQInteger tok);
    void DeleteExpr();
    bool NeedGet();
    void MoveIfLocal();
    void EmitBinary(SQOpcode op, SQInteger c = 0);
    void EmitSlotStore(SQOpcode op);
    // A store whose target (A) also receives the stored value (register value).
    void EmitStore(SQOpcode op, SQInteger target, SQInteger w, SQInteger b, SQInteger c, SQInteger value);
    // Takes the register for a call's result.
    SQInteger CallTarget();
    void EmitLoadConstInt(SQInteger value, SQInteger target);
    void EmitLoadConstFloat(SQFloat value, SQInteger target);

    SQInteger token = 0;
    SQFuncState *funcState = nullptr;
    SQObjectPtr sourceName;
    SQLexer lexer;
    bool lineInfo;
    bool raiseError;
    SQExpState exprState;
    SQInteger scopeStart = 0;
    SQInteger nesting = 0;
    SQChar errorText[256] = {};
    SQVM *vm;
    SQSharedState *sharedState;
    SQLEXREADFUNC reader;
    SQUserPointer readerData;
};

// The compile entry: compiles what reader delivers into the prototype of the main function.
// On failure reports to the shared state's compile-error handler (when raiseError), sets the
// VM's last error to the message and returns false. Never throws.
bool Compile(SQVM *vm, SQLEXREADFUNC reader, SQUserPointer readerData, const SQChar *sourceName,
             SQObjectPtr &out, bool raiseError, bool lineInfo);
