#pragma once

#include <bkf/Text.h>

#include <string>

namespace bk {

/// The engine's text drawable: the framework's text that shows its bounds when the debug switch
/// `DebugFeatures::showTextBounds` was on when it was built.
class Text : public bkf::Text
{
public:
    Text();
    Text(std::wstring text, const bkf::Font& font, unsigned int characterSize);
};

} // namespace bk
