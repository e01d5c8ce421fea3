/*
 * Builds the bytecode of one function while it is being compiled and turns it into a finished
 * prototype. Registers are a stack of local slots: named slots are locals and unnamed ones are
 * temporaries, while targetStack records the register holding each pending expression result.
 * Names resolve first to locals, then to outer values found through the parent chain, and
 * resolving one marks the parent's local as captured. Literals are deduplicated in a table that
 * maps each value to its index. AddInstruction merges each new instruction with the previous one
 * where it can, and BuildProto copies everything into a prototype. Errors go to the callback and
 * then throw SQCompileAbort.
 */
#include "sqfuncstate.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

namespace {

// The largest value a signed 32-bit operand such as opW can hold.
constexpr SQInteger kMaxLiterals = 0x7FFFFFFF;
// End index of a local that an inner function captured.
constexpr SQUnsignedInteger kCapturedEnd = ~SQUnsignedInteger(0);

// Temporaries made by AllocStackPos keep a null name, so only declared locals and parameters count
// as named.
bool isNamed(const SQLocalVarInfo &slot) { return sq_type(slot._name) != OT_NULL; }

} // namespace

// keptObjects holds a reference to every string and table made by CreateString and CreateTable, so
// they stay alive until compilation ends.
SQFuncState::SQFuncState(SQSharedState *ss, SQFuncState *parentState, CompilerErrorFunc efunc,
                         void *etarget)
    : literals(SQTable::Create(ss, 0)),
      keptObjects(SQTable::Create(ss, 0)),
      parent(parentState),
      sharedState(ss),
      errorFunc(efunc),
      errorTarget(etarget) {}

// Children are deleted newest first, through PopChildState.
SQFuncState::~SQFuncState() {
    while (childStates.size() > 0) PopChildState();
}

// The child links back to this state as its parent, so it can resolve outer names here. It shares
// the error callback and is owned by childStates until popped.
SQFuncState *SQFuncState::PushChildState(SQSharedState *ss) {
    SQFuncState *child = sq_new<SQFuncState>(ss, this, errorFunc, errorTarget);
    childStates.push_back(child);
    return child;
}

void SQFuncState::PopChildState() {
    SQFuncState *child = childStates.back();
    childStates.pop_back();
    sq_delete(child);
}

// Never returns. Even if the callback comes back, the throw still ends compilation.
void SQFuncState::Error(const SQChar *message) {
    errorFunc(errorTarget, message);
    throw SQCompileAbort{};
}

// Adds an unnamed temporary slot and raises the stackSize high-water mark. A position above
// SQ_MAX_REGISTER is a compile error, so register 255 can still be allocated.
SQInteger SQFuncState::AllocStackPos() {
    const SQInteger pos = GetStackSize();
    if (pos > SQ_MAX_REGISTER) Error("internal compiler error: too many locals");
    localSlots.push_back(SQLocalVarInfo());
    if (GetStackSize() > stackSize) stackSize = GetStackSize();
    return pos;
}

// With the default -1 a fresh temporary is allocated. Otherwise the given register, such as a
// local's, is reused without allocating a slot.
SQInteger SQFuncState::PushTarget(SQInteger n) {
    if (n != -1) {
        targetStack.push_back(n);
        return n;
    }
    n = AllocStackPos();
    targetStack.push_back(n);
    return n;
}

// Frees the top slot only when the popped register is an unnamed temporary. A target that is a
// named local keeps its slot.
SQInteger SQFuncState::PopTarget() {
    const SQInteger npos = targetStack.back();
    if (npos < GetStackSize() && !isNamed(localSlots[static_cast<SQUnsignedInteger>(npos)])) {
        localSlots.pop_back();
    }
    targetStack.pop_back();
    return npos;
}

SQInteger SQFuncState::TopTarget() { return targetStack.back(); }

// n counts down from the top: 0 is TopTarget, 1 is the target beneath it.
SQInteger SQFuncState::GetUpTarget(SQInteger n) {
    return targetStack[targetStack.size() - 1 - static_cast<SQUnsignedInteger>(n)];
}

