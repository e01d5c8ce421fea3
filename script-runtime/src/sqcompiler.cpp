/*
 * A single-pass recursive-descent compiler turns a script's token stream into a function
 * prototype. Statement and the expression ladder from Expression down to PrefixedExpr and Factor
 * emit instructions into the current SQFuncState as they parse. Expressions talk to their callers
 * through the function state's stack of target registers and through exprState, which says whether
 * the last expression is a value, a local, a free variable, a table slot or base. That lets the
 * caller choose to read, assign or call it. Jumps are emitted with placeholder offsets and patched
 * once their targets are known. Errors throw SQCompileAbort out to Compile, which reports them.
 */
#include "sqcompiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

#include "sqfuncproto.h"
#include "sqfuncstate.h"
#include "sqopcodes.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

namespace {

// Negation and complement on the 64-bit pattern, wrapping like the VM's arithmetic.
SQInteger wrapNegate(SQInteger v) {
    // Going through unsigned arithmetic avoids signed overflow. For example, 5 becomes -5, and the
    // most negative integer wraps to itself.
    return static_cast<SQInteger>(SQUnsignedInteger(0) - static_cast<SQUnsignedInteger>(v));
}

// Any token other than the first four, TK_MODEQ among them, maps to OP_MOD.
SQOpcode arithOpFor(SQInteger tok) {
    switch (tok) {
    case TK_PLUSEQ: return OP_ADD;
    case TK_MINUSEQ: return OP_SUB;
    case TK_MULEQ: return OP_MUL;
    case TK_DIVEQ: return OP_DIV;
    default: return OP_MOD;
    }
}

// The operator character handed to OP_COMPOUND_ARITH; anything else gives '%'.
SQInteger arithCharFor(SQInteger tok) {
    switch (tok) {
    case TK_PLUSEQ: return '+';
    case TK_MINUSEQ: return '-';
    case TK_MULEQ: return '*';
    case TK_DIVEQ: return '/';
    default: return '%';
    }
}

// Deepest nesting of statements and expressions; far beyond what scripts write.
constexpr SQInteger kMaxNesting = 500;

} // namespace

// Error throws, so the count never rises past kMaxNesting. Statement, Expression, ShortCircuit and
// PrefixedExpr each hold a guard while they run.
SQCompiler::NestingGuard::NestingGuard(SQCompiler &c) : compiler(c) {
    if (compiler.nesting >= kMaxNesting) compiler.Error("nesting too deep");
    ++compiler.nesting;
}

SQCompiler::SQCompiler(SQVM *v, SQSharedState *ss, SQLEXREADFUNC rd, SQUserPointer rdData,
                       const SQChar *name, bool raise, bool lines)
    : sourceName(SQString::Create(ss, name, -1)),
      lineInfo(lines),
      raiseError(raise),
      vm(v),
      sharedState(ss),
      reader(rd),
      readerData(rdData) {}

SQCompiler::~SQCompiler() = default;

// The callback given to the lexer and to every function state; target is this compiler.
void SQCompiler::ThrowError(void *target, const SQChar *text) {
    static_cast<SQCompiler *>(target)->Error("%s", text);
}

// Formats into errorText, truncating to the buffer, and throws. It never returns, so a switch case
// that ends in Error does not fall through into the next case.
void SQCompiler::Error(const SQChar *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText, sizeof(errorText), format, args);
    va_end(args);
    throw SQCompileAbort{};
}

