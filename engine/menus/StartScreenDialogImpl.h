#pragma once

#include "menus/Button.h"
#include "menus/OptionsDialog.h"
#include "menus/QuitDialog.h"
#include "menus/SaveLoadDialog.h"
#include "menus/StartScreenDialog.h"

#include <vector>

namespace bk {

struct StartScreenDialog::Impl
{
    struct Ids
    {
        static constexpr int LoadGame = 99910;
        static constexpr int NewGame = 99912;
        static constexpr int Options = 99913;
        static constexpr int Help = 99961;
        static constexpr int Quit = 99915;
    };

    enum State : int
    {
        None = 0,
        Main = 1,
        Options = 2,
        Help = 3,
        Quit = 4,
    };

    /// Reads the art and wires the inner dialogs (once, before the first update).
    void bind();
    void buildButtons();
    /// One frame: the requested screen, then what it shows.
    void update(const bkf::TimeSpan& elapsed);

    Engine* pEngine{nullptr};
    std::vector<Button> buttons;
    QuitDialog quitDialog;
    OptionsDialog optionsDialog;
    SaveLoadDialog saveLoadDialog;
    int state{None};
    int requestedState{None};
    StartScreenDialog::NewGameCallback newGameCallback;
    bool saveLoadShown{false};
    bool bound{false};
    /// The art could not be read: the menu shows nothing.
    bool broken{false};
};

} // namespace bk
