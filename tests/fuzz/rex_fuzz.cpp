// Compiles arbitrary bytes as a regular expression and, when that succeeds, matches and searches the
// rest of the input with it: compile errors come back as messages, matching never reads outside the text.

#include <sqstdstring.h>

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // pattern, a zero byte, then the text
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string pattern = input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string("abc abc") : input.substr(split + 1);

    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern.c_str(), &error);
    if (!rex) {
        if (!error || !*error) __builtin_trap();
        return 0;
    }
    sqstd_rex_match(rex, text.c_str());
    const SQChar* begin = nullptr;
    const SQChar* end = nullptr;
    const SQChar* first = text.data();
    const SQChar* last = text.data() + text.size();
    if (sqstd_rex_searchrange(rex, first, last, &begin, &end)) {
        if (begin < first || end > last || begin > end) __builtin_trap();
        for (SQInteger i = 0; i < sqstd_rex_getsubexpcount(rex); ++i) {
            SQRexMatch m;
            if (!sqstd_rex_getsubexp(rex, i, &m)) __builtin_trap();
            if (m.len > 0 && (m.begin < first || m.begin + m.len > last)) __builtin_trap();
        }
    }
    sqstd_rex_search(rex, text.c_str(), &begin, &end);
    sqstd_rex_free(rex);
    return 0;
}
