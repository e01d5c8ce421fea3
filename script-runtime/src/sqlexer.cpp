/*
 * Turns characters from a reader callback into tokens, one per Lex call. Init builds the keyword
 * table, resets the position counters and loads the first character with Next. Lex skips blanks
 * and comments, counts lines and dispatches on currentChar. The Read helpers collect text into
 * tokenText and leave the token's value in stringValue, integerValue or floatValue. A
 * single-quoted constant becomes an integer token. Errors go to the callback and then throw
 * SQCompileAbort.
 */
#include "sqlexer.h"

#include <cctype>
#include <cstdlib>

#include "sqstring.h"
#include "sqtable.h"

namespace {

// Taking unsigned char keeps std::isxdigit away from negative arguments, which it does not accept.
bool isHexDigit(unsigned char c) { return std::isxdigit(c) != 0; }
bool isDecDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isOctDigit(unsigned char c) { return c >= '0' && c <= '7'; }
bool isExponent(unsigned char c) { return c == 'e' || c == 'E'; }

// Callers check isHexDigit first. Anything that is neither a decimal digit nor a lowercase hex
// letter is treated as an uppercase letter.
SQUnsignedInteger hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

} // namespace

SQLexer::SQLexer() = default;

SQLexer::~SQLexer() {
    if (keywords) keywords->Release();
}

// Any earlier keyword table is released first, so a lexer can be initialised again. The ending
// Next call loads the first character, which Lex expects to find in currentChar.
void SQLexer::Init(SQSharedState *ss, SQLEXREADFUNC reader, SQUserPointer data,
                   CompilerErrorFunc efunc, void *etarget) {
    errorFunc = efunc;
    errorTarget = etarget;
    sharedState = ss;
    if (keywords) keywords->Release();
    keywords = SQTable::Create(ss, 37);
    static const struct {
        const SQChar *text;
        SQInteger token;
    } kKeywords[] = {
        {"while", TK_WHILE},        {"do", TK_DO},
        {"if", TK_IF},              {"else", TK_ELSE},
        {"break", TK_BREAK},        {"continue", TK_CONTINUE},
        {"return", TK_RETURN},      {"null", TK_NULL},
        {"function", TK_FUNCTION},  {"script", TK_FUNCTION},
        {"local", TK_LOCAL},        {"for", TK_FOR},
        {"foreach", TK_FOREACH},    {"in", TK_IN},
        {"typeof", TK_TYPEOF},      {"base", TK_BASE},
        {"delete", TK_DELETE},      {"try", TK_TRY},
        {"catch", TK_CATCH},        {"throw", TK_THROW},
        {"clone", TK_CLONE},        {"yield", TK_YIELD},
        {"resume", TK_RESUME},      {"switch", TK_SWITCH},
        {"case", TK_CASE},          {"default", TK_DEFAULT},
        {"this", TK_THIS},          {"class", TK_CLASS},
        {"extends", TK_EXTENDS},    {"constructor", TK_CONSTRUCTOR},
        {"instanceof", TK_INSTANCEOF}, {"true", TK_TRUE},
        {"false", TK_FALSE},        {"static", TK_STATIC},
        {"enum", TK_ENUM},          {"const", TK_CONST},
        {"__LINE__", TK___LINE__},  {"__FILE__", TK___FILE__},
        {"rawcall", TK_RAWCALL},
    };
    // Each keyword maps to its token number. "script" is a second spelling of TK_FUNCTION.
    for (const auto &k : kKeywords) {
        keywords->NewSlot(SQObjectPtr(SQString::Create(ss, k.text, -1)), SQObjectPtr(k.token));
    }
    readFunction = reader;
    readerData = data;
    previousToken = -1;
    currentToken = 0;
    currentLine = 1;
    lastTokenLine = 1;
    currentColumn = 0;
    reachedEnd = SQFalse;
    Next();
}

void SQLexer::Error(const SQChar *message) {
    errorFunc(errorTarget, message);
    // The error function unwinds; should one ever return, the compilation still ends here.
    throw SQCompileAbort{};
}

// The reader returns 0 at end of input and a byte value otherwise. Anything above 255 is rejected,
// and only the low byte is kept.
void SQLexer::Next() {
    SQInteger t = readFunction(readerData);
    if (t > 255) Error("Invalid character");
    if (t != 0) {
        currentChar = static_cast<unsigned char>(t & 0xFF);
        return;
    }
    currentChar = 0;
    reachedEnd = SQTrue;
}

// Scans the whole keyword table, so this is linear in the number of keywords. For TK_FUNCTION it
// returns whichever of "function" and "script" the table yields first. Tokens that are not
// keywords give null.
const SQChar *SQLexer::Tok2Str(SQInteger token) {
    SQObjectPtr position, key, value;
    SQInteger next;
    while ((next = keywords->Next(false, position, key, value)) != -1) {
        position = next;
        if (sq_type(value) == OT_INTEGER && _integer(value) == token) return _stringval(key);
    }
    return nullptr;
}