// The main function has the implicit parameters this and vargv and takes variable arguments. Every
// failure, whether thrown by Error or by a standard exception, ends in the reporting code after
// the try block.
bool SQCompiler::Compile(SQObjectPtr &out) {
    errorText[0] = '\0';
    try {
        SQFuncState mainState(sharedState, nullptr, ThrowError, this);
        funcState = &mainState;
        mainState.name = SQString::Create(sharedState, "main", -1);
        mainState.AddParameter(mainState.CreateString("this"));
        mainState.AddParameter(mainState.CreateString("vargv"));
        mainState.varParams = true;
        mainState.sourceName = sourceName;
        // The size with only the two parameters. It is restored after the last statement, so the
        // locals of top-level statements are gone before the final return.
        const SQInteger stackSize = mainState.GetStackSize();

        lexer.Init(sharedState, reader, readerData, ThrowError, this);
        Lex();
        // A token of 0 marks the end of input.
        while (token > 0) {
            Statement(true);
            SkipSemicolon();
        }
        mainState.SetStackSize(stackSize);
        mainState.AddLineInfos(lexer.currentLine, lineInfo, true);
        mainState.AddInstruction(OP_RETURN, SQ_NO_TARGET);
        mainState.SetStackSize(0);
        out = mainState.BuildProto();
        funcState = nullptr;
        return true;
    } catch (const SQCompileAbort &) {
    } catch (const std::exception &e) {
        std::snprintf(errorText, sizeof(errorText), "%s", e.what());
    }
    funcState = nullptr;
    // Without a VM, the error text stays only in errorText.
    if (vm) {
        if (raiseError && sharedState->_compilererrorhandler) {
            const SQChar *name = sq_type(sourceName) == OT_STRING ? _stringval(sourceName) : "unknown";
            sharedState->_compilererrorhandler(vm, errorText, name, lexer.currentLine, lexer.currentColumn);
        }
        vm->lastError = SQString::Create(sharedState, errorText, -1);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Helpers shared by the statements

SQObjectPtr SQCompiler::Expect(SQInteger tok) {
    // TK_CONSTRUCTOR is accepted where an identifier is expected, so "constructor" can be used as
    // a name. Tokens above 255 are named tokens and are printed by name; lower values are single
    // characters.
    if (token != tok && !(tok == TK_IDENTIFIER && token == TK_CONSTRUCTOR)) {
        if (tok > 255) {
            const SQChar *what = nullptr;
            switch (tok) {
            case TK_IDENTIFIER: what = "IDENTIFIER"; break;
            case TK_STRING_LITERAL: what = "STRING_LITERAL"; break;
            case TK_INTEGER: what = "INTEGER"; break;
            case TK_FLOAT: what = "FLOAT"; break;
            default: what = lexer.Tok2Str(tok); break;
            }
            Error("expected '%s'", what ? what : "?");
        }
        Error("expected '%c'", static_cast<int>(tok));
    }
    // Only identifiers, strings and numbers carry a value; any other expected token returns null.
    // The token is consumed either way.
    SQObjectPtr ret;
    switch (tok) {
    case TK_IDENTIFIER: ret = funcState->CreateString(lexer.stringValue); break;
    case TK_STRING_LITERAL: ret = funcState->CreateString(lexer.stringValue, lexer.StringLength()); break;
    case TK_INTEGER: ret = SQObjectPtr(lexer.integerValue); break;
    case TK_FLOAT: ret = SQObjectPtr(lexer.floatValue); break;
    default: break;
    }
    Lex();
    return ret;
}

// A newline before the current token ends a statement, so a bare return followed by a new line
// takes no value.
bool SQCompiler::AtStatementEnd() const {
    return lexer.previousToken == '\n' || token == 0 || token == '}' || token == ';';
}

// A ';' is skipped only when the statement did not already end with '}' or ';'.
void SQCompiler::SkipSemicolon() {
    if (lexer.previousToken != '}' && lexer.previousToken != ';' && token == ';') Lex();
}

// Stops at case and default as well, so switch cases can share it with blocks.
void SQCompiler::StatementList() {
    while (token != '}' && token != TK_CASE && token != TK_DEFAULT) {
        Statement(true);
        SkipSemicolon();
    }
}

// The new scope starts at the current stack size. Locals declared inside lie above that start, and
// the enclosing start is kept in saved.
void SQCompiler::BeginScope(SQInteger &saved) {
    saved = scopeStart;
    scopeStart = funcState->GetStackSize();
}

// outerCount is read before SetStackSize. A changed count means some dropped locals were captured,
// so they are closed from scopeStart upward.
void SQCompiler::EndScope(SQInteger saved) {
    const SQInteger outers = funcState->outerCount;
    if (funcState->GetStackSize() != scopeStart) {
        funcState->SetStackSize(scopeStart);
        if (outers != funcState->outerCount) funcState->AddInstruction(OP_CLOSE_OUTERS, 0, scopeStart);
    }
    scopeStart = saved;
}

// Used when Statement is called with closeFrame false, as for a function body: the locals are
// dropped and no close is emitted.
void SQCompiler::EndScopeNoClose(SQInteger saved) {
    if (funcState->GetStackSize() != scopeStart) funcState->SetStackSize(scopeStart);
    scopeStart = saved;
}

// A break or continue leaves every scope opened inside the loop or switch, not only the
// innermost one: the captured locals of all of them are closed before the jump.
void SQCompiler::CloseOutersForJump(SQInteger level) {
    // Nothing is emitted when no local lies above level or none of them is captured.
    if (funcState->GetStackSize() != level && funcState->CountOuters(level) > 0) {
        funcState->AddInstruction(OP_CLOSE_OUTERS, 0, level);
    }
}

// Records the current lengths of the unresolved lists, so EndBreakable patches only jumps added
// inside this construct. It also pushes a trap count of 0 and the stack size each jump must close
// down to.
SQCompiler::Breakable SQCompiler::BeginBreakable() {
    Breakable b{funcState->unresolvedBreaks.size(), funcState->unresolvedContinues.size()};
    funcState->breakTargets.push_back(0);
    funcState->continueTargets.push_back(0);
    funcState->breakStackSizes.push_back(funcState->GetStackSize());
    funcState->continueStackSizes.push_back(funcState->GetStackSize());
    return b;
}

// Continues are patched to continueTarget and breaks to just past the last instruction, before the
// four stacks are popped.
void SQCompiler::EndBreakable(Breakable b, SQInteger continueTarget) {
    ResolveContinues(funcState->unresolvedContinues.size() - b.continues, continueTarget);
    ResolveBreaks(funcState->unresolvedBreaks.size() - b.breaks);
    funcState->breakTargets.pop_back();
    funcState->continueTargets.pop_back();
    funcState->breakStackSizes.pop_back();
    funcState->continueStackSizes.pop_back();
}

// Patches the newest count break jumps. Offsets count from the instruction after the jump, as the
// back jumps show. For example, a break at 10 when the last instruction is at 20 gets offset 10
// and lands on 21, whatever is emitted next.
void SQCompiler::ResolveBreaks(SQUnsignedInteger count) {
    for (; count > 0; --count) {
        const SQInteger pos = funcState->unresolvedBreaks.back();
        funcState->unresolvedBreaks.pop_back();
        funcState->SetInstructionParams(pos, 0, funcState->LastPos() - pos, 0, 0);
    }
}

// A continue at pos with offset target - pos lands on target+1, so target is the position just
// before the instruction to resume at.
void SQCompiler::ResolveContinues(SQUnsignedInteger count, SQInteger target) {
    for (; count > 0; --count) {
        const SQInteger pos = funcState->unresolvedContinues.back();
        funcState->unresolvedContinues.pop_back();
        funcState->SetInstructionParams(pos, 0, target - pos, 0, 0);
    }
}

// Used by enum and const, which accept only literals and negated numbers. The token is consumed.
SQObjectPtr SQCompiler::ScalarConstant() {
    SQObjectPtr value;
    switch (token) {
    case TK_INTEGER: value = SQObjectPtr(lexer.integerValue); break;
    case TK_FLOAT: value = SQObjectPtr(lexer.floatValue); break;
    case TK_STRING_LITERAL: value = funcState->CreateString(lexer.stringValue, lexer.StringLength()); break;
    case TK_TRUE:
    case TK_FALSE: value = SQObjectPtr(static_cast<bool>(token == TK_TRUE)); break;
    case '-':
        Lex();
        switch (token) {
        // A negated literal is computed here, with wrapping, instead of emitting a negation.
        case TK_INTEGER: value = SQObjectPtr(wrapNegate(lexer.integerValue)); break;
        case TK_FLOAT: value = SQObjectPtr(-lexer.floatValue); break;
        default: Error("scalar expected : integer, float");
        }
        break;
    default:
        Error("scalar expected : integer, float, or string");
    }
    Lex();
    return value;
}

// ---------------------------------------------------------------------------------------------
// Statements

void SQCompiler::Statement(bool closeFrame) {
    const NestingGuard guard(*this);
    SQFuncState *fs = funcState;
    fs->AddLineInfos(lexer.currentLine, lineInfo, false);
    switch (token) {
    case ';':
        Lex();
        break;
    case '{': {
        SQInteger saved;
        BeginScope(saved);
        Lex();
        StatementList();
        Expect('}');
        // With closeFrame false, the block's locals are dropped without closing captured ones.
        if (closeFrame) EndScope(saved);
        else EndScopeNoClose(saved);
        break;
    }
    case TK_IF: IfStatement(); break;
    case TK_WHILE: WhileStatement(); break;
    case TK_DO: DoWhileStatement(); break;
    case TK_FOR: ForStatement(); break;
    case TK_FOREACH: ForEachStatement(); break;
    case TK_SWITCH: SwitchStatement(); break;
    case TK_BREAK: BreakStatement(); break;
    case TK_CONTINUE: ContinueStatement(); break;
    case TK_RETURN:
    case TK_YIELD: ReturnStatement(); break;
    case TK_LOCAL: LocalDeclStatement(); break;
    case TK_FUNCTION: FunctionStatement(); break;
    case TK_CLASS: ClassStatement(); break;
    case TK_ENUM: EnumStatement(); break;
    case TK_CONST: ConstStatement(); break;
    case TK_TRY: TryCatchStatement(); break;
    case TK_THROW:
        Lex();
        CommaExpr();
        // The thrown value is the last comma operand, left on the target stack.
        fs->AddInstruction(OP_THROW, fs->PopTarget());
        break;
    default:
        CommaExpr();
        // An expression statement's result register is released unused.
        fs->DiscardTarget();
        break;
    }
    funcState->StopFolding();
}

// A braced body gets its own scope. A single statement may be followed by one ';'.
void SQCompiler::IfBlock() {
    if (token == '{') {
        SQInteger saved;
        BeginScope(saved);
        Lex();
        StatementList();
        Expect('}');
        EndScope(saved);
    } else {
        Statement(true);
        SkipSemicolon();
    }
}

// The conditional jump skips the then-block, plus the else-jump when there is one. For example:
// JUMP_IF_FALSE at 5, then-block ending at 9, else-jump at 10. The offset is 9-5+1 = 5, which
// lands on 11, the first else instruction. Without else the offset is 4 and lands on 10.
void SQCompiler::IfStatement() {
    SQFuncState *fs = funcState;
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    fs->AddInstruction(OP_JUMP_IF_FALSE, fs->PopTarget());
    const SQInteger condJump = fs->LastPos();
    IfBlock();
    const SQInteger endOfThen = fs->LastPos();
    bool hasElse = false;
    if (token == TK_ELSE) {
        hasElse = true;
        fs->AddInstruction(OP_JUMP);
        const SQInteger skipElse = fs->LastPos();
        Lex();
        IfBlock();
        // The else-jump lands just past the else block.
        fs->SetInstructionParam(skipElse, 1, fs->LastPos() - skipElse);
    }
    fs->SetInstructionParam(condJump, 1, endOfThen - condJump + (hasElse ? 1 : 0));
}

// start is the position before the condition code, so both the back jump and continue re-evaluate
// the condition.
void SQCompiler::WhileStatement() {
    SQFuncState *fs = funcState;
    const SQInteger start = fs->LastPos();
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    const SQInteger condition = fs->PopTarget();
    const Breakable b = BeginBreakable();
    fs->AddInstruction(OP_JUMP_IF_FALSE, condition);
    const SQInteger exitJump = fs->LastPos();
    SQInteger saved;
    BeginScope(saved);
    Statement(true);
    EndScope(saved);
    // For example, with start at 3 and the jump going to position 12, the offset is 3-11-1 = -9,
    // which lands on 4, the first condition instruction.
    fs->AddInstruction(OP_JUMP, 0, start - fs->LastPos() - 1);
    fs->SetInstructionParam(exitJump, 1, fs->LastPos() - exitJump);
    EndBreakable(b, start);
}

// continue lands on the first condition instruction, which comes after the body.
void SQCompiler::DoWhileStatement() {
    SQFuncState *fs = funcState;
    Lex();
    const SQInteger start = fs->LastPos();
    const Breakable b = BeginBreakable();
    SQInteger saved;
    BeginScope(saved);
    Statement(true);
    EndScope(saved);
    // A body without its "while" is an error rather than a loop on an arbitrary register.
    Expect(TK_WHILE);
    Expect('(');
    const SQInteger condition = fs->LastPos();
    CommaExpr();
    Expect(')');
    // Offset 1 skips the back jump when the condition is false; otherwise the back jump re-enters
    // the body.
    fs->AddInstruction(OP_JUMP_IF_FALSE, fs->PopTarget(), 1);
    fs->AddInstruction(OP_JUMP, 0, start - fs->LastPos() - 1);
    EndBreakable(b, condition);
}

// The init part lives in the loop's own scope, so its locals are closed only at the final
// EndScope. Breaks resolve before that, so they pass through that close too.
void SQCompiler::ForStatement() {
    SQFuncState *fs = funcState;
    Lex();
    SQInteger saved;
    BeginScope(saved);
    Expect('(');
    if (token == TK_LOCAL) {
        LocalDeclStatement();
    } else if (token != ';') {
        CommaExpr();
        fs->PopTarget();
    }
    Expect(';');
    fs->StopFolding();
    const SQInteger start = fs->LastPos();
    SQInteger exitJump = -1;
    if (token != ';') {
        CommaExpr();
        fs->AddInstruction(OP_JUMP_IF_FALSE, fs->PopTarget());
        exitJump = fs->LastPos();
    }
    Expect(';');
    fs->StopFolding();
    // The first instruction of the step, if any.
    const SQInteger stepStart = fs->LastPos() + 1;
    if (token != ')') {
        CommaExpr();
        fs->PopTarget();
    }
    Expect(')');
    fs->StopFolding();
    // The step runs after the body: take its instructions out and put them back later.
    const SQInteger stepSize = fs->LastPos() - stepStart + 1;
    sqvector<SQInstruction> step;
    for (SQInteger n = 0; n < stepSize; ++n) step.push_back(fs->GetInstruction(stepStart + n));
    fs->PopInstructions(stepSize);

    const Breakable b = BeginBreakable();
    Statement(true);
    // The body's last instruction, so continue lands on the first step instruction.
    const SQInteger continueTarget = fs->LastPos();
    // Appended as they were: they were folded once already, and folding them again could
    // shorten a jump's span inside the step.
    for (SQUnsignedInteger n = 0; n < step.size(); ++n) fs->instructions.push_back(step[n]);
    fs->AddInstruction(OP_JUMP, 0, start - fs->LastPos() - 1);
    // A loop without a condition has no exit jump; it ends only by break or return.
    if (exitJump >= 0) fs->SetInstructionParam(exitJump, 1, fs->LastPos() - exitJump);
    EndBreakable(b, continueTarget);
    EndScope(saved);
}

// With one name, the loop variable is the value, and the key goes into a hidden local. Key, value
// and iterator are pushed in that order, and both foreach instructions are given only the key's
// register.
void SQCompiler::ForEachStatement() {
    SQFuncState *fs = funcState;
    Lex();
    Expect('(');
    SQObjectPtr keyName;
    SQObjectPtr valueName = Expect(TK_IDENTIFIER);
    if (token == ',') {
        keyName = valueName;
        Lex();
        valueName = Expect(TK_IDENTIFIER);
    } else {
        keyName = fs->CreateString("@INDEX@");
    }
    Expect(TK_IN);

    SQInteger saved;
    BeginScope(saved);
    Expression();
    Expect(')');
    // The container stays on the target stack through the loop and is popped after the loop ends.
    const SQInteger container = fs->TopTarget();
    const SQInteger keyPos = fs->PushLocalVariable(keyName);
    fs->AddInstruction(OP_LOAD_NULLS, keyPos, 1);
    const SQInteger valuePos = fs->PushLocalVariable(valueName);
    fs->AddInstruction(OP_LOAD_NULLS, valuePos, 1);
    const SQInteger iteratorPos = fs->PushLocalVariable(fs->CreateString("@ITERATOR@"));
    fs->AddInstruction(OP_LOAD_NULLS, iteratorPos, 1);

    const SQInteger start = fs->LastPos();
    fs->AddInstruction(OP_FOREACH, container, 0, keyPos);
    const SQInteger step = fs->LastPos();
    fs->AddInstruction(OP_POST_FOREACH, container, 0, keyPos);

    const Breakable b = BeginBreakable();
    Statement(true);
    // The back jump lands on step, the OP_FOREACH.
    fs->AddInstruction(OP_JUMP, 0, start - fs->LastPos() - 1);
    fs->SetInstructionParam(step, 1, fs->LastPos() - step);
    fs->SetInstructionParam(step + 1, 1, fs->LastPos() - step);
    // step-1 is start, so continue also lands on OP_FOREACH.
    EndBreakable(b, step - 1);
    fs->PopTarget();
    EndScope(saved);
}

// Only break targets are pushed here, so a continue inside a switch belongs to the enclosing loop.
// The switch value's register stays held until the PopTarget after '}'.
void SQCompiler::SwitchStatement() {
    SQFuncState *fs = funcState;
    Lex();
    Expect('(');
    CommaExpr();
    Expect(')');
    Expect('{');
    const SQInteger value = fs->TopTarget();
    const SQUnsignedInteger breaksBefore = fs->unresolvedBreaks.size();
    fs->breakTargets.push_back(0);
    fs->breakStackSizes.push_back(fs->GetStackSize());

    bool first = true;
    SQInteger toNextTest = -1;
    SQInteger skipTest = -1;
    while (token == TK_CASE) {
        // Each later case first gets a jump over its own test. A case body that ends without break
        // therefore runs on into the next case's body, while a failed previous test is patched to
        // land on that test.
        if (!first) {
            fs->AddInstruction(OP_JUMP, 0, 0);
            skipTest = fs->LastPos();
            fs->SetInstructionParam(toNextTest, 1, fs->LastPos() - toNextTest);
        }
        Lex();
        Expression();
        Expect(':');
        const SQInteger caseValue = fs->PopTarget();
        const bool isLocal = fs->IsLocal(static_cast<SQUnsignedInteger>(caseValue));
        // When the case expression is a local, the comparison goes to a new register so the local
        // is not overwritten; otherwise the temporary is reused.
        const SQInteger result = isLocal ? fs->PushTarget() : caseValue;
        fs->AddInstruction(OP_EQ, result, caseValue, value);
        fs->AddInstruction(OP_JUMP_IF_FALSE, result, 0);
        if (isLocal) fs->PopTarget();
        // The skip lands just past the JUMP_IF_FALSE, on the first instruction of this case's
        // body.
        if (skipTest != -1) fs->SetInstructionParam(skipTest, 1, fs->LastPos() - skipTest);
        toNextTest = fs->LastPos();
        SQInteger saved;
        BeginScope(saved);
        StatementList();
        EndScope(saved);
        first = false;
    }
    // The last failed test lands after all cases: on the default body or past the switch.
    if (toNextTest != -1) fs->SetInstructionParam(toNextTest, 1, fs->LastPos() - toNextTest);
    // The last failed test lands on what follows: a "return" there must not replace the close
    // of the last case's captured locals, or the jump would pass over it.
    fs->StopFolding();
    if (token == TK_DEFAULT) {
        Lex();
        Expect(':');
        SQInteger saved;
        BeginScope(saved);
        StatementList();
        EndScope(saved);
    }
    Expect('}');
    fs->PopTarget();
    ResolveBreaks(fs->unresolvedBreaks.size() - breaksBefore);
    fs->breakTargets.pop_back();
    fs->breakStackSizes.pop_back();
}

void SQCompiler::BreakStatement() {
    SQFuncState *fs = funcState;
    JumpOutStatement(fs->breakTargets, fs->breakStackSizes, fs->unresolvedBreaks,
                     "'break' has to be in a loop block");
}

void SQCompiler::ContinueStatement() {
    SQFuncState *fs = funcState;
    JumpOutStatement(fs->continueTargets, fs->continueStackSizes, fs->unresolvedContinues,
                     "'continue' has to be in a loop block");
}

// Leaves the innermost enclosing construct: pops the traps opened inside it, closes the captured
// locals of the scopes it leaves and records a jump to be patched when the construct ends.
void SQCompiler::JumpOutStatement(const sqvector<SQInteger> &targets, const sqvector<SQInteger> &stackSizes,
                                  sqvector<SQInteger> &unresolved, const SQChar *outsideError) {
    SQFuncState *fs = funcState;
    if (targets.size() == 0) Error("%s", outsideError);
    if (targets.back() > 0) fs->AddInstruction(OP_POP_TRAP, targets.back(), 0);
    CloseOutersForJump(stackSizes.back());
    // -1234 is only a placeholder; ResolveBreaks or ResolveContinues rewrites the offset.
    fs->AddInstruction(OP_JUMP, 0, -1234);
    unresolved.push_back(fs->LastPos());
    Lex();
}

// Any yield marks the function as a generator. Only return pops the open traps; a yield leaves
// them in place.
void SQCompiler::ReturnStatement() {
    SQFuncState *fs = funcState;
    const SQOpcode op = token == TK_RETURN ? OP_RETURN : OP_YIELD;
    if (op == OP_YIELD) fs->isGenerator = true;
    Lex();
    if (AtStatementEnd()) {
        if (op == OP_RETURN && fs->openTraps > 0) fs->AddInstruction(OP_POP_TRAP, fs->openTraps, 0);
        fs->returnExprStart = -1;
        // SQ_NO_TARGET as the first operand means no value is returned. The last operand is the
        // current stack size.
        fs->AddInstruction(op, SQ_NO_TARGET, 0, fs->GetStackSize());
        return;
    }
    const SQInteger exprStart = fs->LastPos() + 1;
    CommaExpr();
    if (op == OP_RETURN && fs->openTraps > 0) fs->AddInstruction(OP_POP_TRAP, fs->openTraps, 0);
    fs->returnExprStart = exprStart;
    const SQInteger registers = fs->GetStackSize();
    const SQInteger valueReg = fs->PopTarget();
    // The first operand 1 says a value is returned from valueReg.
    fs->AddInstruction(op, 1, valueReg, registers);
}

// In a local function, the name becomes a local only after the body is compiled, so the body does
// not see it as a local.
void SQCompiler::LocalDeclStatement() {
    SQFuncState *fs = funcState;
    Lex();
    if (token == TK_FUNCTION) {
        Lex();
        SQObjectPtr name = Expect(TK_IDENTIFIER);
        Expect('(');
        CreateFunction(name);
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_CLOSURE, target, static_cast<SQInteger>(fs->functions.size()) - 1, 0);
        fs->PopTarget();
        fs->PushLocalVariable(name);
        return;
    }
    for (;;) {
        SQObjectPtr name = Expect(TK_IDENTIFIER);
        if (token == '=') {
            Lex();
            Expression();
            const SQInteger src = fs->PopTarget();
            const SQInteger dest = fs->PushTarget();
            // When the initializer's result already sits in the new local's register, no move is
            // needed. A local used as the initializer is copied.
            if (dest != src) fs->AddInstruction(OP_MOVE, dest, src);
        } else {
            const SQInteger dest = fs->PushTarget();
            fs->AddInstruction(OP_LOAD_NULLS, dest, 1);
        }
        // Popping and then pushing the same register turns the temporary into the named local.
        fs->PopTarget();
        fs->PushLocalVariable(name);
        if (token != ',') break;
        Lex();
    }
}

// "function a::b()" starts from register 0 (this). Each '::' reads the previous name with OP_GET,
// and the last name is the key that OP_NEW_SLOT sets to the closure.
void SQCompiler::FunctionStatement() {
    SQFuncState *fs = funcState;
    Lex();
    SQObjectPtr name = Expect(TK_IDENTIFIER);
    fs->PushTarget(0);
    {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetConstant(name));
    }
    while (token == TK_DOUBLE_COLON) {
        EmitBinary(OP_GET);
        Lex();
        name = Expect(TK_IDENTIFIER);
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetConstant(name));
    }
    Expect('(');
    CreateFunction(name);
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(OP_CLOSURE, target, static_cast<SQInteger>(fs->functions.size()) - 1, 0);
    EmitSlotStore(OP_NEW_SLOT);
    fs->PopTarget();
}

