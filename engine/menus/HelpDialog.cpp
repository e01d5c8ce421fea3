/*
 * Shows a topic's help pictures one page at a time over a background, with back, previous and next
 * text buttons. init loads the background and opens the first page. Previous and next call
 * displayPage, which sets their visibility and loads the page picture. update feeds all three
 * buttons the screen pointer, and draw shows everything in the 1280 by 720 view.
 */
#include "menus/HelpDialog.h"

#include "menus/HelpDialogImpl.h"
#include "menus/MenuGeometry.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/ResourceManager.h"
#include "core/Engine.h"

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

namespace bk {

namespace {

constexpr int BackId = 99904;
constexpr int PreviousId = 99963;
constexpr int NextId = 99962;
constexpr int MediumFont = 1;
const glm::vec2 Center{640.0f, 360.0f};

/// The sprite shows the whole texture centred on the screen; nothing without one.
void showCentered(bkf::Sprite& sprite, const std::shared_ptr<bkf::Texture>& texture)
{
    if (texture != nullptr)
    {
        sprite.setTexture(*texture, true);
        sprite.setAnchor(bkf::Anchor::Center);
    }
    sprite.getTransform().setPosition(Center);
}

} // namespace

// The lambdas capture the Impl, which stays at one address behind the dialog's unique_ptr; back
// gets its callback in init.
HelpDialog::Impl::Impl()
    : back(BackId, MediumFont, nullptr),
      previous(PreviousId, MediumFont, [this] { displayPage(current - 1); }),
      next(NextId, MediumFont, [this] { displayPage(current + 1); })
{
}

std::string HelpDialog::Impl::pictureName(int page)
{
    std::string number = std::to_string(page);
    // Pads the number to two digits: 7 becomes "07", while 12 and 123 stay as they are.
    if (number.size() < 2)
        number.insert(0, 2 - number.size(), '0');
    std::string name = "HelpScreen_" + number + "_en";
    checkLanguage(name);
    return name;
}

void HelpDialog::Impl::displayPage(int index)
{
    current = index;
    previous.setVisible(index > 0);
    previous.setAnchor(bkf::Anchor::BottomLeft);
    previous.setPosition({30.0f, 690.0f});
    // With three pages, index 0 hides previous and index 2 hides next; with no pages both stay
    // hidden, because 0 is not below -1.
    next.setVisible(index < static_cast<int>(pages.size()) - 1);
    next.setAnchor(bkf::Anchor::BottomRight);
    next.setPosition({1248.0f, 688.0f});

    // The old picture is dropped first, so an index out of range or a failed lookup leaves only
    // the background.
    pictureTexture.reset();
    picture = bkf::Sprite();
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return;
    // A missing picture is logged by the resource manager; the page shows the background.
    pictureTexture = pEngine->getResourceManager().tryGetTexture(pictureName(pages[static_cast<std::size_t>(index)]));
    showCentered(picture, pictureTexture);
}

HelpDialog::HelpDialog() : m_pImpl(std::make_unique<Impl>()) {}

HelpDialog::~HelpDialog() = default;

void HelpDialog::init(Engine* pEngine, Callback onClose, std::initializer_list<int> pages)
{
    init(pEngine, std::move(onClose), std::vector<int>(pages));
}

void HelpDialog::init(Engine* pEngine, Callback onClose, const std::vector<int>& pages)
{
    Impl& impl = *m_pImpl;
    impl.pEngine = pEngine;
    // Without an engine the dialog stays empty, and update returns early.
    if (pEngine == nullptr)
        return;
    impl.pages = pages;
    impl.back.setEngine(pEngine);
    impl.back.setCallback(std::move(onClose));
    impl.back.setPosition({50.0f, 16.0f});
    impl.previous.setEngine(pEngine);
    impl.next.setEngine(pEngine);
    impl.backgroundTexture = pEngine->getResourceManager().tryGetTexture("HelpScreen_bg");
    impl.background = bkf::Sprite();
    showCentered(impl.background, impl.backgroundTexture);
    impl.displayPage(0);
}

void HelpDialog::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    if (impl.pEngine == nullptr)
        return;
    const glm::vec2 pointer = MenuGeometry::screenPointer(*impl.pEngine);
    impl.back.update(elapsed, pointer);
    impl.previous.update(elapsed, pointer);
    impl.next.update(elapsed, pointer);
}

void HelpDialog::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    const Impl& impl = *m_pImpl;
    // The caller's view is restored at the end, so the dialog can be drawn inside any other view.
    const bkf::View kept = target.getView();
    target.setView(MenuGeometry::screenView());
    if (impl.backgroundTexture != nullptr)
        impl.background.draw(target, states);
    if (impl.pictureTexture != nullptr)
        impl.picture.draw(target, states);
    impl.back.draw(target, states);
    impl.previous.draw(target, states);
    impl.next.draw(target, states);
    target.setView(kept);
}

} // namespace bk