void SQLexer::LexBlockComment() {
    for (;;) {
        switch (currentChar) {
        case '*':
            Advance();
            if (currentChar == '/') {
                Advance();
                return;
            }
            break;
        case '\n':
            ++currentLine;
            Advance();
            break;
        case 0:
            Error("missing \"*/\" in comment");
        default:
            Advance();
        }
    }
}

// Stops before the newline so that Lex still sees it and counts the line.
void SQLexer::LexLineComment() {
    while (currentChar != '\n' && currentChar != 0) Advance();
}

// lastTokenLine is the line where the scan starts, before any blanks or comments are skipped. Lex
// returns 0 once input is exhausted.
SQInteger SQLexer::Lex() {
    lastTokenLine = currentLine;
    while (currentChar != 0) {
        switch (currentChar) {
        case '\t':
        case '\r':
        case ' ':
            Advance();
            continue;
        // A newline is not returned as a token. It is only recorded in currentToken and
        // previousToken, and the column restarts at 1.
        case '\n':
            ++currentLine;
            previousToken = currentToken;
            currentToken = '\n';
            Advance();
            currentColumn = 1;
            continue;
        case '#':
            LexLineComment();
            continue;
        case '/':
            Advance();
            switch (currentChar) {
            case '*':
                Advance();
                LexBlockComment();
                continue;
            case '/':
                LexLineComment();
                continue;
            case '=':
                Advance();
                return ReturnToken(TK_DIVEQ);
            case '>':
                Advance();
                return ReturnToken(TK_ATTR_CLOSE);
            default:
                return ReturnToken('/');
            }
        case '=':
            Advance();
            if (currentChar != '=') return ReturnToken('=');
            Advance();
            return ReturnToken(TK_EQ);
        // "<=" followed by ">" becomes the three-way comparison, so "<=>" is a single token.
        case '<':
            Advance();
            switch (currentChar) {
            case '=':
                Advance();
                if (currentChar == '>') {
                    Advance();
                    return ReturnToken(TK_3WAYSCMP);
                }
                return ReturnToken(TK_LE);
            case '-':
                Advance();
                return ReturnToken(TK_NEWSLOT);
            case '<':
                Advance();
                return ReturnToken(TK_SHIFTL);
            case '/':
                Advance();
                return ReturnToken(TK_ATTR_OPEN);
            default:
                return ReturnToken('<');
            }
        case '>':
            Advance();
            if (currentChar == '=') {
                Advance();
                return ReturnToken(TK_GE);
            }
            // ">>>" is checked after ">>", giving the unsigned shift before the plain shift.
            if (currentChar == '>') {
                Advance();
                if (currentChar == '>') {
                    Advance();
                    return ReturnToken(TK_USHIFTR);
                }
                return ReturnToken(TK_SHIFTR);
            }
            return ReturnToken('>');
        case '!':
            Advance();
            if (currentChar != '=') return ReturnToken('!');
            Advance();
            return ReturnToken(TK_NE);
        // Only "@" directly followed by a double quote starts a verbatim string. Otherwise "@" is
        // a token of its own.
        case '@': {
            Advance();
            if (currentChar != '"') return ReturnToken('@');
            SQInteger t = ReadString('"', true);
            if (t == -1) Error("error parsing the string");
            return ReturnToken(t);
        }
        // The quote character is passed as the delimiter. A single quote yields an integer token,
        // not a string.
        case '"':
        case '\'': {
            SQInteger t = ReadString(currentChar, false);
            if (t == -1) Error("error parsing the string");
            return ReturnToken(t);
        }
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '?':
        case '^':
        case '~': {
            SQInteger c = currentChar;
            Advance();
            return ReturnToken(c);
        }
        // Exactly three dots make the variable-arguments token. Two dots are an error, and a
        // single dot is returned alone.
        case '.':
            Advance();
            if (currentChar != '.') return ReturnToken('.');
            Advance();
            if (currentChar != '.') Error("invalid token '..'");
            Advance();
            return ReturnToken(TK_VARPARAMS);
        case '&':
            Advance();
            if (currentChar != '&') return ReturnToken('&');
            Advance();
            return ReturnToken(TK_AND);
        case '|':
            Advance();
            if (currentChar != '|') return ReturnToken('|');
            Advance();
            return ReturnToken(TK_OR);
        case ':':
            Advance();
            if (currentChar != ':') return ReturnToken(':');
            Advance();
            return ReturnToken(TK_DOUBLE_COLON);
        case '*':
            Advance();
            if (currentChar != '=') return ReturnToken('*');
            Advance();
            return ReturnToken(TK_MULEQ);
        case '%':
            Advance();
            if (currentChar != '=') return ReturnToken('%');
            Advance();
            return ReturnToken(TK_MODEQ);
        case '-':
            Advance();
            if (currentChar == '=') {
                Advance();
                return ReturnToken(TK_MINUSEQ);
            }
            if (currentChar == '-') {
                Advance();
                return ReturnToken(TK_MINUSMINUS);
            }
            return ReturnToken('-');
        case '+':
            Advance();
            if (currentChar == '=') {
                Advance();
                return ReturnToken(TK_PLUSEQ);
            }
            if (currentChar == '+') {
                Advance();
                return ReturnToken(TK_PLUSPLUS);
            }
            return ReturnToken('+');
        // Digits start a number and letters or underscore start a name. Control characters are
        // errors, and any other byte is returned as a token with its own character code.
        default: {
            if (isDecDigit(currentChar)) return ReturnToken(ReadNumber());
            if (std::isalpha(currentChar) || currentChar == '_') return ReturnToken(ReadID());
            if (currentChar < 32 || currentChar == 127) Error("unexpected character(control)");
            SQInteger c = currentChar;
            Advance();
            return ReturnToken(c);
        }
        }
    }
    return 0;
}