// noGet leaves the last name unread as an object and key pair, so only a slot target is accepted.
void SQCompiler::ClassStatement() {
    Lex();
    const SQExpState saved = exprState;
    exprState.noGet = true;
    PrefixedExpr();
    switch (exprState.kind) {
    case EXPR_SLOT:
        ClassExp();
        EmitSlotStore(OP_NEW_SLOT);
        funcState->PopTarget();
        break;
    case EXPR_LOCAL:
    case EXPR_OUTER:
        Error("cannot create a class in a local with the syntax(class <local>)");
    default:
        Error("invalid class name");
    }
    exprState = saved;
}

// Enums live in the shared constant table and emit no code. Implicit values count from 0 and
// ignore explicit ones. For example, enum E { A, B = 10, C } gives A=0, B=10, C=1.
void SQCompiler::EnumStatement() {
    Lex();
    SQObjectPtr name = Expect(TK_IDENTIFIER);
    Expect('{');
    SQObjectPtr table = funcState->CreateTable();
    SQInteger counter = 0;
    while (token != '}') {
        SQObjectPtr key = Expect(TK_IDENTIFIER);
        SQObjectPtr value;
        if (token == '=') {
            Lex();
            value = ScalarConstant();
        } else {
            value = SQObjectPtr(counter++);
        }
        _table(table)->NewSlot(key, value);
        if (token == ',') Lex();
    }
    _table(sharedState->_consts)->NewSlot(name, table);
    Lex();
}

