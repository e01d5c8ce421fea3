#pragma once

#include <squirrel.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bk {

/// Reads and writes the slots of an engine object's script table on the main script VM
/// (`ScriptEngine::m_vm`). Every operation leaves the VM stack as it found it.
///
/// Reads: "raw" looks at the table's own slots only, the others follow its delegates. Numbers read
/// as the VM converts them (integers, reals, bools and null are numbers; reals are truncated for
/// integers); a slot that is absent or of another kind reads as nothing.
class ScriptTable
{
public:
    /// Whether the table has its own slot of that name.
    static bool hasRaw(const HSQOBJECT& table, const char* key);
    /// Whether the table has its own slot of that name (not through a delegate) that is not null.
    static bool isDefinedRaw(const HSQOBJECT& table, const char* key);
    static std::optional<int> getRawInt(const HSQOBJECT& table, const char* key);
    static std::optional<float> getRawFloat(const HSQOBJECT& table, const char* key);
    /// A string slot's text; a null slot reads as the empty string.
    static std::optional<std::string> getRawString(const HSQOBJECT& table, const char* key);
    /// The same through the table's delegates.
    static std::optional<std::string> getString(const HSQOBJECT& table, const char* key);
    /// The slot's value (not referenced), null when absent.
    static HSQOBJECT getRaw(const HSQOBJECT& table, const char* key);
    /// An integer through the delegates, as the VM converts numbers.
    static std::optional<int> getInt(const HSQOBJECT& table, const char* key);
    /// A bool, integer or float slot (through the delegates) as a bool; nothing for other kinds.
    static std::optional<bool> getBool(const HSQOBJECT& table, const char* key);
    /// Calls `visit(key, value)` for every own slot of the table with a string key, in the table's
    /// order (values not referenced; the table must not change meanwhile).
    template <typename Visit>
    static void forEachSlot(const HSQOBJECT& table, Visit visit)
    {
        for (const auto& [key, value] : getSlots(table))
            visit(key, value);
    }
    static std::vector<std::pair<std::string, HSQOBJECT>> getSlots(const HSQOBJECT& table);

    // Create the slot or replace its value.
    static void setInt(const HSQOBJECT& table, const char* key, int value);
    static void setBool(const HSQOBJECT& table, const char* key, bool value);
    static void setFloat(const HSQOBJECT& table, const char* key, float value);
    static void setString(const HSQOBJECT& table, const char* key, const std::string& value);
    static void setObject(const HSQOBJECT& table, const char* key, const HSQOBJECT& value);
    static void setNull(const HSQOBJECT& table, const char* key);
    /// Makes `delegate` the delegate of the table.
    static void setDelegate(const HSQOBJECT& table, const HSQOBJECT& delegate);

    /// A new empty table holding one reference for the caller.
    static HSQOBJECT newTable();
    /// A shallow copy of the table holding one reference for the caller (null when it is no table).
    static HSQOBJECT clone(const HSQOBJECT& table);
    /// Takes and drops one reference (nothing for a null handle or without a VM).
    static void addRef(HSQOBJECT& object);
    static void release(HSQOBJECT& object);

    /// The main VM (null before the script engine exists).
    static HSQUIRRELVM vm();
};

} // namespace bk