// Any text that is not in the keyword table is an identifier.
SQInteger SQLexer::GetIDType(const SQChar *text, SQInteger length) {
    SQObjectPtr value;
    if (keywords->Get(SQObjectPtr(SQString::Create(sharedState, text, length)), value)) {
        return _integer(value);
    }
    return TK_IDENTIFIER;
}

// A name continues while letters, digits or underscores follow. stringValue is set only for
// identifiers and "constructor", and it points into tokenText, so its text holds only until the
// next token fills that buffer.
SQInteger SQLexer::ReadID() {
    tokenText.resize(0);
    do {
        Append(static_cast<SQChar>(currentChar));
        Advance();
    } while (std::isalnum(currentChar) || currentChar == '_');
    Terminate();
    SQInteger t = GetIDType(&tokenText[0], StringLength());
    if (t == TK_IDENTIFIER || t == TK_CONSTRUCTOR) stringValue = &tokenText[0];
    return t;
}

// The text is collected without its "0x" or leading octal zero and then converted according to
// kind.
SQInteger SQLexer::ReadNumber() {
    enum { Decimal, Float, Scientific, Hex, Octal } kind = Decimal;
    const unsigned char first = currentChar;
    tokenText.resize(0);
    Advance();
    // For example, "0x1F" collects "1F", which gives 1*16+15 = 31.
    if (first == '0' && (currentChar == 'x' || currentChar == 'X')) {
        kind = Hex;
        Advance();
        while (isHexDigit(currentChar)) {
            Append(static_cast<SQChar>(currentChar));
            Advance();
        }
        // More than 16 hex digits would exceed 64 bits.
        if (tokenText.size() > 16) Error("too many digits for an Hex number");
    } else if (first == '0' && isOctDigit(currentChar)) {
        kind = Octal;
        while (isOctDigit(currentChar)) {
            Append(static_cast<SQChar>(currentChar));
            Advance();
        }
        if (isDecDigit(currentChar)) Error("invalid octal number");
    } else {
        Append(static_cast<SQChar>(first));
        // A dot turns Decimal into Float, and an exponent makes the number Scientific whatever
        // came before.
        while (currentChar == '.' || isDecDigit(currentChar) || isExponent(currentChar)) {
            if (currentChar == '.' && kind == Decimal) kind = Float;
            if (isExponent(currentChar)) {
                kind = Scientific;
                Append(static_cast<SQChar>(currentChar));
                Advance();
                if (currentChar == '+' || currentChar == '-') {
                    Append(static_cast<SQChar>(currentChar));
                    Advance();
                }
                if (!isDecDigit(currentChar)) Error("exponent expected");
            }
            Append(static_cast<SQChar>(currentChar));
            Advance();
        }
    }
    Terminate();
    const SQChar *text = &tokenText[0];
    switch (kind) {
    case Float:
    case Scientific:
        floatValue = static_cast<SQFloat>(std::strtod(text, nullptr));
        return TK_FLOAT;
    case Decimal: {
        SQUnsignedInteger v = 0;
        // For example, "42" gives 4*10+2 = 42.
        for (const SQChar *p = text; *p; ++p) v = v * 10 + static_cast<SQUnsignedInteger>(*p - '0');
        integerValue = static_cast<SQInteger>(v);
        return TK_INTEGER;
    }
    case Hex: {
        SQUnsignedInteger v = 0;
        for (const SQChar *p = text; *p; ++p) v = v * 16 + hexValue(static_cast<unsigned char>(*p));
        integerValue = static_cast<SQInteger>(v);
        return TK_INTEGER;
    }
    case Octal: {
        SQUnsignedInteger v = 0;
        for (const SQChar *p = text; *p; ++p) v = v * 8 + static_cast<SQUnsignedInteger>(*p - '0');
        integerValue = static_cast<SQInteger>(v);
        return TK_INTEGER;
    }
    }
    return TK_INTEGER;
}

