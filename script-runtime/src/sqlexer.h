// Lexer of the script language: turns the characters of one source into tokens, one per Lex().
#pragma once

#include "sqpcheader.h"
#include "sqobject.h"

// Tokens of more than one character; single characters are their own codes (1-255), 0 is the end.
enum SQTokenType : SQInteger {
    TK_IDENTIFIER = 258,
    TK_STRING_LITERAL = 259,
    TK_INTEGER = 260,
    TK_FLOAT = 261,
    TK_BASE = 262,
    TK_DELETE = 263,
    TK_EQ = 264,
    TK_NE = 265,
    TK_LE = 266,
    TK_GE = 267,
    TK_SWITCH = 268,
    TK_AND = 270,
    TK_OR = 271,
    TK_IF = 272,
    TK_ELSE = 273,
    TK_WHILE = 274,
    TK_BREAK = 275,
    TK_FOR = 276,
    TK_DO = 277,
    TK_NULL = 278,
    TK_FOREACH = 279,
    TK_IN = 280,
    TK_NEWSLOT = 281,
    TK_LOCAL = 283,
    TK_CLONE = 284,
    TK_FUNCTION = 285,
    TK_RETURN = 286,
    TK_TYPEOF = 287,
    TK_PLUSEQ = 289,
    TK_MINUSEQ = 290,
    TK_CONTINUE = 291,
    TK_YIELD = 292,
    TK_TRY = 293,
    TK_CATCH = 294,
    TK_THROW = 295,
    TK_SHIFTL = 296,
    TK_SHIFTR = 297,
    TK_RESUME = 298,
    TK_DOUBLE_COLON = 299,
    TK_CASE = 300,
    TK_DEFAULT = 301,
    TK_THIS = 302,
    TK_PLUSPLUS = 303,
    TK_MINUSMINUS = 304,
    TK_3WAYSCMP = 305,
    TK_USHIFTR = 306,
    TK_CLASS = 307,
    TK_EXTENDS = 308,
    TK_CONSTRUCTOR = 310,
    TK_INSTANCEOF = 311,
    TK_VARPARAMS = 312,
    TK___LINE__ = 313,
    TK___FILE__ = 314,
    TK_TRUE = 315,
    TK_FALSE = 316,
    TK_MULEQ = 317,
    TK_DIVEQ = 318,
    TK_MODEQ = 319,
    TK_ATTR_OPEN = 320,
    TK_ATTR_CLOSE = 321,
    TK_STATIC = 322,
    TK_ENUM = 323,
    TK_CONST = 324,
    TK_RAWCALL = 325,
};

// Receives the message of a lexical or compile error. It must not return: the compiler's
// error function unwinds to the compile entry with SQCompileAbort.
using CompilerErrorFunc = void (*)(void *target, const SQChar *message);

// Thrown to abandon a compilation; the compile entry catches it.
struct SQCompileAbort {};

struct SQLexer {
    SQLexer();
    ~SQLexer();
    SQLexer(const SQLexer &) = delete;
    SQLexer &operator=(const SQLexer &) = delete;

    void Init(SQSharedState *ss, SQLEXREADFUNC reader, SQUserPointer readerData,
              CompilerErrorFunc efunc, void *etarget);
    [[noreturn]] void Error(const SQChar *message);
    SQInteger Lex();
    const SQChar *Tok2Str(SQInteger token);

    // Length in bytes of the text behind stringValue (NUL bytes from escapes included).
    SQInteger StringLength() const { return static_cast<SQInteger>(tokenText.size()) - 1; }

    SQInteger currentToken = 0;
    SQTable *keywords = nullptr;
    SQBool reachedEnd = SQFalse;
    SQInteger previousToken = -1;
    SQInteger currentLine = 1;
    SQInteger lastTokenLine = 1;
    SQInteger currentColumn = 0;
    const SQChar *stringValue = nullptr;
    SQInteger integerValue = 0;
    SQFloat floatValue = 0;
    SQLEXREADFUNC readFunction = nullptr;
    SQUserPointer readerData = nullptr;
    unsigned char currentChar = 0;
    SQSharedState *sharedState = nullptr;
    sqvector<SQChar> tokenText;
    CompilerErrorFunc errorFunc = nullptr;
    void *errorTarget = nullptr;

private:
    void Next();
    void Advance() {
        Next();
        ++currentColumn;
    }
    SQInteger ReturnToken(SQInteger t) {
        previousToken = currentToken;
        currentToken = t;
        return t;
    }
    void Append(SQChar c) { tokenText.push_back(c); }
    void Terminate() { tokenText.push_back('\0'); }
    void LexBlockComment();
    void LexLineComment();
    SQInteger ReadID();
    SQInteger GetIDType(const SQChar *text, SQInteger length);
    SQInteger ReadNumber();
    SQInteger ReadString(SQInteger delimiter, bool verbatim);
    SQUnsignedInteger ReadHexEscape(SQInteger maxDigits);
    void AddUTF8(SQUnsignedInteger codePoint);
};
