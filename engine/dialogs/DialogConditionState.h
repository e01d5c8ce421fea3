#pragma once

#include <string>

namespace bk {

/// The kind of a once-state record.
enum class DialogConditionMode : int
{
    Once = 0,      ///< "once": a choice taken by this actor
    ShowOnce = 1,  ///< "showonce": a statement shown to this actor
    OnceEver = 2,  ///< "onceever": a choice taken by anyone
    NoKeyword = 3, ///< only read from savegames: written back unchanged, never consulted
    TempOnce = 4,  ///< "temponce": shown during this dialog run; never saved
};

/// One once-state record: which condition (dialog and line) has been used up, and for which actor.
struct DialogConditionState
{
    DialogConditionMode mode{DialogConditionMode::Once};
    std::string actor;  ///< the actor key
    std::string dialog; ///< the dialog name, without ".bvorn"
    int line{0};        ///< the condition's 1-based line in the dialog file
};

inline bool operator==(const DialogConditionState& l, const DialogConditionState& r)
{
    return l.mode == r.mode && l.line == r.line && l.actor == r.actor && l.dialog == r.dialog;
}
inline bool operator!=(const DialogConditionState& l, const DialogConditionState& r) { return !(l == r); }

} // namespace bk