// Stored in the shared constant table, so later names resolve to the inlined value.
void SQCompiler::ConstStatement() {
    Lex();
    SQObjectPtr name = Expect(TK_IDENTIFIER);
    Expect('=');
    SQObjectPtr value = ScalarConstant();
    if (token == ';') Lex();
    _table(sharedState->_consts)->NewSlot(name, value);
}

// The trap is counted in the innermost break and continue targets, so a break or continue inside
// the try pops it. It is counted in openTraps, so a return does too.
void SQCompiler::TryCatchStatement() {
    SQFuncState *fs = funcState;
    Lex();
    fs->AddInstruction(OP_PUSH_TRAP, 0, 0);
    const SQInteger trap = fs->LastPos();
    ++fs->openTraps;
    if (fs->breakTargets.size() > 0) ++fs->breakTargets.back();
    if (fs->continueTargets.size() > 0) ++fs->continueTargets.back();
    {
        SQInteger saved;
        BeginScope(saved);
        Statement(true);
        EndScope(saved);
    }
    --fs->openTraps;
    // Normal exit from the try body pops its trap and jumps over the handler.
    fs->AddInstruction(OP_POP_TRAP, 1, 0);
    if (fs->breakTargets.size() > 0) --fs->breakTargets.back();
    if (fs->continueTargets.size() > 0) --fs->continueTargets.back();
    fs->AddInstruction(OP_JUMP, 0, 0);
    const SQInteger skipHandler = fs->LastPos();
    // The trap's offset lands just past the skip jump, on the first instruction of the handler.
    fs->SetInstructionParam(trap, 1, skipHandler - trap);
    Expect(TK_CATCH);
    Expect('(');
    SQObjectPtr errorName = Expect(TK_IDENTIFIER);
    Expect(')');
    {
        SQInteger saved;
        BeginScope(saved);
        const SQInteger errorReg = fs->PushLocalVariable(errorName);
        // The handler's error register is known only once the catch variable is declared.
        fs->SetInstructionParam(trap, 0, errorReg);
        Statement(true);
        // The skip jump lands past the handler body, before its scope closes.
        fs->SetInstructionParams(skipHandler, 0, fs->LastPos() - skipHandler, 0, 0);
        EndScope(saved);
    }
}

// Default values are evaluated in the parent, and their registers are recorded in defaultParams
// and kept on the parent's target stack until the header ends. After one default, every later
// parameter needs one, and varargs cannot follow defaults.
void SQCompiler::CreateFunction(const SQObject &name) {
    SQFuncState *parentState = funcState;
    SQFuncState *child = parentState->PushChildState(sharedState);
    child->name = name;
    child->AddParameter(parentState->CreateString("this"));
    child->sourceName = sourceName;
    SQInteger defaults = 0;
    while (token != ')') {
        if (token == TK_VARPARAMS) {
            if (defaults > 0) Error("function with default parameters cannot have variable number of parameters");
            child->AddParameter(parentState->CreateString("vargv"));
            child->varParams = true;
            Lex();
            if (token != ')') Error("expected ')'");
            break;
        }
        SQObjectPtr paramName = Expect(TK_IDENTIFIER);
        child->AddParameter(paramName);
        if (token == '=') {
            Lex();
            Expression();
            child->defaultParams.push_back(parentState->TopTarget());
            ++defaults;
        } else if (defaults > 0) {
            Error("expected '='");
        }
        if (token == ',') Lex();
        else if (token != ')') Error("expected ')' or ','");
    }
    Expect(')');
    // The default values' registers are released only after the whole header is parsed.
    for (SQInteger n = 0; n < defaults; ++n) parentState->PopTarget();

    funcState = child;
    // The body's locals are dropped without a close, since the function's own return follows.
    Statement(false);
    child->AddLineInfos(lexer.previousToken == '\n' ? lexer.lastTokenLine : lexer.currentLine, lineInfo, true);
    child->AddInstruction(OP_RETURN, SQ_NO_TARGET);
    child->SetStackSize(0);
    SQObjectPtr proto(child->BuildProto());
    funcState = parentState;
    // Callers refer to the new prototype as functions.size() - 1.
    parentState->functions.push_back(proto);
    parentState->PopChildState();
}

