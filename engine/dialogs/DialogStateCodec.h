#pragma once

#include "dialogs/DialogConditionState.h"

#include <bkf/QZPackValue.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bk {

/// The once-state records as savegames keep them: a hash "dialog" with one key per record, made of a
/// prefix for the mode ("?" once, "#" showonce, "&" onceever, "$" mode 3; "^" temponce is read but
/// never written), the dialog name, the line in decimal and the actor key; the value is 2 for showonce
/// and 1 for the rest, and is never read back.
///
/// A dialog name may contain digits, so reading finds the end of the name by trying ever longer
/// prefixes until one names an existing dialog file.
class DialogStateCodec
{
public:
    /// Whether a file of that name ("name.bvorn") exists.
    using HasEntry = std::function<bool(const std::string& fileName)>;

    /// The key of a record; none for a temponce record.
    static std::optional<std::string> getKey(const DialogConditionState& state);
    /// The value stored under a record's key.
    static int getValue(DialogConditionMode mode);
    /// Every record but the temponce ones, as the savegame's "dialog" hash.
    static bkf::QZPackValue write(const std::vector<DialogConditionState>& states);

    /// The record of one key; none, with a warning, for an empty key, an unknown prefix or a key in
    /// which no prefix of the characters after the mode names a dialog file.
    static std::optional<DialogConditionState> parseState(const std::string& key, const HasEntry& hasEntry);
    /// The records of a "dialog" hash in key order; bad keys are skipped. Anything but a hash gives none.
    static std::vector<DialogConditionState> read(const bkf::QZPackValue& hash, const HasEntry& hasEntry);
};

} // namespace bk