// The result is unused. If folding is still enabled and the last instruction writes into the
// discarded register, that instruction is given SQ_NO_TARGET instead.
void SQFuncState::DiscardTarget() {
    const SQInteger discarded = PopTarget();
    if (instructions.size() == 0 || !foldingEnabled) return;
    SQInstruction &p = instructions.back();
    switch (p.op) {
    case OP_CALL:
    case OP_NEW_SLOT:
    case OP_SET:
    case OP_SET_OUTER:
        if (p.opA == discarded) p.opA = SQ_NO_TARGET;
        break;
    default:
        break;
    }
}

// Drops slots down to n. For example, with five slots and n = 3, slots 4 and 3 are popped. Named
// ones are recorded in localVarInfos, ending at the last instruction emitted, and captured ones
// also decrement outerCount.
void SQFuncState::SetStackSize(SQInteger n) {
    while (GetStackSize() > n) {
        SQLocalVarInfo slot = localSlots.back();
        if (isNamed(slot)) {
            if (slot._end_op == kCapturedEnd) --outerCount;
            slot._end_op = static_cast<SQUnsignedInteger>(LastPos());
            localVarInfos.push_back(slot);
        }
        localSlots.pop_back();
    }
}

// Counts captured locals in registers n and above, the ones a jump back to slot count n leaves
// behind.
SQInteger SQFuncState::CountOuters(SQInteger n) {
    SQInteger count = 0;
    for (SQInteger i = GetStackSize() - 1; i >= n; --i) {
        if (localSlots[static_cast<SQUnsignedInteger>(i)]._end_op == kCapturedEnd) ++count;
    }
    return count;
}

// Used by the folder: a load into a named local must stay, because the local still needs the
// value.
bool SQFuncState::IsLocal(SQUnsignedInteger r) {
    return r < localSlots.size() && isNamed(localSlots[r]);
}

// _start_op is the index of the next instruction. For example, with 10 instructions emitted the
// local is live from instruction 10.
SQInteger SQFuncState::PushLocalVariable(const SQObject &localName) {
    const SQInteger pos = GetStackSize();
    if (pos > SQ_MAX_REGISTER) Error("internal compiler error: too many locals");
    SQLocalVarInfo slot;
    slot._name = localName;
    slot._start_op = static_cast<SQUnsignedInteger>(LastPos() + 1);
    slot._pos = static_cast<SQUnsignedInteger>(pos);
    localSlots.push_back(slot);
    if (GetStackSize() > stackSize) stackSize = GetStackSize();
    return pos;
}

// Parameters take registers in declaration order, since each is pushed as a local.
void SQFuncState::AddParameter(const SQObject &paramName) {
    PushLocalVariable(paramName);
    parameters.push_back(SQObjectPtr(paramName));
}

// Searches from the top so that the most recently declared local of that name wins. String objects
// are compared by pointer, and null-named temporaries are skipped.
SQInteger SQFuncState::GetLocalVariable(const SQObject &localName) {
    for (SQInteger i = GetStackSize() - 1; i >= 0; --i) {
        const SQObjectPtr &n = localSlots[static_cast<SQUnsignedInteger>(i)]._name;
        if (sq_type(n) == OT_STRING && _string(n) == _string(localName)) return i;
    }
    return -1;
}

void SQFuncState::MarkLocalAsOuter(SQInteger r) {
    localSlots[static_cast<SQUnsignedInteger>(r)]._end_op = kCapturedEnd;
    ++outerCount;
}

// Each function keeps its own outer list. For C inside B inside A, with the name a local of A: C
// asks B, B finds it in A's registers and adds an otLOCAL entry at index k, and C then adds an
// otOUTER entry with source k. The result is -1 when no enclosing function has the name.
SQInteger SQFuncState::GetOuterVariable(const SQObject &outerName) {
    const SQInteger count = static_cast<SQInteger>(outerValues.size());
    for (SQInteger i = 0; i < count; ++i) {
        if (_string(outerValues[static_cast<SQUnsignedInteger>(i)]._name) == _string(outerName)) return i;
    }
    if (!parent) return -1;
    SQInteger pos = parent->GetLocalVariable(outerName);
    if (pos != -1) {
        parent->MarkLocalAsOuter(pos);
        outerValues.push_back(SQOuterVar(SQObjectPtr(outerName), SQObjectPtr(pos), otLOCAL));
        return static_cast<SQInteger>(outerValues.size()) - 1;
    }
    pos = parent->GetOuterVariable(outerName);
    if (pos != -1) {
        outerValues.push_back(SQOuterVar(SQObjectPtr(outerName), SQObjectPtr(pos), otOUTER));
        return static_cast<SQInteger>(outerValues.size()) - 1;
    }
    return -1;
}