// ---------------------------------------------------------------------------------------------
// Expressions

void SQCompiler::InvokeExp(void (SQCompiler::*f)()) {
    const SQExpState saved = exprState;
    exprState = SQExpState();
    (this->*f)();
    ReadIfOuter();
    exprState = saved;
}

// A free variable followed by an assignment operator is left unread, with nothing on the target
// stack. As the operand of an operator it is read now: the operator needs a value, and the
// assignment that follows then fails as an assignment to an expression.
void SQCompiler::ReadIfOuter() {
    if (exprState.kind != EXPR_OUTER) return;
    const SQInteger target = funcState->PushTarget();
    funcState->AddInstruction(OP_GET_OUTER, target, exprState.position);
    exprState.kind = EXPR_VALUE;
    exprState.position = target;
}

// Results of all but the last operand are released; the last stays on the target stack.
void SQCompiler::CommaExpr() {
    Expression();
    while (token == ',') {
        funcState->PopTarget();
        Lex();
        Expression();
    }
}

// The left side's kind decides the assignment: only locals, slots and free variables are
// assignable. The right side is parsed by a recursive Expression, so a = b = 1 assigns right to
// left.
void SQCompiler::Expression() {
    const NestingGuard guard(*this);
    SQFuncState *fs = funcState;
    const SQExpState saved = exprState;
    exprState = SQExpState();
    LogicalOrExp();
    switch (token) {
    case '=':
    case TK_NEWSLOT:
    case TK_MINUSEQ:
    case TK_PLUSEQ:
    case TK_MULEQ:
    case TK_DIVEQ:
    case TK_MODEQ: {
        const SQInteger op = token;
        const SQInteger kind = exprState.kind;
        const SQInteger position = exprState.position;
        if (kind == EXPR_VALUE) Error("can't assign expression");
        if (kind == EXPR_BASE) Error("'base' cannot be modified");
        Lex();
        Expression();
        switch (op) {
        case TK_NEWSLOT:
            if (kind != EXPR_SLOT) Error("can't 'create' a local slot");
            EmitSlotStore(OP_NEW_SLOT);
            break;
        case '=':
            switch (kind) {
            case EXPR_LOCAL: {
                const SQInteger src = fs->PopTarget();
                // The local's register stays on top as the expression's result.
                const SQInteger dest = fs->TopTarget();
                fs->AddInstruction(OP_MOVE, dest, src);
                break;
            }
            case EXPR_SLOT:
                EmitSlotStore(OP_SET);
                break;
            case EXPR_OUTER: {
                const SQInteger src = fs->PopTarget();
                const SQInteger dest = fs->PushTarget();
                EmitStore(OP_SET_OUTER, dest, position, src, 0, src);
                break;
            }
            default:
                break;
            }
            break;
        default:
            CompoundAssignment(op, kind, position);
            break;
        }
        break;
    }
    case '?':
        ConditionalExp();
        break;
    default:
        break;
    }
    exprState = saved;
}

// Locals get local = local op value directly. Slots use one OP_COMPOUND_ARITH, with the object in
// the high 16 bits of one operand; for example, object 3 and value 5 give 0x30005. Free variables
// are read, computed and stored back.
void SQCompiler::CompoundAssignment(SQInteger tok, SQInteger kind, SQInteger position) {
    SQFuncState *fs = funcState;
    switch (kind) {
    case EXPR_LOCAL: {
        const SQInteger value = fs->PopTarget();
        const SQInteger local = fs->PopTarget();
        fs->PushTarget(local);
        fs->AddInstruction(arithOpFor(tok), local, value, local, 0);
        fs->StopFolding();
        break;
    }
    case EXPR_SLOT: {
        const SQInteger value = fs->PopTarget();
        const SQInteger key = fs->PopTarget();
        const SQInteger object = fs->PopTarget();
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_COMPOUND_ARITH, target, (object << 16) | value, key, arithCharFor(tok));
        break;
    }
    case EXPR_OUTER: {
        const SQInteger value = fs->TopTarget();
        const SQInteger tmp = fs->PushTarget();
        fs->AddInstruction(OP_GET_OUTER, tmp, position);
        fs->AddInstruction(arithOpFor(tok), tmp, value, tmp, 0);
        fs->PopTarget();
        fs->PopTarget();
        const SQInteger target = fs->PushTarget();
        EmitStore(OP_SET_OUTER, target, position, tmp, 0, tmp);
        break;
    }
    default:
        break;
    }
}

// Both branches write the same target. The condition's jump offset lands just after the first
// branch's skip jump, on the second branch.
void SQCompiler::ConditionalExp() {
    SQFuncState *fs = funcState;
    Lex();
    fs->AddInstruction(OP_JUMP_IF_FALSE, fs->PopTarget());
    const SQInteger condJump = fs->LastPos();
    const SQInteger target = fs->PushTarget();
    Expression();
    const SQInteger first = fs->PopTarget();
    if (target != first) fs->AddInstruction(OP_MOVE, target, first);
    const SQInteger endOfFirst = fs->LastPos();
    fs->AddInstruction(OP_JUMP, 0, 0);
    Expect(':');
    const SQInteger skipSecond = fs->LastPos();
    Expression();
    const SQInteger second = fs->PopTarget();
    if (target != second) fs->AddInstruction(OP_MOVE, target, second);
    fs->SetInstructionParam(skipSecond, 1, fs->LastPos() - skipSecond);
    fs->SetInstructionParam(condJump, 1, endOfFirst - condJump + 1);
    fs->StopFolding();
}

// The left value goes to the target register. The op's jump is patched to land after the right
// side's move into the same register. The right side is parsed at the same level, so chains
// associate to the right.
void SQCompiler::ShortCircuit(SQOpcode op, void (SQCompiler::*rightSide)()) {
    const NestingGuard guard(*this);
    SQFuncState *fs = funcState;
    const SQInteger first = fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(op, target, 0, first, 0);
    const SQInteger jump = fs->LastPos();
    if (target != first) fs->AddInstruction(OP_MOVE, target, first);
    Lex();
    InvokeExp(rightSide);
    fs->StopFolding();
    const SQInteger second = fs->PopTarget();
    if (target != second) fs->AddInstruction(OP_MOVE, target, second);
    fs->StopFolding();
    fs->SetInstructionParam(jump, 1, fs->LastPos() - jump);
    exprState.kind = EXPR_VALUE;
    exprState.position = -1;
}

void SQCompiler::LogicalOrExp() {
    LogicalAndExp();
    while (token == TK_OR) ShortCircuit(OP_OR, &SQCompiler::LogicalOrExp);
}

void SQCompiler::LogicalAndExp() {
    BitwiseOrExp();
    while (token == TK_AND) ShortCircuit(OP_AND, &SQCompiler::LogicalAndExp);
}

// The right operand comes first in the instruction. c carries the comparison or bitwise kind.
void SQCompiler::BinaryExp(SQOpcode op, void (SQCompiler::*rightSide)(), SQInteger c) {
    SQFuncState *fs = funcState;
    Lex();
    InvokeExp(rightSide);
    const SQInteger right = fs->PopTarget();
    const SQInteger left = fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(op, target, right, left, c);
    exprState.kind = EXPR_VALUE;
    exprState.position = -1;
}

void SQCompiler::BitwiseOrExp() {
    BitwiseXorExp();
    while (token == '|') BinaryExp(OP_BITWISE, &SQCompiler::BitwiseXorExp, BITWISE_OR);
}

void SQCompiler::BitwiseXorExp() {
    BitwiseAndExp();
    while (token == '^') BinaryExp(OP_BITWISE, &SQCompiler::BitwiseAndExp, BITWISE_XOR);
}

void SQCompiler::BitwiseAndExp() {
    EqExp();
    while (token == '&') BinaryExp(OP_BITWISE, &SQCompiler::EqExp, BITWISE_AND);
}

void SQCompiler::EqExp() {
    CompExp();
    for (;;) {
        switch (token) {
        case TK_EQ: BinaryExp(OP_EQ, &SQCompiler::CompExp); break;
        case TK_NE: BinaryExp(OP_NE, &SQCompiler::CompExp); break;
        case TK_3WAYSCMP: BinaryExp(OP_CMP, &SQCompiler::CompExp, CMP_THREE_WAY); break;
        default: return;
        }
    }
}

