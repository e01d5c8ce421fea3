/*
 * Runs Squirrel snippets on the engine's VM and renders each result as stable text for comparison.
 * evaluate compiles and calls a snippet, valueText and containerText print values recursively, and
 * run checks each case's text and, optionally, the log text it added. A ScriptStackGuard is held
 * around every step that pushes onto the VM stack.
 */
#include "NativeCases.h"

#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace brelk::testing {

namespace {

// Nesting at this depth prints "...", which also ends recursion on a table that holds itself.
constexpr int MaxDepth = 8;

std::string quoted(const char* text, SQInteger size)
{
    std::string result = "\"";
    for (SQInteger i = 0; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte)
        {
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\0': result += "\\0"; break;
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        default:
            // Other control bytes and every byte from 127 up print as \xNN with uppercase hex
            // digits, so non-ASCII text shows byte by byte.
            if (byte < 32 || byte >= 127)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                result += escape;
            }
            else
                result += static_cast<char>(byte);
        }
    }
    return result + "\"";
}

std::string realText(SQFloat value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // to_chars gives the shortest round-trip form, so 3.0 prints "3" and gets ".0" appended to
    // read as a float; "2.5", "1e+20", "inf" and "nan" already hold one of the marks and stay as
    // they are.
    if (text.find_first_of(".eEn") == std::string::npos) // not 1e+20, inf or nan
        text += ".0";
    return text;
}

std::string valueText(HSQUIRRELVM v, SQInteger index, int depth);

std::string containerText(HSQUIRRELVM v, SQInteger index, int depth, bool isArray)
{
    if (depth >= MaxDepth)
        return "...";
    bk::ScriptStackGuard guard(v);
    // A negative index is made absolute before sq_pushnull and sq_next push onto the stack: with
    // top 5, -1 becomes 5.
    const SQInteger container = index < 0 ? sq_gettop(v) + index + 1 : index;
    std::vector<std::pair<std::string, std::string>> entries;
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, container)))
    {
        std::string key;
        if (sq_gettype(v, -2) == OT_STRING)
        {
            const SQChar* name = nullptr;
            sq_getstring(v, -2, &name);
            key = name;
        }
        else
            key = valueText(v, -2, depth + 1);
        entries.emplace_back(std::move(key), valueText(v, -1, depth + 1));
        sq_pop(v, 2);
    }
    std::string text = isArray ? "[" : "{";
    // Table entries are sorted by key text so the output does not depend on iteration order;
    // arrays keep the order sq_next yields.
    if (!isArray)
        std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += isArray ? entries[i].second : entries[i].first + "=" + entries[i].second;
    }
    return text + (isArray ? "]" : "}");
}

std::string valueText(HSQUIRRELVM v, SQInteger index, int depth)
{
    switch (sq_gettype(v, index))
    {
    case OT_NULL:
        return "null";
    case OT_BOOL:
    {
        SQBool value = SQFalse;
        sq_getbool(v, index, &value);
        return value ? "true" : "false";
    }
    case OT_INTEGER:
    {
        SQInteger value = 0;
        sq_getinteger(v, index, &value);
        return std::to_string(value);
    }
    case OT_FLOAT:
    {
        SQFloat value = 0;
        sq_getfloat(v, index, &value);
        return realText(value);
    }
    case OT_STRING:
    {
        const SQChar* text = nullptr;
        SQInteger size = 0;
        // The length comes with the text, so embedded NUL bytes are escaped rather than ending the
        // string.
        sq_getstringandsize(v, index, &text, &size);
        return quoted(text, size);
    }
    case OT_ARRAY:
        return containerText(v, index, depth, true);
    case OT_TABLE:
        return containerText(v, index, depth, false);
    case OT_CLOSURE:
        return "function";
    case OT_NATIVECLOSURE:
        return "native function";
    case OT_CLASS:
        return "class";
    case OT_INSTANCE:
        return "instance";
    case OT_GENERATOR:
        return "generator";
    case OT_THREAD:
        return "thread";
    case OT_USERDATA:
        return "userdata";
    case OT_USERPOINTER:
        return "userpointer";
    case OT_WEAKREF:
        return "weakref";
    default:
        return "other";
    }
}

} // namespace

NativeCases::NativeCases(LogText logText) : m_logText(std::move(logText)) {}

void NativeCases::run(const std::vector<NativeCase>& cases) const
{
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.code);
        // The log size is read only when the row checks the log, so the gained part is what this
        // snippet's evaluation appended.
        const std::size_t logBefore = m_logText && !row.log.empty() ? m_logText().size() : 0;
        EXPECT_EQ(evaluate(row.code), row.expected) << "snippet: " << row.code;
        if (!row.log.empty())
        {
            // ASSERT_TRUE returns from run when it fails, so the remaining rows are skipped.
            ASSERT_TRUE(m_logText) << "a row names a log line but the cases have no log";
            const std::string log = m_logText();
            const std::string gained = log.size() > logBefore ? log.substr(logBefore) : std::string();
            EXPECT_NE(gained.find(row.log), std::string::npos)
                << "snippet: " << row.code << "\nlog line expected: " << row.log << "\nlog gained:\n" << gained;
        }
    }
}

std::string NativeCases::evaluate(const std::string& code)
{
    const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    // an expression when it compiles as one (quietly), else statements
    const std::string expression = "return (" + code + ");";
    if (SQ_FAILED(sq_compilebuffer(v, expression.c_str(), static_cast<SQInteger>(expression.size()), "NativeCase",
                                   SQFalse)) &&
        SQ_FAILED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "NativeCase", SQTrue)))
        return "compile error";
    sq_pushroottable(v);
    // The root table is the call's this. On failure the error object is rendered, unquoted when it
    // is a string, and then reset so it does not carry into the next snippet.
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue)))
    {
        sq_getlasterror(v);
        std::string text;
        if (sq_gettype(v, -1) == OT_STRING)
        {
            const SQChar* message = nullptr;
            sq_getstring(v, -1, &message);
            text = message;
        }
        else
            text = valueText(v, -1, 0);
        sq_reseterror(v);
        return "error: " + text;
    }
    return valueText(v, -1, 0);
}

std::string NativeCases::toText(HSQUIRRELVM v, SQInteger index)
{
    return valueText(v, index, 0);
}

} // namespace brelk::testing
