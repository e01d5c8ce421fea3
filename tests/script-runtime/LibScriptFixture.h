// A runtime (opened by the script test host) with the standard libraries registered, which
// evaluates script snippets and renders their results as short texts ("i:5", "f:1.5", "s:abc",
// "[i:1,i:2]", "{a=i:1}") for table-driven tests.
#pragma once

#include "ScriptTestHost.h"

#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace libtest {

inline std::string& printed()
{
    static std::string s;
    return s;
}

inline std::string& errorPrinted()
{
    static std::string s;
    return s;
}

inline void appendf(std::string& out, const SQChar* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return;
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    buf.resize(static_cast<size_t>(n));
    out += buf;
}

inline void printFunc(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendf(printed(), fmt, args);
    va_end(args);
}

inline void errorFunc(HSQUIRRELVM, const SQChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendf(errorPrinted(), fmt, args);
    va_end(args);
}

// Renders the value at idx; nested containers are rendered recursively (tables with sorted keys).
inline std::string repr(HSQUIRRELVM v, SQInteger idx, int depth = 0)
{
    if (idx < 0) idx = sq_gettop(v) + idx + 1;
    char buf[64];
    switch (sq_gettype(v, idx)) {
    case OT_NULL: return "null";
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, idx, &i);
        return "i:" + std::to_string(i);
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(f));
        return buf;
    }
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        return b ? "b:true" : "b:false";
    }
    case OT_STRING: {
        const SQChar* s = nullptr;
        SQInteger len = 0;
        sq_getstringandsize(v, idx, &s, &len);
        return "s:" + std::string(s, static_cast<size_t>(len));
    }
    case OT_ARRAY: {
        if (depth > 4) return "[...]";
        std::string out = "[";
        sq_pushnull(v);
        bool first = true;
        while (SQ_SUCCEEDED(sq_next(v, idx))) {
            if (!first) out += ",";
            first = false;
            out += repr(v, -1, depth + 1);
            sq_pop(v, 2);
        }
        sq_pop(v, 1);
        return out + "]";
    }
    case OT_TABLE: {
        if (depth > 4) return "{...}";
        std::vector<std::string> items;
        sq_pushnull(v);
        while (SQ_SUCCEEDED(sq_next(v, idx))) {
            std::string key;
            const SQChar* k = nullptr;
            if (SQ_SUCCEEDED(sq_getstring(v, -2, &k))) key = k;
            else key = repr(v, -2, depth + 1);
            items.push_back(key + "=" + repr(v, -1, depth + 1));
            sq_pop(v, 2);
        }
        sq_pop(v, 1);
        std::sort(items.begin(), items.end());
        std::string out = "{";
        for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
        return out + "}";
    }
    case OT_CLOSURE: return "closure";
    case OT_NATIVECLOSURE: return "native";
    case OT_GENERATOR: return "generator";
    case OT_THREAD: return "thread";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_USERDATA: return "userdata";
    case OT_WEAKREF: return "weakref";
    default: return "?";
    }
}

class LibScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        printed().clear();
        errorPrinted().clear();
        host = std::make_unique<bktest::ScriptTestHost>(1024);
        v = host->vm();
        // print and error are told apart here, byte for byte
        sq_setprintfunc(v, printFunc, errorFunc);
        sq_pushroottable(v);
        sqstd_register_mathlib(v);
        sqstd_register_stringlib(v);
        sqstd_register_bloblib(v);
        sqstd_register_iolib(v);
        sq_pop(v, 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(sq_gettop(v), 0) << "a test left values on the stack";
        host.reset();
    }

    // Compiles and runs the source with the root table as this; true on success with the result on
    // top of the stack (popped by the caller), false with the error text in lastError.
    bool run(const std::string& src)
    {
        if (SQ_FAILED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "test", SQFalse))) {
            lastError = popError();
            return false;
        }
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) {
            sq_pop(v, 1);
            lastError = popError();
            return false;
        }
        sq_remove(v, -2);
        return true;
    }

    std::string popError()
    {
        sq_getlasterror(v);
        std::string e = sq_gettype(v, -1) == OT_STRING ? repr(v, -1).substr(2) : repr(v, -1);
        sq_pop(v, 1);
        return e;
    }

    // The rendered result of the statements; "error: <text>" when they fail.
    std::string exec(const std::string& src)
    {
        if (!run(src)) return "error: " + lastError;
        std::string r = repr(v, -1);
        sq_pop(v, 1);
        return r;
    }

    // The rendered value of one expression.
    std::string eval(const std::string& expr) { return exec("return (" + expr + ");"); }

    struct Case {
        std::string code;
        std::string expected;
    };
    // Evaluates each expression and compares the rendered result.
    void expectEvals(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) EXPECT_EQ(eval(c.code), c.expected) << c.code;
    }

    std::unique_ptr<bktest::ScriptTestHost> host;
    HSQUIRRELVM v = nullptr;
    std::string lastError;
};

} // namespace libtest