void SQCompiler::CompExp() {
    ShiftExp();
    for (;;) {
        switch (token) {
        case '>': BinaryExp(OP_CMP, &SQCompiler::ShiftExp, CMP_GREATER); break;
        case '<': BinaryExp(OP_CMP, &SQCompiler::ShiftExp, CMP_LESS); break;
        case TK_GE: BinaryExp(OP_CMP, &SQCompiler::ShiftExp, CMP_GREATER_EQUAL); break;
        case TK_LE: BinaryExp(OP_CMP, &SQCompiler::ShiftExp, CMP_LESS_EQUAL); break;
        case TK_IN: BinaryExp(OP_EXISTS, &SQCompiler::ShiftExp); break;
        case TK_INSTANCEOF: BinaryExp(OP_INSTANCE_OF, &SQCompiler::ShiftExp); break;
        default: return;
        }
    }
}

void SQCompiler::ShiftExp() {
    PlusExp();
    for (;;) {
        switch (token) {
        case TK_USHIFTR: BinaryExp(OP_BITWISE, &SQCompiler::PlusExp, BITWISE_USHR); break;
        case TK_SHIFTL: BinaryExp(OP_BITWISE, &SQCompiler::PlusExp, BITWISE_SHL); break;
        case TK_SHIFTR: BinaryExp(OP_BITWISE, &SQCompiler::PlusExp, BITWISE_SHR); break;
        default: return;
        }
    }
}

void SQCompiler::PlusExp() {
    MultExp();
    for (;;) {
        switch (token) {
        case '+': BinaryExp(OP_ADD, &SQCompiler::MultExp); break;
        case '-': BinaryExp(OP_SUB, &SQCompiler::MultExp); break;
        default: return;
        }
    }
}

void SQCompiler::MultExp() {
    PrefixedExpr();
    for (;;) {
        switch (token) {
        case '*': BinaryExp(OP_MUL, &SQCompiler::PrefixedExpr); break;
        case '/': BinaryExp(OP_DIV, &SQCompiler::PrefixedExpr); break;
        case '%': BinaryExp(OP_MOD, &SQCompiler::PrefixedExpr); break;
        default: return;
        }
    }
}

// Before a write or a call, the object and key are left unread. A ++ or -- after a newline starts
// a new statement, so the value is read. Under noGet only a further '.' or '[' forces the read.
bool SQCompiler::NeedGet() {
    switch (token) {
    case '=':
    case '(':
    case TK_NEWSLOT:
    case TK_MODEQ:
    case TK_MULEQ:
    case TK_DIVEQ:
    case TK_MINUSEQ:
    case TK_PLUSEQ:
        return false;
    case TK_PLUSPLUS:
    case TK_MINUSMINUS:
        if (lexer.previousToken != '\n') return false;
        break;
    default:
        break;
    }
    return !exprState.noGet || token == '.' || token == '[';
}

// Applies member access, indexing, postfix ++/-- and calls to what Factor produced, until another
// token comes.
void SQCompiler::PrefixedExpr() {
    const NestingGuard guard(*this);
    SQFuncState *fs = funcState;
    Factor();
    for (;;) {
        switch (token) {
        case '.':
        case '[': {
            if (token == '[') {
                // A '[' at the start of a line is refused as an index.
                if (lexer.previousToken == '\n') {
                    Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                }
                Lex();
                Expression();
                Expect(']');
            } else {
                Lex();
                SQObjectPtr key = Expect(TK_IDENTIFIER);
                const SQInteger target = fs->PushTarget();
                fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetConstant(key));
            }
            // A member of base is read at once, so it cannot be assigned.
            if (exprState.kind == EXPR_BASE) {
                EmitBinary(OP_GET);
                exprState.kind = EXPR_VALUE;
                exprState.position = fs->TopTarget();
            } else {
                if (NeedGet()) EmitBinary(OP_GET);
                exprState.kind = EXPR_SLOT;
                exprState.position = -1;
            }
            break;
        }
        case TK_MINUSMINUS:
        case TK_PLUSPLUS: {
            // The ++ or -- belongs to the next statement.
            if (lexer.previousToken == '\n') return;
            const SQInteger step = token == TK_MINUSMINUS ? -1 : 1;
            Lex();
            switch (exprState.kind) {
            case EXPR_VALUE:
                Error("can't '++' or '--' an expression");
            case EXPR_BASE:
                Error("'base' cannot be modified");
            case EXPR_SLOT:
                if (exprState.noGet) Error("can't '++' or '--' an expression");
                EmitBinary(OP_POST_INC, step);
                break;
            case EXPR_LOCAL: {
                const SQInteger src = fs->PopTarget();
                const SQInteger target = fs->PushTarget();
                fs->AddInstruction(OP_POST_INC_LOCAL, target, src, 0, step);
                break;
            }
            case EXPR_OUTER: {
                const SQInteger result = fs->PushTarget();
                const SQInteger tmp = fs->PushTarget();
                fs->AddInstruction(OP_GET_OUTER, tmp, exprState.position);
                fs->AddInstruction(OP_POST_INC_LOCAL, result, tmp, 0, step);
                // The old value goes to result, and the incremented copy is written back to the
                // free variable.
                fs->AddInstruction(OP_SET_OUTER, tmp, exprState.position, tmp);
                fs->PopTarget();
                break;
            }
            default:
                break;
            }
            exprState.kind = EXPR_VALUE;
            exprState.position = -1;
            return;
        }
        case '(': {
            switch (exprState.kind) {
            // OP_PREP_CALL fetches the function from the object and key, and makes the object the
            // call's this.
            case EXPR_SLOT: {
                const SQInteger key = fs->PopTarget();
                const SQInteger object = fs->PopTarget();
                const SQInteger callee = fs->PushTarget();
                const SQInteger thisReg = fs->PushTarget();
                fs->AddInstruction(OP_PREP_CALL, callee, key, object, thisReg);
                break;
            }
            case EXPR_OUTER: {
                const SQInteger callee = fs->PushTarget();
                fs->AddInstruction(OP_GET_OUTER, callee, exprState.position);
                const SQInteger thisReg = fs->PushTarget();
                // Any other callee is called with register 0, the current this.
                fs->AddInstruction(OP_MOVE, thisReg, 0);
                break;
            }
            default: {
                const SQInteger thisReg = fs->PushTarget();
                fs->AddInstruction(OP_MOVE, thisReg, 0);
                break;
            }
            }
            exprState.kind = EXPR_VALUE;
            exprState.position = -1;
            Lex();
            FunctionCallArgs();
            break;
        }
        default:
            return;
        }
    }
}

// Each argument is moved off any local's register, so the arguments occupy fresh registers after
// this. A ',' directly before ')' is an error.
SQInteger SQCompiler::ParseArguments() {
    SQInteger count = 0;
    while (token != ')') {
        Expression();
        MoveIfLocal();
        ++count;
        if (token == ',') {
            Lex();
            if (token == ')') Error("expression expected, found ')'");
        }
    }
    Lex();
    return count;
}

void SQCompiler::FunctionCallArgs() {
    SQFuncState *fs = funcState;
    const SQInteger args = ParseArguments();
    // Pops the arguments, then this, whose register is the call's stack base. The count args+1
    // includes this.
    for (SQInteger n = 0; n < args; ++n) fs->PopTarget();
    const SQInteger stackBase = fs->PopTarget();
    const SQInteger callee = fs->PopTarget();
    const SQInteger target = CallTarget();
    fs->AddInstruction(OP_CALL, target, callee, stackBase, args + 1);
}

// rawcall(f, self, ...): self sits at the stack base, and the count excludes f.
void SQCompiler::RawCall() {
    SQFuncState *fs = funcState;
    Lex();
    Expect('(');
    const SQInteger args = ParseArguments();
    if (args < 2) Error("rawcall requires at least 2 parameters (callee and this)");
    for (SQInteger n = 0; n < args - 2; ++n) fs->PopTarget();
    const SQInteger self = fs->PopTarget();
    const SQInteger callee = fs->PopTarget();
    fs->AddInstruction(OP_CALL, CallTarget(), callee, self, args - 1);
}

SQInteger SQCompiler::CallTarget() {
    // a call's target byte reads 255 as "no result": a result that needs register 255 cannot be placed
    const SQInteger target = funcState->PushTarget();
    if (target == SQ_NO_TARGET) Error("internal compiler error: too many locals");
    return target;
}