bool SQFuncState::IsConstant(const SQObject &constName, SQObject &value) {
    SQObjectPtr val;
    if (_table(sharedState->_consts)->Get(SQObjectPtr(constName), val)) {
        value = val;
        return true;
    }
    return false;
}

// Equal values share one index. For example, "a" gets 0, 1.5 gets 1, and "a" again returns 0. On
// overflow the index is nulled before the error.
SQInteger SQFuncState::GetConstant(const SQObject &value) {
    SQObjectPtr key(value);
    SQObjectPtr index;
    if (!_table(literals)->Get(key, index)) {
        index = literalCount;
        _table(literals)->NewSlot(key, index);
        ++literalCount;
        if (literalCount > kMaxLiterals) {
            index.Null();
            Error("internal compiler error: too many literals");
        }
    }
    return _integer(index);
}

SQInteger SQFuncState::GetNumericConstant(SQInteger value) { return GetConstant(SQObjectPtr(value)); }

SQInteger SQFuncState::GetNumericConstant(SQFloat value) { return GetConstant(SQObjectPtr(value)); }

SQObject SQFuncState::CreateString(const SQChar *text, SQInteger length) {
    SQObjectPtr s(SQString::Create(sharedState, text, length));
    _table(keptObjects)->NewSlot(s, SQObjectPtr(SQInteger(1)));
    return s;
}

SQObject SQFuncState::CreateTable() {
    SQObjectPtr t(SQTable::Create(sharedState, 0));
    _table(keptObjects)->NewSlot(t, SQObjectPtr(SQInteger(1)));
    return t;
}

// A, B and C are truncated to a byte and W to 32 bits.
void SQFuncState::SetInstructionParams(SQInteger pos, SQInteger a, SQInteger w, SQInteger b, SQInteger c) {
    SQInstruction &i = GetInstruction(pos);
    i.opA = static_cast<std::uint8_t>(a);
    i.opW = static_cast<std::int32_t>(w);
    i.opB = static_cast<std::uint8_t>(b);
    i.opC = static_cast<std::uint8_t>(c);
}

// which selects A for 0, W for 1 or 4, B for 2 and C for 3. Any other value is ignored.
void SQFuncState::SetInstructionParam(SQInteger pos, SQInteger which, SQInteger value) {
    SQInstruction &i = GetInstruction(pos);
    switch (which) {
    case 0: i.opA = static_cast<std::uint8_t>(value); break;
    case 1:
    case 4: i.opW = static_cast<std::int32_t>(value); break;
    case 2: i.opB = static_cast<std::uint8_t>(value); break;
    case 3: i.opC = static_cast<std::uint8_t>(value); break;
    default: break;
    }
}

void SQFuncState::PopInstructions(SQInteger count) {
    for (SQInteger n = 0; n < count; ++n) instructions.pop_back();
}

