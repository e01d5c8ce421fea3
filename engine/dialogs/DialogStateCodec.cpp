/*
 * Converts once-state records to the keys and values of a savegame hash and back, with one table
 * fixing each mode's prefix character, stored value and whether it is saved. Writing finds a
 * record's row by its mode. Reading finds the row by the key's first character, then splits the
 * rest of the key into dialog name, line and actor, asking a file-existence callback where the
 * name ends.
 */
#include "dialogs/DialogStateCodec.h"

#include "services/Logger.h"

#include <climits>

namespace bk {

namespace {

// One row of the mode table; prefixes must differ, since reading takes the first row whose prefix
// matches.
struct ModeCode
{
    DialogConditionMode mode;
    char prefix;
    int value;
    bool saved;
};

/// The one table of the key prefixes, values and which modes are saved.
constexpr ModeCode ModeCodes[] = {
    {DialogConditionMode::Once, '?', 1, true},      {DialogConditionMode::ShowOnce, '#', 2, true},
    {DialogConditionMode::OnceEver, '&', 1, true},  {DialogConditionMode::NoKeyword, '$', 1, true},
    {DialogConditionMode::TempOnce, '^', 1, false},
};

// Linear search of the table rows; nullptr for a mode that has no row.
const ModeCode* findMode(DialogConditionMode mode)
{
    for (const auto& code : ModeCodes)
        if (code.mode == mode)
            return &code;
    return nullptr;
}

const ModeCode* findPrefix(char prefix)
{
    for (const auto& code : ModeCodes)
        if (code.prefix == prefix)
            return &code;
    return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr const char* DialogSuffix = ".bvorn";

} // namespace

std::optional<std::string> DialogStateCodec::getKey(const DialogConditionState& state)
{
    const ModeCode* code = findMode(state.mode);
    if (code == nullptr || !code->saved)
        return std::nullopt;
    return code->prefix + state.dialog + std::to_string(state.line) + state.actor;
}

int DialogStateCodec::getValue(DialogConditionMode mode)
{
    const ModeCode* code = findMode(mode);
    // A mode without a row falls back to 1.
    return code != nullptr ? code->value : 1;
}

bkf::QZPackValue DialogStateCodec::write(const std::vector<DialogConditionState>& states)
{
    bkf::QZPackValue hash(bkf::detail::QZPackValueType::Hash);
    for (const auto& state : states)
    {
        if (const auto key = getKey(state))
            hash[*key] = getValue(state.mode);
    }
    return hash;
}

std::optional<DialogConditionState> DialogStateCodec::parseState(const std::string& key, const HasEntry& hasEntry)
{
    const ModeCode* code = key.empty() ? nullptr : findPrefix(key[0]);
    if (code == nullptr)
    {
        logWarn("Skipped the dialog state '{}': unknown kind", key);
        return std::nullopt;
    }

    // First guess at the name: everything after the prefix up to the first digit.
    std::size_t end = 1;
    while (end < key.size() && !isDigit(key[end]))
        ++end;
    std::string name = key.substr(1, end - 1);
    while (!hasEntry(name + DialogSuffix))
    {
        if (end >= key.size())
        {
            logWarn("Skipped the dialog state '{}': it names no dialog", key);
            return std::nullopt;
        }
        name += key[end++];
    }

    long line = 0;
    while (end < key.size() && isDigit(key[end]))
    {
        // Accumulation stops once the value passes INT_MAX, but the remaining digits are still
        // consumed, so they never become part of the actor; the line then saturates to INT_MAX.
        if (line <= INT_MAX)
            line = line * 10 + (key[end] - '0');
        ++end;
    }

    DialogConditionState state;
    state.mode = code->mode;
    state.dialog = std::move(name);
    state.line = line > INT_MAX ? INT_MAX : static_cast<int>(line);
    // Whatever follows the digits is the actor key, possibly empty.
    state.actor = key.substr(end);
    return state;
}

std::vector<DialogConditionState> DialogStateCodec::read(const bkf::QZPackValue& hash, const HasEntry& hasEntry)
{
    std::vector<DialogConditionState> states;
    if (!hash.isHash())
        return states;
    for (const auto& member : bkf::detail::HashIterator(hash))
    {
        if (auto state = parseState(member.key(), hasEntry))
            states.push_back(std::move(*state));
    }
    return states;
}

} // namespace bk