// Tries, in order, a local, a free variable and a compile-time constant; anything else becomes a
// slot of this (register 0). An enum constant must be followed by ".member".
void SQCompiler::ResolveName(const SQObject &id) {
    SQFuncState *fs = funcState;
    SQInteger pos = fs->GetLocalVariable(id);
    if (pos != -1) {
        fs->PushTarget(pos);
        exprState.kind = EXPR_LOCAL;
        exprState.position = pos;
        return;
    }
    pos = fs->GetOuterVariable(id);
    if (pos != -1) {
        // A free variable is read now unless it is about to be written or called.
        if (NeedGet()) {
            exprState.position = fs->PushTarget();
            fs->AddInstruction(OP_GET_OUTER, exprState.position, pos);
            exprState.kind = EXPR_VALUE;
        } else {
            exprState.kind = EXPR_OUTER;
            exprState.position = pos;
        }
        return;
    }
    SQObject constant;
    if (fs->IsConstant(id, constant)) {
        SQObjectPtr value;
        if (sq_type(constant) == OT_TABLE) {
            Expect('.');
            SQObjectPtr member = Expect(TK_IDENTIFIER);
            if (!_table(constant)->Get(member, value)) {
                Error("invalid constant [%s.%s]", _stringval(id), _stringval(member));
            }
        } else {
            value = constant;
        }
        exprState.position = fs->PushTarget();
        switch (sq_type(value)) {
        case OT_INTEGER: EmitLoadConstInt(_integer(value), exprState.position); break;
        case OT_FLOAT: EmitLoadConstFloat(_float(value), exprState.position); break;
        case OT_BOOL: fs->AddInstruction(OP_LOAD_BOOL, exprState.position, _integer(value)); break;
        case OT_NULL: fs->AddInstruction(OP_LOAD_NULLS, exprState.position, 1); break;
        default: fs->AddInstruction(OP_LOAD_LITERAL, exprState.position, fs->GetConstant(value)); break;
        }
        exprState.kind = EXPR_VALUE;
        return;
    }
    // An unknown name is looked up on this at run time.
    fs->PushTarget(0);
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetConstant(id));
    if (NeedGet()) EmitBinary(OP_GET);
    exprState.kind = EXPR_SLOT;
    exprState.position = -1;
}

// Literals and unary operators always end as EXPR_VALUE. base, names and '::' return early with
// their own exprState.
SQInteger SQCompiler::Factor() {
    SQFuncState *fs = funcState;
    exprState.kind = EXPR_VALUE;
    exprState.position = -1;
    switch (token) {
    case TK_STRING_LITERAL: {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_LITERAL, target,
                           fs->GetConstant(fs->CreateString(lexer.stringValue, lexer.StringLength())));
        Lex();
        break;
    }
    case TK_BASE: {
        Lex();
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_GET_BASE, target);
        exprState.kind = EXPR_BASE;
        exprState.position = target;
        return target;
    }
    case TK_IDENTIFIER:
    case TK_CONSTRUCTOR:
    case TK_THIS: {
        SQObjectPtr id;
        switch (token) {
        case TK_IDENTIFIER: id = fs->CreateString(lexer.stringValue); break;
        case TK_THIS: id = fs->CreateString("this", 4); break;
        default: id = fs->CreateString("constructor", 11); break;
        }
        Lex();
        ResolveName(id);
        return exprState.position;
    }
    case TK_DOUBLE_COLON: {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_ROOT, target);
        exprState.kind = EXPR_SLOT;
        exprState.position = -1;
        // The name after "::" is read as a member of the root table.
        token = '.';
        return -1;
    }
    case TK_NULL: {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_NULLS, target, 1);
        Lex();
        break;
    }
    case TK_INTEGER:
        EmitLoadConstInt(lexer.integerValue, -1);
        Lex();
        break;
    case TK_FLOAT:
        EmitLoadConstFloat(lexer.floatValue, -1);
        Lex();
        break;
    case TK_TRUE:
    case TK_FALSE: {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_BOOL, target, token == TK_TRUE ? 1 : 0);
        Lex();
        break;
    }
    case '[':
        ArrayConstructor();
        break;
    case '{': {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_NEW_OBJECT, target, 0, 0, NEW_TABLE);
        Lex();
        ParseTableOrClass(',', '}');
        break;
    }
    case TK_FUNCTION:
        FunctionExp(false);
        break;
    case '@':
        FunctionExp(true);
        break;
    case TK_CLASS:
        Lex();
        ClassExp();
        break;
    case '-':
        Lex();
        switch (token) {
        case TK_INTEGER:
            // A negated literal is folded to a constant here.
            EmitLoadConstInt(wrapNegate(lexer.integerValue), -1);
            Lex();
            break;
        case TK_FLOAT:
            EmitLoadConstFloat(-lexer.floatValue, -1);
            Lex();
            break;
        default:
            UnaryOp(OP_NEG);
            break;
        }
        break;
    case '!':
        Lex();
        UnaryOp(OP_NOT);
        break;
    case '~':
        Lex();
        if (token == TK_INTEGER) {
            // ~ applied to an integer literal is folded in the same way.
            EmitLoadConstInt(~lexer.integerValue, -1);
            Lex();
        } else {
            UnaryOp(OP_BIT_NOT);
        }
        break;
    case TK_TYPEOF:
        Lex();
        UnaryOp(OP_TYPEOF);
        break;
    case TK_RESUME:
        Lex();
        UnaryOp(OP_RESUME);
        break;
    case TK_CLONE:
        Lex();
        UnaryOp(OP_CLONE);
        break;
    case TK_RAWCALL:
        RawCall();
        break;
    case TK_MINUSMINUS:
    case TK_PLUSPLUS:
        PrefixIncDec(token);
        break;
    case TK_DELETE:
        DeleteExpr();
        break;
    case '(':
        Lex();
        CommaExpr();
        Expect(')');
        break;
    case TK___LINE__:
        EmitLoadConstInt(lexer.currentLine, -1);
        Lex();
        break;
    case TK___FILE__: {
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetConstant(sourceName));
        Lex();
        break;
    }
    default:
        Error("expression expected");
    }
    exprState.kind = EXPR_VALUE;
    exprState.position = -1;
    return -1;
}

// Commas between elements are optional. Once the elements are counted, the count is written into
// the OP_NEW_OBJECT instruction.
void SQCompiler::ArrayConstructor() {
    SQFuncState *fs = funcState;
    const SQInteger array = fs->PushTarget();
    fs->AddInstruction(OP_NEW_OBJECT, array, 0, 0, NEW_ARRAY);
    const SQInteger newPos = fs->LastPos();
    SQInteger count = 0;
    Lex();
    while (token != ']') {
        Expression();
        if (token == ',') Lex();
        const SQInteger value = fs->PopTarget();
        fs->AddInstruction(OP_APPEND_ARRAY, fs->TopTarget(), value, APPEND_FROM_STACK);
        ++count;
    }
    fs->SetInstructionParam(newPos, 1, count);
    Lex();
}

