// Reads arbitrary bytes as the JSON dialect, as text and from a stream; the reader never fails.

#include <bkf/Json.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bkf::QZPackValue fromText = bkf::Json::parse(text);
    std::istringstream stream{std::string(text)};
    const bkf::QZPackValue fromStream = bkf::Json::parse(stream);
    // Without a zero byte both readers see the same text.
    if (text.find('\0') == std::string_view::npos)
    {
        std::ostringstream a;
        std::ostringstream b;
        a << fromText;
        b << fromStream;
        if (a.str() != b.str())
            __builtin_trap();
    }
    return 0;
}
