/*
 * Constructs the engine text, taking its bounds display from DebugFeatures::showTextBounds as read
 * at construction.
 */
#include "world/Text.h"

#include "core/DebugFeatures.h"

#include <utility>

namespace bk {

Text::Text()
{
    showTextBounds(DebugFeatures::showTextBounds);
}

Text::Text(std::wstring text, const bkf::Font& font, unsigned int characterSize)
    : bkf::Text(std::move(text), font, characterSize)
{
    showTextBounds(DebugFeatures::showTextBounds);
}

} // namespace bk
