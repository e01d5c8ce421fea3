/*
 * Draws a text object by building a fresh Text on each call from its font, colour, max width, wide
 * text and alignment. setText and getText convert between UTF-8 and the kept wide string.
 * Screen-space objects draw in a fixed 1280 x 720 view with only their own transform; others
 * combine it with the given states.
 */
#include "world/TextObject.h"

#include "services/Util.h"
#include "world/SpriteBatch.h"
#include "world/Text.h"

#include <bkf/Anchor.h>
#include <bkf/FntFont.h>
#include <bkf/RenderTarget.h>
#include <bkf/View.h>

namespace bk {

namespace {

// Maps the bits onto a 3 x 3 anchor numbered row * 3 + column. Centre beats right, top beats
// bottom, and no vertical bit gives the middle row: AlignRight | AlignBottom gives 2 * 3 + 2 = 8.
bkf::Anchor anchorOf(int alignment)
{
    int column = 0; // left
    if (alignment & TextObject::AlignCenter)
        column = 1;
    else if (alignment & TextObject::AlignRight)
        column = 2;
    int row = 1; // centre
    if (alignment & TextObject::AlignTop)
        row = 0;
    else if (alignment & TextObject::AlignBottom)
        row = 2;
    return static_cast<bkf::Anchor>(row * 3 + column);
}

} // namespace

TextObject::TextObject()
{
    setTemporary(true);
}

TextObject::~TextObject() = default;

void TextObject::setText(const std::string& text)
{
    m_text = towstring(text);
}

std::string TextObject::getText() const
{
    return tostring(m_text);
}

void TextObject::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (!isVisible())
        return;
    // sprites gathered before the text are drawn before it
    SpriteBatch::flush(target);
    const bkf::View previousView = target.getView();
    const bool screenSpace = getScreenSpace() == ScreenSpace::Screen;
    if (screenSpace)
        target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {1280.0f, 720.0f})));

    Text text;
    if (m_font)
        text.setFont(*m_font);
    text.setColor(getColor());
    text.setMaxWidth(static_cast<float>(maxWidth));
    text.setWideString(m_text);
    text.setAnchor(anchorOf(alignment));

    bkf::Transform transform = getTransform();
    const glm::vec2 position = transform.getPosition();
    // y counts up from the bottom of the current view: y 100 in a 720-high view draws at 620.
    transform.setPosition({position.x, target.getView().getSize().y - position.y});

    // Screen-space text ignores the given states and restores the caller's view.
    if (screenSpace) {
        bkf::RenderStates screenStates;
        screenStates.transform = transform.getTransform();
        text.draw(target, screenStates);
        target.setView(previousView);
        return;
    }
    bkf::RenderStates textStates = states;
    textStates.transform = bkf::combineTransforms(transform.getTransform(), states.transform);
    text.draw(target, textStates);
}

} // namespace bk
