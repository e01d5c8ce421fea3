/*
 * Runs the quit question. setEngine loads the sheet and font and then calls updateState, which
 * builds the question and a yes and a no button whose clicks only record an answer. Each update
 * moves the buttons with the screen pointer and then hands any recorded answer to the callback
 * once. draw puts the small frame over the backdrop and draws the question and buttons in the
 * screen view, restoring the caller's view at the end.
 */
#include "menus/QuitDialog.h"

#include "core/Engine.h"
#include "menus/BackButton.h"
#include "menus/MenuGeometry.h"
#include "menus/QuitDialogImpl.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>

#include <bkf/RenderTarget.h>

#include <optional>
#include <utility>

namespace bk {

void QuitDialog::Impl::updateState()
{
    // Clearing first lets a language change rebuild the pair instead of adding a second one.
    buttons.clear();
    question.setWideString(Engine::getText(QuestionId));
    // The question is centred across the screen at height 260: a 400-wide question on a 1280-wide
    // screen would start at x 440.
    question.getTransform().setPosition({(MenuGeometry::ScreenWidth - question.getLocalBounds().getWidth()) / 2.0f, 260.0f});
    // Both lambdas capture this, so the buttons must not outlive the Impl; they only store the
    // answer, which update passes on after the buttons are done.
    buttons.emplace_back(Ids::Yes, true, [this] { answer = true; });
    buttons.emplace_back(Ids::No, false, [this] { answer = false; });
    for (BackButton& button : buttons)
        button.setEngine(pEngine);
}

QuitDialog::QuitDialog() : m_pImpl(std::make_unique<Impl>()) {}

QuitDialog::~QuitDialog() = default;

void QuitDialog::setEngine(Engine* pEngine)
{
    Impl& impl = *m_pImpl;
    impl.pEngine = pEngine;
    // A null engine is kept, but nothing is loaded and update then returns at once.
    if (pEngine == nullptr)
        return;
    impl.spriteSheet.setTextureManager(&pEngine->getResourceManager());
    impl.spriteSheet.load("SaveLoadSheet");
    impl.question.setFont(pEngine->getResourceManager().getFntFont("UIFontMedium.fnt"));
    impl.question.setColor(bkf::Colors::White);
    impl.updateState();
}

void QuitDialog::setCallback(Callback callback)
{
    m_pImpl->callback = std::move(callback);
}

void QuitDialog::updateLanguage()
{
    m_pImpl->updateState();
}

void QuitDialog::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    if (impl.pEngine == nullptr)
        return;
    const glm::vec2 pointer = MenuGeometry::screenPointer(*impl.pEngine);
    for (BackButton& button : impl.buttons)
        button.update(elapsed, pointer);
    // The answer goes out once the buttons are done: its owner may rebuild or destroy the dialog.
    if (const std::optional<bool> answer = std::exchange(impl.answer, std::nullopt); answer && impl.callback)
        impl.callback(*answer);
}

void QuitDialog::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    const Impl& impl = *m_pImpl;
    // The caller's view is restored at the end, so whatever it draws afterwards is not in screen
    // coordinates.
    const bkf::View kept = target.getView();
    MenuGeometry::drawBackdrop(target, impl.spriteSheet, "error_dialog_small", true);
    target.setView(MenuGeometry::screenView());
    impl.question.draw(target, {});
    for (const BackButton& button : impl.buttons)
        button.draw(target, {});
    target.setView(kept);
}

} // namespace bk