// Called with currentChar on the escape letter, which is skipped first. At least one hex digit is
// required and at most maxDigits are read, so "\x41" gives 0x41. currentChar is left on the
// character after the digits.
SQUnsignedInteger SQLexer::ReadHexEscape(SQInteger maxDigits) {
    Advance();
    if (!isHexDigit(currentChar)) Error("hexadecimal number expected");
    SQUnsignedInteger v = 0;
    for (SQInteger n = 0; n < maxDigits && isHexDigit(currentChar); ++n) {
        v = v * 16 + hexValue(currentChar);
        Advance();
    }
    return v;
}

// For example, 0xE9 becomes 0xC3 0xA9. Code points above 0x10FFFF append nothing.
void SQLexer::AddUTF8(SQUnsignedInteger c) {
    if (c < 0x80) {
        Append(static_cast<SQChar>(c));
    } else if (c < 0x800) {
        Append(static_cast<SQChar>(0xC0 | (c >> 6)));
        Append(static_cast<SQChar>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        Append(static_cast<SQChar>(0xE0 | (c >> 12)));
        Append(static_cast<SQChar>(0x80 | ((c >> 6) & 0x3F)));
        Append(static_cast<SQChar>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        Append(static_cast<SQChar>(0xF0 | (c >> 18)));
        Append(static_cast<SQChar>(0x80 | ((c >> 12) & 0x3F)));
        Append(static_cast<SQChar>(0x80 | ((c >> 6) & 0x3F)));
        Append(static_cast<SQChar>(0x80 | (c & 0x3F)));
    }
}

// Called with currentChar on the opening delimiter. Returns -1 only when input ends right after
// it.
SQInteger SQLexer::ReadString(SQInteger delimiter, bool verbatim) {
    tokenText.resize(0);
    Advance();
    if (currentChar == 0) return -1;
    for (;;) {
        while (currentChar != delimiter) {
            switch (currentChar) {
            case 0:
                Error("unfinished string");
            case '\n':
                // Only verbatim strings may span lines, and each newline inside them still counts
                // toward currentLine.
                if (!verbatim) Error("newline in a constant");
                Append(static_cast<SQChar>(currentChar));
                Advance();
                ++currentLine;
                break;
            case '\\':
                // In a verbatim string a backslash is kept as it is, with no escape processing.
                if (verbatim) {
                    Append('\\');
                    Advance();
                    break;
                }
                Advance();
                switch (currentChar) {
                case 'x':
                    Append(static_cast<SQChar>(ReadHexEscape(2)));
                    break;
                case 'u':
                    AddUTF8(ReadHexEscape(4));
                    break;
                case 'U':
                    AddUTF8(ReadHexEscape(8));
                    break;
                case 't': Append('\t'); Advance(); break;
                case 'a': Append('\a'); Advance(); break;
                case 'b': Append('\b'); Advance(); break;
                case 'n': Append('\n'); Advance(); break;
                case 'r': Append('\r'); Advance(); break;
                case 'v': Append('\v'); Advance(); break;
                case 'f': Append('\f'); Advance(); break;
                case '0': Append('\0'); Advance(); break;
                case '\\': Append('\\'); Advance(); break;
                case '"': Append('"'); Advance(); break;
                case '\'': Append('\''); Advance(); break;
                default:
                    Error("unrecognised escaper char");
                }
                break;
            default:
                Append(static_cast<SQChar>(currentChar));
                Advance();
            }
        }
        // Skips the closing delimiter. In a verbatim string a doubled quote stands for one quote
        // and the scan continues, so @"a""b" yields a"b.
        Advance();
        if (verbatim && currentChar == '"') {
            Append('"');
            Advance();
        } else {
            break;
        }
    }
    Terminate();
    // A single-quoted constant must hold exactly one byte, after escapes are applied. The byte is
    // read as signed, so 'a' gives 97 and '\xFF' gives -1.
    if (delimiter == '\'') {
        const SQInteger length = StringLength();
        if (length == 0) Error("empty constant");
        if (length > 1) Error("constant too long");
        integerValue = static_cast<signed char>(tokenText[0]);
        return TK_INTEGER;
    }
    // Like an identifier, stringValue points into tokenText and holds only until the next token
    // fills that buffer.
    stringValue = &tokenText[0];
    return TK_STRING_LITERAL;
}