void SQFuncState::AddInstruction(SQInstruction i) {
    const SQInteger size = static_cast<SQInteger>(instructions.size());
    // Only the previous instruction is considered, and only while foldingEnabled holds. The MOVE
    // retarget below and StopFolding clear it for exactly one call.
    if (size > 0 && foldingEnabled) {
        SQInstruction &p = instructions.back();
        switch (i.op) {
        case OP_LINE:
            if (p.op == OP_LINE) {
                // The replaced marker takes its line record with it. That record may name the
                // instruction after the marker (it was written with the count taken before an
                // earlier replacement), so it is not matched by position.
                instructions.pop_back();
                if (lineInfos.size() > 0) lineInfos.pop_back();
            }
            break;
        case OP_LOAD_LITERAL:
            // For example, literal 3 into r5 followed by literal 7 into r6 becomes LOAD_LITERAL2
            // with A=5, W=3, B=6, C=7. The second index must fit in a byte.
            if (p.op == OP_LOAD_LITERAL && i.opW <= 255) {
                p.op = OP_LOAD_LITERAL2;
                p.opB = i.opA;
                p.opC = static_cast<std::uint8_t>(i.opW);
                return;
            }
            break;
        case OP_PREP_CALL:
            // The literal loaded into the temporary the call reads through opW is absorbed. The
            // literal index stays in the load's opW, and A, B and C come from the call.
            if (p.op == OP_LOAD_LITERAL && p.opA == i.opW && !IsLocal(p.opA)) {
                p.op = OP_PREP_CALL_LITERAL;
                p.opA = i.opA;
                p.opB = i.opB;
                p.opC = i.opC;
                return;
            }
            break;
        case OP_GET:
            // The literal index stays in opW, the get's destination goes to A, and the get's W is
            // truncated into B.
            if (p.op == OP_LOAD_LITERAL && p.opA == i.opB && !IsLocal(p.opA)) {
                p.op = OP_GET_LITERAL;
                p.opA = i.opA;
                p.opB = static_cast<std::uint8_t>(i.opW);
                return;
            }
            break;
        case OP_EQ:
        case OP_NE:
            // The literal index stays in opW, while A and B come from the comparison.
            if (p.op == OP_LOAD_LITERAL && p.opA == i.opW && !IsLocal(p.opA)) {
                p.op = i.op;
                p.opA = i.opA;
                p.opB = i.opB;
                p.opC = 255;
                return;
            }
            break;
        case OP_APPEND_ARRAY: {
            std::uint8_t kind = 0;
            switch (p.op) {
            case OP_LOAD_LITERAL: kind = APPEND_LITERAL; break;
            case OP_LOAD_INT: kind = APPEND_INT; break;
            case OP_LOAD_FLOAT: kind = APPEND_FLOAT; break;
            case OP_LOAD_BOOL: kind = APPEND_BOOL; break;
            default: break;
            }
            // The loaded value stays in opW and B records which kind of load it came from. Folding
            // happens only when the append reads the temporary that was just loaded.
            if (kind != 0 && p.opA == i.opW && !IsLocal(p.opA)) {
                p.op = OP_APPEND_ARRAY;
                p.opA = i.opA;
                p.opB = kind;
                p.opC = 255;
                return;
            }
            break;
        }
        case OP_MOVE:
            switch (p.op) {
            case OP_LOAD_LITERAL:
            case OP_LOAD_INT:
            case OP_LOAD_FLOAT:
            case OP_LOAD_BOOL:
            case OP_GET:
            case OP_ADD:
            case OP_SUB:
            case OP_MUL:
            case OP_DIV:
            case OP_MOD:
            case OP_BITWISE:
                // Retargets the previous result straight into the move's destination, so ADD into
                // r5 followed by MOVE r2 from r5 becomes ADD into r2. Folding is then disabled so
                // the next instruction cannot merge into the retargeted one.
                if (p.opA == i.opW) {
                    p.opA = i.opA;
                    foldingEnabled = false;
                    return;
                }
                break;
            default:
                break;
            }
            // Two consecutive moves become one MOVE2, with the second destination in B and its
            // source truncated into C.
            if (p.op == OP_MOVE) {
                p.op = OP_MOVE2;
                p.opB = i.opA;
                p.opC = static_cast<std::uint8_t>(i.opW);
                return;
            }
            break;
        case OP_LOAD_NULLS:
            // The previous instruction nulls opW registers starting at opA. For example, A=3, W=2
            // covers r3 and r4, and a new null at r5 raises W to 3.
            if (p.op == OP_LOAD_NULLS && p.opA + p.opW == i.opA) {
                p.opW += 1;
                return;
            }
            break;
        case OP_JUMP_IF_FALSE:
            // The comparison's kind moves from W into A, so it must be below 255 to fit in a byte.
            // The jump offset goes into W, and the comparison's B and C are kept.
            if (p.op == OP_CMP && p.opW < 255 && i.opA == p.opA) {
                p.op = OP_JUMP_CMP;
                p.opA = static_cast<std::uint8_t>(p.opW);
                p.opW = i.opW;
                return;
            }
            break;
        case OP_RETURN:
            // The call is marked as a tail call but the return is still appended. This applies
            // only in nested functions, when a value is returned, and when the call lies after
            // returnExprStart.
            if (parent && i.opA != SQ_NO_TARGET && p.op == OP_CALL && returnExprStart < size - 1) {
                p.op = OP_TAIL_CALL;
            } else if (p.op == OP_CLOSE_OUTERS) {
                p = i;
                foldingEnabled = true;
                return;
            }
            break;
        case OP_SET:
        case OP_NEW_SLOT:
            if (i.opA == i.opC) i.opA = SQ_NO_TARGET;
            break;
        case OP_SET_OUTER:
            if (i.opA == i.opB) i.opA = SQ_NO_TARGET;
            break;
        default:
            break;
        }
    }
    // Every appended instruction turns folding back on, so StopFolding affects only the next call.
    foldingEnabled = true;
    instructions.push_back(i);
}

