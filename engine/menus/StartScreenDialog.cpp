/*
 * Runs the start screen's menu as a small state machine. Buttons and inner dialogs only set
 * requestedState or saveLoadShown; the next Impl::update applies the change, rebuilding or
 * clearing the buttons, and then updates just the screen on show: options or help, the quit
 * question, the save and load grid, or the main buttons. bind wires the inner dialogs at the first
 * update after setEngine. The public update catches any exception from this, logs it and sets
 * broken, after which update and draw do nothing.
 */
#include "menus/StartScreenDialog.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "menus/StartScreenDialogImpl.h"
#include "services/Logger.h"

#include <bkf/RenderTarget.h>

#include <exception>

namespace bk {

void StartScreenDialog::Impl::bind()
{
    bound = true;
    saveLoadDialog.setEngine(pEngine);
    // Backing out of the grid only hides it; the state stays Main, so the main buttons take the
    // frame again at the next update.
    saveLoadDialog.setCallback([this] { saveLoadShown = false; });
    optionsDialog.setEngine(pEngine);
    // Leaving options or help asks for Main, which rebuilds the buttons at the next update.
    optionsDialog.setCallback([this] { requestedState = Main; });
    quitDialog.setEngine(pEngine);
    // Either answer returns to Main; yes first asks the engine to quit.
    quitDialog.setCallback([this](bool yes) {
        if (yes)
            pEngine->quit();
        requestedState = Main;
    });
}

void StartScreenDialog::Impl::buildButtons()
{
    // The slots are read afresh at each opening, and the grid is always put in load mode here.
    buttons.emplace_back(Ids::LoadGame, 155.0f, [this] {
        saveLoadDialog.updateLanguage();
        saveLoadDialog.setSaveMode(false);
        saveLoadShown = true;
    });
    buttons.emplace_back(Ids::NewGame, 235.0f, [this] {
        if (newGameCallback)
            newGameCallback();
    });
    buttons.emplace_back(Ids::Options, 315.0f, [this] { requestedState = Options; });
    buttons.emplace_back(Ids::Help, 395.0f, [this] { requestedState = Help; });
    buttons.emplace_back(Ids::Quit, 475.0f, [this] { requestedState = Quit; });
    // The buttons are built anew at each return to Main, so each one needs the engine again.
    for (Button& button : buttons)
        button.setEngine(pEngine);
}

StartScreenDialog::StartScreenDialog() : m_pImpl(std::make_unique<Impl>()) {}

StartScreenDialog::~StartScreenDialog() = default;

void StartScreenDialog::setEngine(Engine* pEngine)
{
    Impl& impl = *m_pImpl;
    impl.pEngine = pEngine;
    // With a null engine kept, the public update does nothing.
    if (pEngine == nullptr)
        return;
    // Clearing bound makes the next update rewire the inner dialogs for this engine; asking for
    // Main changes the screen only if the state differs.
    impl.bound = false;
    impl.requestedState = Impl::Main;
}

void StartScreenDialog::setNewGameCallback(NewGameCallback callback)
{
    m_pImpl->newGameCallback = std::move(callback);
}

void StartScreenDialog::setSlotCallback(SlotCallback callback)
{
    m_pImpl->saveLoadDialog.setSlotCallback(std::move(callback));
}

void StartScreenDialog::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    if (impl.pEngine == nullptr || impl.broken)
        return;
    // Menu art the packs lack leaves the menu unshown rather than ending the game.
    try
    {
        impl.update(elapsed);
    }
    catch (const std::exception& e)
    {
        logError("The start screen menu cannot be shown: {}", e.what());
        impl.broken = true;
    }
}

void StartScreenDialog::Impl::update(const bkf::TimeSpan& elapsed)
{
    if (!bound)
        bind();
    // State changes are applied here, at the start of a frame, instead of in the callbacks that
    // request them, so the buttons are cleared while none of them is being updated.
    if (requestedState != state)
    {
        state = requestedState;
        buttons.clear();
        switch (state)
        {
        case Main:
            buildButtons();
            break;
        case Options:
        case Quit:
            break;
        // Help uses the options dialog, switched to its help page here.
        case Help:
            optionsDialog.showHelp();
            break;
        // An unknown state asks for Main, which the next update builds.
        default:
            requestedState = Main;
            break;
        }
    }

    switch (state)
    {
    case Options:
    case Help:
        optionsDialog.update(elapsed);
        return;
    case Quit:
        quitDialog.update(elapsed);
        return;
    default:
        break;
    }
    // In Main an open grid takes the frame, and the buttons are then not updated.
    if (saveLoadShown)
    {
        saveLoadDialog.update(elapsed);
        return;
    }
    // The pointer is in screen coordinates, matching the screen view the buttons are drawn under.
    const glm::vec2 pointer = MenuGeometry::screenPointer(*pEngine);
    for (Button& button : buttons)
        button.update(elapsed, pointer);
}

void StartScreenDialog::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    const Impl& impl = *m_pImpl;
    if (impl.broken)
        return;
    switch (impl.state)
    {
    case Impl::Quit:
        impl.quitDialog.draw(target, states);
        return;
    case Impl::Options:
    case Impl::Help:
        impl.optionsDialog.draw(target, states);
        return;
    case Impl::Main:
        break;
    default:
        return;
    }
    // The buttons draw under the screen view with default states; the caller's view is restored
    // before the grid draws on top with the caller's states.
    const bkf::View kept = target.getView();
    target.setView(MenuGeometry::screenView());
    for (const Button& button : impl.buttons)
        button.draw(target, {});
    target.setView(kept);
    if (impl.saveLoadShown)
        impl.saveLoadDialog.draw(target, states);
}

} // namespace bk
