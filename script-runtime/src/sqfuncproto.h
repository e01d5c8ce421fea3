// Compiled script functions and the compiled closure stream.
#ifndef SQFUNCTION_H
#define SQFUNCTION_H

#include "sqopcodes.h"
#include "sqobject.h"

struct SQStream;

enum SQOuterType {
    otLOCAL = 0, // a local of the enclosing function's frame (source: its register)
    otOUTER = 1  // an outer value of the enclosing closure (source: its index)
};

struct SQOuterVar {
    SQOuterVar() = default;
    SQOuterVar(const SQObjectPtr& name, const SQObjectPtr& src, SQOuterType t)
        : _type(t), _name(name), _src(src)
    {
    }
    SQOuterType _type = otLOCAL;
    SQObjectPtr _name;
    SQObjectPtr _src; // an integer
};

struct SQLocalVarInfo {
    SQObjectPtr _name;
    SQUnsignedInteger _start_op = 0;
    SQUnsignedInteger _end_op = 0;
    SQUnsignedInteger _pos = 0; // register
};

struct SQLineInfo {
    SQInteger _line;
    SQInteger _op; // index of the first instruction of that line
};

typedef sqvector<SQOuterVar> SQOuterVarVec;
typedef sqvector<SQLocalVarInfo> SQLocalVarInfoVec;
typedef sqvector<SQLineInfo> SQLineInfoVec;

struct SQFunctionProto : public SQCollectable {
private:
    explicit SQFunctionProto(SQSharedState* ss);
    ~SQFunctionProto() override;

public:
    // One allocation for the prototype and all its parts. Literals, names and nested functions are
    // null; line records, default registers and instructions are left for the caller to fill.
    static SQFunctionProto* Create(SQSharedState* ss, SQInteger ninstructions, SQInteger nliterals,
                                   SQInteger nparameters, SQInteger nfunctions, SQInteger noutervalues,
                                   SQInteger nlineinfos, SQInteger nlocalvarinfos, SQInteger ndefaultparams);
    void Destroy() override;

    // The name of the n-th local live at instruction nop after pushing its value on v's stack;
    // null (nothing pushed) when there is none.
    const SQChar* GetLocal(SQVM* v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq, SQUnsignedInteger nop);
    // The source line of an instruction of this prototype.
    SQInteger GetLine(const SQInstruction* curr);

    bool Save(SQVM* v, SQUserPointer up, SQWRITEFUNC write);
    static bool Load(SQVM* v, SQUserPointer up, SQREADFUNC read, SQObjectPtr& ret);
    bool Save(SQStream& s);
    static bool Load(SQStream& s, SQObjectPtr& ret);
    // Checks that the code stays inside the prototype: registers below the stack size, literal,
    // function and outer indexes in range, jump targets inside the code; nested ones recursively.
    // parent is the enclosing prototype (null at top level).
    bool Verify(const SQFunctionProto* parent) const;
    // depth receives the number of exception traps held at each instruction (-1: unreachable).
    bool VerifyFlow(sqvector<SQInteger>& depth) const;
    bool VerifyAppends(const sqvector<SQInteger>& depth) const;

    void Mark(SQCollectable** chain) override;
    void Finalize() override;
    SQObjectType GetType() override { return OT_FUNCPROTO; }

    SQObjectPtr _sourcename;
    SQObjectPtr _name;
    SQInteger _stacksize = 0;
    bool _bgenerator = false;
    SQInteger _varparams = 0;

    SQInteger _nlocalvarinfos = 0;
    SQLocalVarInfo* _localvarinfos = nullptr;

    SQInteger _nlineinfos = 0;
    SQLineInfo* _lineinfos = nullptr;

    SQInteger _nliterals = 0;
    SQObjectPtr* _literals = nullptr;

    SQInteger _nparameters = 0;
    SQObjectPtr* _parameters = nullptr;

    SQInteger _nfunctions = 0;
    SQObjectPtr* _functions = nullptr;

    SQInteger _noutervalues = 0;
    SQOuterVar* _outervalues = nullptr;

    SQInteger _ndefaultparams = 0;
    SQInteger* _defaultparams = nullptr;

    SQInteger _ninstructions = 0;
    SQInstruction* _instructions = nullptr; // right after the object

    // The interpreter's handler address for each instruction (direct threading), made when the
    // function first runs; null before. Freed with the prototype.
    const void** _handlers = nullptr;
    // The argument count of a call that the interpreter may set up inline (no variable arguments,
    // not a generator); -1 until the handlers are made, and for every other function.
    SQInteger _quickcallargs = -1;

    SQUnsignedInteger _allocsize = 0; // the whole block
};

// One reading or writing pass over a compiled closure stream. The first failure is kept as a
// message (the VM-facing Save and Load turn it into the VM's last error).
struct SQStream {
    SQSharedState* ss = nullptr;
    SQUserPointer up = nullptr;
    SQREADFUNC read = nullptr;
    SQWRITEFUNC write = nullptr;
    SQChar error[128] = {};

    bool Fail(const SQChar* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool SafeWrite(const void* src, SQInteger size);
    bool SafeRead(void* dest, SQInteger size);
    bool WriteTag(SQUnsignedInteger32 tag);
    bool CheckTag(SQUnsignedInteger32 tag);
    bool WriteObject(const SQObject& o);
    bool ReadObject(SQObjectPtr& o);

    // The prototype of a closure with the head and tail words around it.
    bool SaveClosure(SQFunctionProto* f);
    // Reads and verifies a whole stream; out receives the top-level prototype.
    bool LoadClosure(SQObjectPtr& out);
};

#define SQ_STREAM_CORRUPTED "invalid or corrupted closure stream"

#endif // SQFUNCTION_H