// _op is taken before the marker is added, so it names the marker's own index. With force on an
// unchanged line, a marker is emitted but no new record is added.
void SQFuncState::AddLineInfos(SQInteger line, bool lineOp, bool force) {
    if (lastLine == line && !force) return;
    SQLineInfo li;
    li._line = line;
    li._op = static_cast<SQInteger>(instructions.size());
    if (lineOp) AddInstruction(OP_LINE, 0, line);
    if (lastLine != line) lineInfos.push_back(li);
    lastLine = line;
}

SQFunctionProto *SQFuncState::BuildProto() {
    SQFunctionProto *f = SQFunctionProto::Create(
        sharedState, static_cast<SQInteger>(instructions.size()), literalCount,
        static_cast<SQInteger>(parameters.size()), static_cast<SQInteger>(functions.size()),
        static_cast<SQInteger>(outerValues.size()), static_cast<SQInteger>(lineInfos.size()),
        static_cast<SQInteger>(localVarInfos.size()), static_cast<SQInteger>(defaultParams.size()));

    f->_stacksize = stackSize;
    f->_sourcename = sourceName;
    f->_bgenerator = isGenerator;
    f->_name = name;

    SQObjectPtr position, key, value;
    SQInteger next;
    // Each value in the literals table is the key's index, so the array is filled correctly
    // whatever order the table iterates in.
    while ((next = _table(literals)->Next(false, position, key, value)) != -1) {
        f->_literals[_integer(value)] = key;
        position = next;
    }
    for (SQUnsignedInteger n = 0; n < functions.size(); ++n) f->_functions[n] = functions[n];
    for (SQUnsignedInteger n = 0; n < parameters.size(); ++n) f->_parameters[n] = parameters[n];
    for (SQUnsignedInteger n = 0; n < outerValues.size(); ++n) f->_outervalues[n] = outerValues[n];
    for (SQUnsignedInteger n = 0; n < localVarInfos.size(); ++n) f->_localvarinfos[n] = localVarInfos[n];
    for (SQUnsignedInteger n = 0; n < lineInfos.size(); ++n) f->_lineinfos[n] = lineInfos[n];
    for (SQUnsignedInteger n = 0; n < defaultParams.size(); ++n) f->_defaultparams[n] = defaultParams[n];
    // The check avoids taking &instructions[0] of an empty vector.
    if (instructions.size() > 0) {
        std::memcpy(f->_instructions, &instructions[0], instructions.size() * sizeof(SQInstruction));
    }
    f->_varparams = varParams;
    return f;
}

// Prints to standard output. Values other than strings, numbers and booleans appear as their type
// name and address.
void SQFuncState::DumpLiteral(const SQObjectPtr &value) {
    switch (sq_type(value)) {
    case OT_STRING: std::printf("\"%s\"", _stringval(value)); break;
    case OT_FLOAT: std::printf("{%f}", static_cast<double>(_float(value))); break;
    case OT_INTEGER: std::printf("{%" PRId64 "}", static_cast<std::int64_t>(_integer(value))); break;
    case OT_BOOL: std::printf("%s", _integer(value) ? "true" : "false"); break;
    default:
        std::printf("(%s %p)", GetTypeName(value), static_cast<void *>(_refcounted(value)));
        break;
    }
}
