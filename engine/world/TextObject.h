#pragma once

#include "world/Object.h"

#include <string>

namespace bkf {
class FntFont;
}

namespace bk {

/// An object that draws a text in a ".fnt" font instead of an animation; always temporary.
class TextObject : public Object
{
public:
    /// Alignment bits: horizontal 1 left, 2 centre, 4 right; vertical 8 top, 0x10 bottom.
    static constexpr int AlignLeft = 1;
    static constexpr int AlignCenter = 2;
    static constexpr int AlignRight = 4;
    static constexpr int AlignTop = 8;
    static constexpr int AlignBottom = 0x10;

    TextObject();
    ~TextObject() override;

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    void setFont(const bkf::FntFont* font) { m_font = font; }
    [[nodiscard]] const bkf::FntFont* getFont() const { return m_font; }
    /// UTF-8.
    void setText(const std::string& text);
    [[nodiscard]] std::string getText() const;

    /// The alignment bits (1 when made).
    int alignment{AlignLeft};
    /// Pixels; 0 is no limit.
    int maxWidth{0};

private:
    const bkf::FntFont* m_font{nullptr};
    std::wstring m_text;
};

} // namespace bk
