#pragma once

namespace bk {

/// The public state of the dialogs, read by the engine, the script functions and the debug tools.
enum class DialogState : int
{
    None = 0,             ///< no dialog
    Active = 1,           ///< a dialog runs
    WaitingForChoice = 2, ///< choices are offered
};

} // namespace bk