// ',' separates table entries and attribute lists; ';' separates class members, which can carry an
// attribute table and static. newPos is the OP_NEW_OBJECT the caller has just emitted.
void SQCompiler::ParseTableOrClass(SQInteger separator, SQInteger terminator) {
    SQFuncState *fs = funcState;
    const SQInteger newPos = fs->LastPos();
    SQInteger count = 0;
    while (token != terminator) {
        bool hasAttributes = false;
        bool isStatic = false;
        if (separator == ';') {
            if (token == TK_ATTR_OPEN) {
                const SQInteger target = fs->PushTarget();
                fs->AddInstruction(OP_NEW_OBJECT, target, 0, 0, NEW_TABLE);
                Lex();
                ParseTableOrClass(',', TK_ATTR_CLOSE);
                hasAttributes = true;
            }
            if (token == TK_STATIC) {
                isStatic = true;
                Lex();
            }
        }
        switch (token) {
        case TK_FUNCTION:
        case TK_CONSTRUCTOR: {
            const SQInteger tok = token;
            Lex();
            SQObjectPtr name = tok == TK_FUNCTION ? Expect(TK_IDENTIFIER) : SQObjectPtr(fs->CreateString("constructor"));
            Expect('(');
            const SQInteger keyReg = fs->PushTarget();
            fs->AddInstruction(OP_LOAD_LITERAL, keyReg, fs->GetConstant(name));
            CreateFunction(name);
            const SQInteger valueReg = fs->PushTarget();
            fs->AddInstruction(OP_CLOSURE, valueReg, static_cast<SQInteger>(fs->functions.size()) - 1, 0);
            break;
        }
        case '[':
            Lex();
            CommaExpr();
            Expect(']');
            Expect('=');
            Expression();
            break;
        case TK_STRING_LITERAL:
            if (separator == ',') {
                SQObjectPtr key = Expect(TK_STRING_LITERAL);
                const SQInteger keyReg = fs->PushTarget();
                fs->AddInstruction(OP_LOAD_LITERAL, keyReg, fs->GetConstant(key));
                Expect(':');
                Expression();
                break;
            }
            // A class member cannot be named by a string.
            [[fallthrough]];
        default: {
            SQObjectPtr key = Expect(TK_IDENTIFIER);
            const SQInteger keyReg = fs->PushTarget();
            fs->AddInstruction(OP_LOAD_LITERAL, keyReg, fs->GetConstant(key));
            Expect('=');
            Expression();
            break;
        }
        }
        // The separator after an entry is optional.
        if (token == separator) Lex();
        const SQInteger value = fs->PopTarget();
        const SQInteger key = fs->PopTarget();
        // The attribute table was pushed before the key, so it is popped after it.
        if (hasAttributes) fs->PopTarget();
        const SQInteger object = fs->TopTarget();
        if (separator == ',') {
            fs->AddInstruction(OP_NEW_SLOT, SQ_NO_TARGET, object, key, value);
        } else {
            const SQInteger flags = (hasAttributes ? SLOT_HAS_ATTRIBUTES : 0) | (isStatic ? SLOT_IS_STATIC : 0);
            fs->AddInstruction(OP_NEW_SLOT_ATTRS, flags, object, key, value);
        }
        ++count;
    }
    // Only tables get the entry count patched into OP_NEW_OBJECT.
    if (separator == ',') fs->SetInstructionParam(newPos, 1, count);
    Lex();
}

// The base and attribute registers go to OP_NEW_OBJECT, with -1 meaning none.
void SQCompiler::ClassExp() {
    SQFuncState *fs = funcState;
    SQInteger base = -1;
    SQInteger attributes = -1;
    if (token == TK_EXTENDS) {
        Lex();
        Expression();
        base = fs->TopTarget();
    }
    if (token == TK_ATTR_OPEN) {
        Lex();
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_NEW_OBJECT, target, 0, 0, NEW_TABLE);
        ParseTableOrClass(',', TK_ATTR_CLOSE);
        attributes = fs->TopTarget();
    }
    Expect('{');
    if (attributes == SQ_NO_TARGET) Error("internal compiler error: too many locals"); // B 255: no attributes
    if (attributes != -1) fs->PopTarget();
    if (base != -1) fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(OP_NEW_OBJECT, target, base, attributes, NEW_CLASS);
    ParseTableOrClass(';', '}');
}

void SQCompiler::FunctionExp(bool atFunction) {
    SQFuncState *fs = funcState;
    Lex();
    Expect('(');
    CreateFunction(SQObjectPtr());
    const SQInteger target = fs->PushTarget();
    // The last operand is 1 for the '@' form and 0 for "function".
    fs->AddInstruction(OP_CLOSURE, target, static_cast<SQInteger>(fs->functions.size()) - 1, atFunction ? 1 : 0);
}

// The operand is read first when it is a free variable; the result replaces it on the target
// stack.
void SQCompiler::UnaryOp(SQOpcode op) {
    SQFuncState *fs = funcState;
    PrefixedExpr();
    ReadIfOuter();
    const SQInteger src = fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(op, target, src);
}

// noGet keeps a final slot unread, so OP_INC can update it. The result of the expression is the
// new value.
void SQCompiler::PrefixIncDec(SQInteger tok) {
    SQFuncState *fs = funcState;
    const SQInteger step = tok == TK_MINUSMINUS ? -1 : 1;
    Lex();
    const SQExpState saved = exprState;
    exprState.noGet = true;
    PrefixedExpr();
    switch (exprState.kind) {
    case EXPR_VALUE:
        Error("can't '++' or '--' an expression");
    case EXPR_BASE:
        Error("'base' cannot be modified");
    case EXPR_SLOT:
        EmitBinary(OP_INC, step);
        break;
    case EXPR_LOCAL: {
        const SQInteger local = fs->TopTarget();
        fs->AddInstruction(OP_INC_LOCAL, local, local, 0, step);
        break;
    }
    case EXPR_OUTER: {
        const SQInteger tmp = fs->PushTarget();
        fs->AddInstruction(OP_GET_OUTER, tmp, exprState.position);
        fs->AddInstruction(OP_INC_LOCAL, tmp, tmp, 0, step);
        fs->AddInstruction(OP_SET_OUTER, tmp, exprState.position, tmp);
        break;
    }
    default:
        break;
    }
    exprState = saved;
}

// Only slots can be deleted; locals and free variables are refused.
void SQCompiler::DeleteExpr() {
    Lex();
    const SQExpState saved = exprState;
    exprState.noGet = true;
    PrefixedExpr();
    switch (exprState.kind) {
    case EXPR_VALUE:
        Error("can't delete an expression");
    case EXPR_BASE:
        Error("'base' cannot be modified");
    case EXPR_SLOT:
        EmitBinary(OP_DELETE_SLOT);
        break;
    default:
        Error("cannot delete an (outer) local");
    }
    exprState = saved;
}

// A value still in a local's register is copied to a new one, so later writes do not touch the
// local.
void SQCompiler::MoveIfLocal() {
    SQFuncState *fs = funcState;
    const SQInteger top = fs->TopTarget();
    if (fs->IsLocal(static_cast<SQUnsignedInteger>(top))) {
        const SQInteger src = fs->PopTarget();
        const SQInteger target = fs->PushTarget();
        fs->AddInstruction(OP_MOVE, target, src);
    }
}

// Pops the key (b) and the object (w) and puts the result in a new register.
void SQCompiler::EmitBinary(SQOpcode op, SQInteger c) {
    SQFuncState *fs = funcState;
    const SQInteger b = fs->PopTarget();
    const SQInteger w = fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    fs->AddInstruction(op, target, w, b, c);
}

void SQCompiler::EmitSlotStore(SQOpcode op) {
    SQFuncState *fs = funcState;
    const SQInteger value = fs->PopTarget();
    const SQInteger key = fs->PopTarget();
    const SQInteger object = fs->PopTarget();
    const SQInteger target = fs->PushTarget();
    EmitStore(op, target, object, key, value, value);
}

void SQCompiler::EmitStore(SQOpcode op, SQInteger target, SQInteger w, SQInteger b, SQInteger c, SQInteger value) {
    // the store's target byte reads 255 as "no target": a value for register 255 is moved there
    funcState->AddInstruction(op, target, w, b, c);
    if (target == SQ_NO_TARGET) funcState->AddInstruction(OP_MOVE, target, value);
}

// Values within ±2147483647 are loaded as immediates; larger ones, and -2147483648, come from the
// constant table. For example, 3000000000 becomes a literal.
void SQCompiler::EmitLoadConstInt(SQInteger value, SQInteger target) {
    SQFuncState *fs = funcState;
    if (target < 0) target = fs->PushTarget();
    if (value <= 2147483647 && value >= -2147483647) {
        fs->AddInstruction(OP_LOAD_INT, target, value);
    } else {
        fs->AddInstruction(OP_LOAD_LITERAL, target, fs->GetNumericConstant(value));
    }
}

// The float's 32-bit pattern is the immediate; the assert requires SQFloat to be 32 bits wide.
void SQCompiler::EmitLoadConstFloat(SQFloat value, SQInteger target) {
    SQFuncState *fs = funcState;
    if (target < 0) target = fs->PushTarget();
    std::int32_t bits;
    static_assert(sizeof(bits) == sizeof(value), "float immediates are 32-bit patterns");
    std::memcpy(&bits, &value, sizeof(bits));
    fs->AddInstruction(OP_LOAD_FLOAT, target, bits);
}

// ---------------------------------------------------------------------------------------------
// The compile entry

bool Compile(SQVM *vm, SQLEXREADFUNC reader, SQUserPointer readerData, const SQChar *sourceName,
             SQObjectPtr &out, bool raiseError, bool lineInfo) {
    // A missing source name becomes "unknown".
    SQCompiler compiler(vm, _ss(vm), reader, readerData, sourceName ? sourceName : "unknown", raiseError, lineInfo);
    return compiler.Compile(out);
}
