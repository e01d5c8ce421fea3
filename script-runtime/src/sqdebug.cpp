// Call-stack information and the wording of errors that name values.
#include "sqpcheader.h"

#include <string>

#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqvm.h"

namespace {

// Fills fi from the closure's prototype: its name and source fall back to "unknown" when they are
// not strings, and the line is the first entry of its line info, or 0 when it has none.
void fillFunctionInfo(const SQObjectPtr& closure, SQFunctionInfo* fi)
{
    SQFunctionProto* func = _closure(closure)->_function;
    fi->funcid = func;
    fi->name = sq_type(func->_name) == OT_STRING ? _stringval(func->_name) : "unknown";
    fi->source = sq_type(func->_sourcename) == OT_STRING ? _stringval(func->_sourcename) : "unknown";
    fi->line = func->_nlineinfos > 0 ? func->_lineinfos[0]._line : 0;
}

} // namespace

SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo* fi)
{
    SQInteger cssize = v->callStackSize;
    // Level 0 is the innermost call; e.g. with 3 frames, level 0 reads callStack[2] and level 2
    // reads callStack[0]. Both an out-of-range level and a frame that does not run a closure raise
    // the same error.
    if (level >= 0 && cssize > level) {
        SQVM::CallInfo& ci = v->callStack[cssize - level - 1];
        if (sq_isclosure(ci.closure)) {
            fillFunctionInfo(ci.closure, fi);
            return SQ_OK;
        }
    }
    v->Raise_Error("the object is not a closure");
    return SQ_ERROR;
}

SQRESULT sq_getclosurefunctioninfo(HSQUIRRELVM v, SQInteger idx, SQFunctionInfo* fi)
{
    const SQObjectPtr& o = stack_get(v, idx);
    if (!sq_isclosure(o)) {
        v->Raise_Error("the object is not a closure");
        return SQ_ERROR;
    }
    fillFunctionInfo(o, fi);
    return SQ_OK;
}

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    SQInteger cssize = v->callStackSize;
    // Unlike sq_getfunctioninfo, an out-of-range level fails without raising an error.
    if (level < 0 || cssize <= level)
        return SQ_ERROR;
    SQVM::CallInfo& ci = v->callStack[cssize - level - 1];
    // These defaults are what a frame that runs neither a closure nor a native closure reports.
    si->funcname = nullptr;
    si->source = nullptr;
    si->line = 0;
    switch (sq_type(ci.closure)) {
    case OT_CLOSURE: {
        SQFunctionProto* func = _closure(ci.closure)->_function;
        if (sq_type(func->_name) == OT_STRING)
            si->funcname = _stringval(func->_name);
        if (sq_type(func->_sourcename) == OT_STRING)
            si->source = _stringval(func->_sourcename);
        // The line is looked up from the instruction pointer saved in the frame, so it tells where
        // that frame currently is.
        si->line = func->GetLine(ci.ip);
        break;
    }
    case OT_NATIVECLOSURE:
        si->source = "NATIVE";
        si->funcname = "unknown";
        if (sq_type(_nativeclosure(ci.closure)->_name) == OT_STRING)
            si->funcname = _stringval(_nativeclosure(ci.closure)->_name);
        // -1 marks a native frame, which has no source line.
        si->line = -1;
        break;
    default:
        break;
    }
    return SQ_OK;
}

// Turns a value into the string that error messages show. Strings are returned as they are,
// integers and floats are formatted, and any other type shows its type name. For example, 1e20
// prints as 1e+20.
SQString* SQVM::PrintObjVal(const SQObjectPtr& o)
{
    switch (sq_type(o)) {
    case OT_STRING:
        return _string(o);
    case OT_INTEGER: {
        SQChar buf[32];
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(_integer(o)));
        return SQString::Create(_ss(this), buf);
    }
    case OT_FLOAT: {
        SQChar buf[64];
        snprintf(buf, sizeof(buf), "%.14g", static_cast<double>(_float(o)));
        return SQString::Create(_ss(this), buf);
    }
    default:
        return SQString::Create(_ss(this), GetTypeName(o));
    }
}

void SQVM::Raise_IdxError(const SQObjectPtr& key)
{
    SQObjectPtr printed(PrintObjVal(key));
    // %.50s keeps at most 50 characters of the printed key.
    Raise_Error("the index '%.50s' does not exist", _stringval(printed));
}

void SQVM::Raise_CompareError(const SQObject& a, const SQObject& b)
{
    SQObjectPtr pa(PrintObjVal(SQObjectPtr(a)));
    SQObjectPtr pb(PrintObjVal(SQObjectPtr(b)));
    Raise_Error("comparison between '%.50s' and '%.50s'", _stringval(pa), _stringval(pb));
}

void SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type)
{
    // Bit i of the type mask is named by bitNames[i]. Some words repeat, so different types can
    // read alike.
    static const SQChar* const bitNames[16] = {"null",     "integer",  "float",    "bool",
                                               "string",   "table",    "array",    "userdata",
                                               "function", "function", "generator", "userdata",
                                               "thread",   "function", "class",    "instance"};
    std::string expected;
    // Example: a typemask with bits 1 and 2 set gives "integer|float". A mask of zero leaves the
    // expected list empty.
    for (SQInteger i = 0; i < 16; i++) {
        if (typemask & (SQInteger(1) << i)) {
            if (!expected.empty())
                expected += "|";
            expected += bitNames[i];
        }
    }
    const SQChar* actual = IdType2Name(static_cast<SQObjectType>(type));
    // When IdType2Name gives null, the actual type prints as an empty string.
    Raise_Error("parameter %d has an invalid type '%s' ; expected: '%s'", static_cast<int>(nparam),
                actual ? actual : "", expected.c_str());
}
