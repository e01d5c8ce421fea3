// String library: printf-style formatting, trimming, splitting, escaping, prefix and suffix tests,
// and the regexp class over the regular-expression engine.
#include <squirrel.h>
#include <sqstdstring.h>

#include "sqstdregister.h"

#include <cstdio>
#include <cstring>

namespace {

// With 20 specifier characters, fmt holds '%', 20 characters, the conversion and a NUL, which is
// 23 bytes. Widening to "ll" adds 2 more, still inside the 32-byte buffer.
constexpr SQInteger kMaxFormatLen = 20;    // characters between '%' and the conversion character
constexpr SQInteger kMaxWidthDigits = 2;   // digits of a width or a precision
// This is the extra room for a number's digits, sign or exponent beyond the requested width and
// precision.
constexpr SQInteger kNumberSpace = 100;    // room for a formatted number besides its width

inline bool isSpace(SQChar ch)
{
    unsigned c = static_cast<unsigned char>(ch);
    // Tab through carriage return plus space is the C isspace set. The unsigned cast keeps bytes
    // above 0x7F from comparing as negative.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isDigit(SQChar c) { return c >= '0' && c <= '9'; }
inline bool isPrint(SQChar ch)
{
    unsigned c = static_cast<unsigned char>(ch);
    // Only ASCII 0x20 to 0x7E counts as printable, so escape writes every byte above 0x7E as \x
    // followed by two hex digits.
    return c >= 0x20 && c <= 0x7E;
}
inline bool isFlag(SQChar c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Reads the specifier after '%' starting at src[n]; writes "%" + specifier + conversion character to
// fmt (which has room for 32 bytes) and returns the index of the conversion character, or -1 with the
// error raised. width receives the width plus the precision.
SQInteger validateFormat(HSQUIRRELVM v, SQChar* fmt, const SQChar* src, SQInteger size, SQInteger n,
                         SQInteger& width)
{
    // Past size, at() yields NUL, so a specifier that runs to the end of the format stops every
    // loop below instead of reading past it.
    auto at = [&](SQInteger i) -> SQChar { return i < size ? src[i] : '\0'; };
    const SQInteger start = n;
    while (isFlag(at(n))) n++;
    SQInteger digits = 0;
    width = 0;
    while (isDigit(at(n))) {
        width = width * 10 + (at(n) - '0');
        n++;
        // The third digit fails the check. For example, "%123d" raises the error.
        if (++digits > kMaxWidthDigits) return sq_throwerror(v, "width format too long");
    }
    if (at(n) == '.') {
        n++;
        digits = 0;
        SQInteger precision = 0;
        while (isDigit(at(n))) {
            precision = precision * 10 + (at(n) - '0');
            n++;
            if (++digits > kMaxWidthDigits) return sq_throwerror(v, "precision format too long");
        }
        // Precision is added to the width, so "%8.3f" gives 11. The caller uses this only to size
        // the output room.
        width += precision;
    }
    // Flags have no limit of their own, and this check catches a long run of them, such as 21 flag
    // characters.
    if (n - start > kMaxFormatLen) return sq_throwerror(v, "format too long");
    fmt[0] = '%';
    std::memcpy(&fmt[1], &src[start], static_cast<size_t>(n - start));
    // The character at n is copied even when it is the NUL past the end, and the caller then
    // rejects it as an invalid format.
    fmt[(n - start) + 1] = at(n);
    fmt[(n - start) + 2] = '\0';
    return n;
}

SQInteger _string_format(HSQUIRRELVM v)
{
    SQChar* dest = nullptr;
    SQInteger length = 0;
    // -1 is SQ_ERROR, with the error already raised by sqstd_format.
    if (SQ_FAILED(sqstd_format(v, 2, &length, &dest))) return -1;
    sq_pushstring(v, dest, length);
    return 1;
}

SQInteger _string_printf(HSQUIRRELVM v)
{
    SQChar* dest = nullptr;
    SQInteger length = 0;
    if (SQ_FAILED(sqstd_format(v, 2, &length, &dest))) return -1;
    SQPRINTFUNCTION print = sq_getprintfunc(v);
    // Without a print function set on the VM, printf formats the text and prints nothing.
    if (print) print(v, "%s", dest);
    return 0;
}

SQInteger _string_lstrip(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    sq_getstring(v, 2, &str);
    while (*str && isSpace(*str)) str++;
    sq_pushstring(v, str, -1);
    return 1;
}

SQInteger _string_rstrip(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    SQInteger len = 0;
    sq_getstringandsize(v, 2, &str, &len);
    const SQChar* end = str + len;
    while (end > str && isSpace(end[-1])) end--;
    sq_pushstring(v, str, end - str);
    return 1;
}

SQInteger _string_strip(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    SQInteger len = 0;
    sq_getstringandsize(v, 2, &str, &len);
    const SQChar* start = str;
    while (*start && isSpace(*start)) start++;
    const SQChar* end = str + len;
    while (end > str && isSpace(end[-1])) end--;
    // For an all-space string such as "   ", start moves past the end point, so the length is
    // clamped to 0 and an empty string results.
    sq_pushstring(v, start, end > start ? end - start : 0);
    return 1;
}

SQInteger _string_split(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    const SQChar* seps = nullptr;
    SQInteger sepsize = 0;
    sq_getstring(v, 2, &str);
    sq_getstringandsize(v, 3, &seps, &sepsize);
    // An empty separator set could never match, so it is rejected instead of returning the whole
    // text.
    if (sepsize == 0) return sq_throwerror(v, "empty separators string");
    sq_newarray(v, 0);
    const SQChar* start = str;
    const SQChar* end = str;
    for (; *end; ++end) {
        // Each character of seps is a separator on its own. For example, split("a,b;c", ",;")
        // gives ["a","b","c"], and "a,,b" with "," gives ["a","","b"].
        if (std::memchr(seps, *end, static_cast<size_t>(sepsize))) {
            sq_pushstring(v, start, end - start);
            sq_arrayappend(v, -2);
            start = end + 1;
        }
    }
    // The last piece is added only when it is non-empty. For example, "a,b," gives ["a","b"], with
    // no empty final element.
    if (end != start) {
        sq_pushstring(v, start, end - start);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger _string_escape(HSQUIRRELVM v)
{
    const SQChar* str = nullptr;
    SQInteger size = 0;
    sq_getstringandsize(v, 2, &str, &size);
    // An empty string is returned as the same object.
    if (size == 0) {
        sq_push(v, 2);
        return 1;
    }
    // The worst case is four output characters per input byte, as in "\x7f".
    SQChar* dest = sq_getscratchpad(v, size * 4);
    SQChar* out = dest;
    SQInteger escaped = 0;
    static const char hex[] = "0123456789abcdef";
    for (SQInteger n = 0; n < size; n++) {
        const SQChar c = str[n];
        if (c == '\\' || c == '"' || c == '\'') {
            *out++ = '\\';
            *out++ = c;
            escaped++;
        } else if (c == 0) {
            *out++ = '\\';
            *out++ = '0';
            escaped++;
        } else if (isPrint(c)) {
            *out++ = c;
        } else {
            // For example, byte 0x0A is written as "\x0a", high nibble first, in lowercase hex.
            const unsigned b = static_cast<unsigned char>(c);
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[b >> 4];
            *out++ = hex[b & 15];
            escaped++;
        }
    }
    // When nothing needed escaping, the original string object is pushed instead of a copy.
    if (escaped) sq_pushstring(v, dest, out - dest);
    else sq_push(v, 2);
    return 1;
}

// Pushes whether the string (parameter 2) starts, or with AtEnd ends, with parameter 3.
template <bool AtEnd>
SQInteger hasAffix(HSQUIRRELVM v)
{
    const SQChar *str = nullptr, *cmp = nullptr;
    SQInteger len = 0, cmplen = 0;
    sq_getstringandsize(v, 2, &str, &len);
    sq_getstringandsize(v, 3, &cmp, &cmplen);
    // fits is tested first, and && keeps memcmp from running at a negative offset when cmp is
    // longer than str. An empty cmp always yields true.
    const bool fits = cmplen <= len;
    sq_pushbool(v, fits && std::memcmp(AtEnd ? str + len - cmplen : str, cmp, static_cast<size_t>(cmplen)) == 0);
    return 1;
}

SQInteger _string_startswith(HSQUIRRELVM v) { return hasAffix<false>(v); }
SQInteger _string_endswith(HSQUIRRELVM v) { return hasAffix<true>(v); }

// ---- regexp class -------------------------------------------------------------------------------

SQInteger rexReleaseHook(SQUserPointer p, SQInteger /*size*/)
{
    // This frees the compiled expression when the instance is released.
    sqstd_rex_free(static_cast<SQRex*>(p));
    return 1;
}

// The compiled expression of the instance at index 1. Only instances whose constructor succeeded carry
// the release hook that owns an expression; anything else is refused.
SQRex* getRex(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    // The hook is compared first, so an instance of another class that carries its own user
    // pointer is never read as an SQRex.
    if (sq_getreleasehook(v, 1) != rexReleaseHook || SQ_FAILED(sq_getinstanceup(v, 1, &p, nullptr)) || !p) {
        sq_throwerror(v, "the regexp is not compiled");
        return nullptr;
    }
    return static_cast<SQRex*>(p);
}

void pushRexMatch(HSQUIRRELVM v, const SQChar* str, const SQChar* begin, const SQChar* end)
{
    sq_newtable(v);
    sq_pushstring(v, "begin", -1);
    // Both values are offsets into the text. end is the offset just past the match.
    sq_pushinteger(v, begin - str);
    sq_rawset(v, -3);
    sq_pushstring(v, "end", -1);
    sq_pushinteger(v, end - str);
    sq_rawset(v, -3);
}

// Searches the text at index 2 from the start offset at index 3 (default 0); a start outside the text
// finds nothing.
bool rexSearch(HSQUIRRELVM v, SQRex* self, const SQChar*& str, const SQChar*& begin, const SQChar*& end)
{
    sq_getstring(v, 2, &str);
    // The text ends at its first NUL.
    const SQInteger len = static_cast<SQInteger>(std::strlen(str));
    SQInteger start = 0;
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
    // A start equal to the length is allowed and searches the empty tail, while a negative start
    // or one past the end gives no match.
    if (start < 0 || start > len) return false;
    return sqstd_rex_searchrange(self, str + start, str + len, &begin, &end) == SQTrue;
}

// Whether the class of the instance at index 1, or one of its bases, carries a type tag.
bool hasTypeTag(HSQUIRRELVM v)
{
    bool tagged = false;
    // The class is pushed and the loop replaces it with its base until that is no longer a class.
    // The single pop then clears the last value.
    sq_getclass(v, 1);
    while (!tagged && sq_gettype(v, -1) == OT_CLASS) {
        SQUserPointer tag = nullptr;
        sq_gettypetag(v, -1, &tag);
        tagged = tag != nullptr;
        sq_getbase(v, -1);
        sq_remove(v, -2);
    }
    sq_pop(v, 1);
    return tagged;
}

SQInteger _regexp_constructor(HSQUIRRELVM v)
{
    const SQChar* pattern = nullptr;
    const SQChar* error = nullptr;
    sq_getstring(v, 2, &pattern);
    SQRex* rex = sqstd_rex_compile(pattern, &error);
    // The compiler's own message is raised as the error.
    if (!rex) return sq_throwerror(v, error);
    SQUserPointer old = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &old, nullptr))) {
        sqstd_rex_free(rex);
        return SQ_ERROR;
    }
    // An instance that holds another object, or whose class carries a type tag (a blob, a file, a
    // host class: their methods trust the user pointer to be their own), cannot take the expression.
    if ((old && sq_getreleasehook(v, 1) != rexReleaseHook) || hasTypeTag(v)) {
        sqstd_rex_free(rex);
        return sq_throwerror(v, "cannot create regexp");
    }
    // The pointer and the hook are set before the old expression is freed, so the instance never
    // holds a freed pointer.
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, rexReleaseHook);
    if (old) sqstd_rex_free(static_cast<SQRex*>(old)); // constructed a second time
    return 0;
}

SQInteger _regexp_search(HSQUIRRELVM v)
{
    SQRex* self = getRex(v);
    if (!self) return SQ_ERROR;
    const SQChar *str = nullptr, *begin = nullptr, *end = nullptr;
    // Returning 0 gives the script null when nothing is found.
    if (!rexSearch(v, self, str, begin, end)) return 0;
    pushRexMatch(v, str, begin, end);
    return 1;
}

SQInteger _regexp_match(HSQUIRRELVM v)
{
    SQRex* self = getRex(v);
    if (!self) return SQ_ERROR;
    const SQChar* str = nullptr;
    sq_getstring(v, 2, &str);
    // This pushes, as a bool, the result of sqstd_rex_match on the text.
    sq_pushbool(v, sqstd_rex_match(self, str) == SQTrue);
    return 1;
}

SQInteger _regexp_capture(HSQUIRRELVM v)
{
    SQRex* self = getRex(v);
    if (!self) return SQ_ERROR;
    const SQChar *str = nullptr, *begin = nullptr, *end = nullptr;
    if (!rexSearch(v, self, str, begin, end)) return 0;
    // The result array has one table per subexpression, in index order.
    const SQInteger n = sqstd_rex_getsubexpcount(self);
    sq_newarray(v, 0);
    for (SQInteger i = 0; i < n; i++) {
        SQRexMatch match;
        sqstd_rex_getsubexp(self, i, &match);
        // A subexpression with no matched text is reported as begin and end both 0.
        if (match.len > 0) pushRexMatch(v, str, match.begin, match.begin + match.len);
        else pushRexMatch(v, str, str, str);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger _regexp_subexpcount(HSQUIRRELVM v)
{
    SQRex* self = getRex(v);
    if (!self) return SQ_ERROR;
    sq_pushinteger(v, sqstd_rex_getsubexpcount(self));
    return 1;
}

SQInteger _regexp__typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    return 1;
}

// In the constructor's mask, '.' accepts any instance and 's' the pattern. search and capture take
// an optional start offset.
const SQRegFunction rexobj_funcs[] = {
    {"constructor", _regexp_constructor, 2, ".s"},
    {"search", _regexp_search, -2, "xsn"},
    {"match", _regexp_match, 2, "xs"},
    {"capture", _regexp_capture, -2, "xsn"},
    {"subexpcount", _regexp_subexpcount, 1, "x"},
    {"_typeof", _regexp__typeof, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

// Here '.' accepts any value as the this parameter.
const SQRegFunction stringlib_funcs[] = {
    {"format", _string_format, -2, ".s"},
    {"printf", _string_printf, -2, ".s"},
    {"strip", _string_strip, 2, ".s"},
    {"lstrip", _string_lstrip, 2, ".s"},
    {"rstrip", _string_rstrip, 2, ".s"},
    {"split", _string_split, 3, ".ss"},
    {"escape", _string_escape, 2, ".s"},
    {"startswith", _string_startswith, 3, ".ss"},
    {"endswith", _string_endswith, 3, ".ss"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

extern "C" {

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output)
{
    const SQChar* format = nullptr;
    SQInteger formatSize = 0;
    if (SQ_FAILED(sq_getstringandsize(v, nformatstringidx, &format, &formatSize))) return SQ_ERROR;
    // The extra 2 leaves room for the terminating NUL. Each conversion then grows allocated by the
    // room it needs.
    SQInteger allocated = formatSize + 2;
    SQChar* dest = sq_getscratchpad(v, allocated);
    SQInteger n = 0, i = 0, nparam = nformatstringidx + 1, w = 0;
    // Holds one specifier at a time, rebuilt by validateFormat for each conversion.
    SQChar fmt[32];
    while (n < formatSize) {
        if (format[n] != '%') {
            dest[i++] = format[n];
            n++;
        } else if (n + 1 < formatSize && format[n + 1] == '%') {
            dest[i++] = '%';
            n += 2;
        } else {
            n++;
            // nparam starts at the parameter after the format string. Running out of parameters
            // raises an error before the specifier is parsed.
            if (nparam > sq_gettop(v)) return sq_throwerror(v, "not enough parameters for the given format string");
            const SQInteger specStart = n;
            n = validateFormat(v, fmt, format, formatSize, n, w);
            if (n < 0) return SQ_ERROR;
            // n equal to specStart means the specifier had no flags, width or precision.
            if (n == specStart && n < formatSize) {
                // plain "%s" and "%d" need no formatter: the same text, written directly
                if (format[n] == 's' && sq_gettype(v, nparam) == OT_STRING) {
                    const SQChar* ts = nullptr;
                    sq_getstring(v, nparam, &ts);
                    const SQInteger len = static_cast<SQInteger>(std::strlen(ts));
                    allocated += len + 2;
                    // Growing the scratch pad may move it, so dest is fetched again before
                    // writing.
                    dest = sq_getscratchpad(v, allocated);
                    std::memcpy(&dest[i], ts, static_cast<size_t>(len));
                    i += len;
                    n++;
                    nparam++;
                    continue;
                }
                SQInteger ti = 0;
                if ((format[n] == 'd' || format[n] == 'i') && SQ_SUCCEEDED(sq_getinteger(v, nparam, &ti))) {
                    char digits[24];
                    int nd = 0;
                    // Negating through unsigned arithmetic also handles the minimum 64-bit value.
                    // For example, -42 gives u = 42, stored reversed as "24" and written back as
                    // "-42".
                    SQUnsignedInteger u = ti < 0 ? SQUnsignedInteger(0) - static_cast<SQUnsignedInteger>(ti)
                                                 : static_cast<SQUnsignedInteger>(ti);
                    do {
                        digits[nd++] = static_cast<char>('0' + u % 10);
                        u /= 10;
                    } while (u);
                    // The extra 3 covers the sign and the NUL.
                    allocated += nd + 3;
                    dest = sq_getscratchpad(v, allocated);
                    if (ti < 0) dest[i++] = '-';
                    while (nd) dest[i++] = digits[--nd];
                    n++;
                    nparam++;
                    continue;
                }
            }
            SQInteger addlen = 0;
            SQChar valtype = 0;
            const SQChar* ts = nullptr;
            SQInteger tslen = 0;
            SQInteger ti = 0;
            SQFloat tf = 0;
            // A format ending right after a specifier, such as "%5", gives NUL here and then
            // "invalid format".
            const SQChar conversion = n < formatSize ? format[n] : '\0';
            switch (conversion) {
            case 's':
                if (sq_gettype(v, nparam) != OT_STRING ||
                    SQ_FAILED(sq_getstringandsize(v, nparam, &ts, &tslen)))
                    return sq_throwerror(v, "string expected for the specified format");
                addlen = tslen + w + 2;
                valtype = 's';
                break;
            case 'i': case 'd': case 'o': case 'u': case 'x': case 'X': {
                // widen to the full 64-bit value: "%...d" becomes "%...lld"
                size_t flen = std::strlen(fmt);
                // fmt ends in the conversion character, so "%5x" with length 3 becomes "%5llx".
                fmt[flen - 1] = 'l';
                fmt[flen] = 'l';
                fmt[flen + 1] = conversion;
                fmt[flen + 2] = '\0';
            }
                [[fallthrough]];
            // For 'c', fmt stays as parsed and the value is passed as int.
            case 'c':
                if (SQ_FAILED(sq_getinteger(v, nparam, &ti)))
                    return sq_throwerror(v, "integer expected for the specified format");
                addlen = kNumberSpace + w + 2;
                valtype = conversion == 'c' ? 'c' : 'i';
                break;
            case 'f': case 'g': case 'G': case 'e': case 'E':
                if (SQ_FAILED(sq_getfloat(v, nparam, &tf)))
                    return sq_throwerror(v, "float expected for the specified format");
                addlen = kNumberSpace + w + 2;
                valtype = 'f';
                break;
            default:
                return sq_throwerror(v, "invalid format");
            }
            n++;
            allocated += addlen;
            dest = sq_getscratchpad(v, allocated);
            // This is the number of bytes left between i and the end of the grown scratch pad.
            const size_t room = static_cast<size_t>(allocated - i);
            int written = 0;
            switch (valtype) {
            case 's': written = std::snprintf(&dest[i], room, fmt, ts); break;
            case 'i': written = std::snprintf(&dest[i], room, fmt, static_cast<long long>(ti)); break;
            case 'c': written = std::snprintf(&dest[i], room, fmt, static_cast<int>(ti)); break;
            case 'f': written = std::snprintf(&dest[i], room, fmt, static_cast<double>(tf)); break;
            default: break;
            }
            if (written < 0) return sq_throwerror(v, "invalid format");
            // snprintf returns the full length even when it truncates, so the clamp keeps i at the
            // bytes that were actually written.
            if (static_cast<size_t>(written) >= room) written = static_cast<int>(room) - 1;
            i += written;
            nparam++;
        }
    }
    // The NUL is written after the text, and the reported length excludes it.
    dest[i] = '\0';
    *outlen = i;
    *output = dest;
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    // The regexp class is created in the table on top of the stack, and the string functions are
    // then registered beside it.
    sq_pushstring(v, "regexp", -1);
    sq_newclass(v, SQFalse);
    registerNativeFunctions(v, rexobj_funcs);
    sq_newslot(v, -3, SQFalse);
    registerNativeFunctions(v, stringlib_funcs);
    return 1;
}

} // extern "C"
