// Reads arbitrary bytes as sprite-sheet text. A refusal is a thrown standard exception, and a refused
// read leaves the sheet as it was.

#include "world/SpriteSheet.h"

#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bk::SpriteSheet sheet;
    sheet.parse(R"({"frames": {"kept": {}}})");
    try {
        sheet.parse(text);
        for (const auto& [name, rect] : sheet.getRects()) {
            const bk::SpriteSheetItem item = sheet.getItem(name);
            if (item.frame != rect || item.isNull)
                __builtin_trap();
        }
    } catch (const std::exception&) {
        if (!sheet.hasRect("kept"))
            __builtin_trap();
    }
    return 0;
}
