#pragma once

#include <squirrel.h>

#include <optional>
#include <string>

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
    static std::optional<int> getRawInt(const HSQOBJECT& table, const char* key);
    static std::optional<float> getRawFloat(const HSQOBJECT& table, const char* key);
    /// A string slot's text; a null slot reads as the empty string.
    static std::optional<std::string> getRawString(const HSQOBJECT& table, const char* key);
    /// The same through the table's delegates.
    static std::optional<std::string> getString(const HSQOBJECT& table, const char* key);
    /// The slot's value (not referenced), null when absent.
    static HSQOBJECT getRaw(const HSQOBJECT& table, const char* key);

    // Create the slot or replace its value.
    static void setInt(const HSQOBJECT& table, const char* key, int value);
    static void setBool(const HSQOBJECT& table, const char* key, bool value);
    static void setFloat(const HSQOBJECT& table, const char* key, float value);
    static void setString(const HSQOBJECT& table, const char* key, const std::string& value);
    static void setObject(const HSQOBJECT& table, const char* key, const HSQOBJECT& value);

    /// A new empty table holding one reference for the caller.
    static HSQOBJECT newTable();
    /// Takes and drops one reference (nothing for a null handle or without a VM).
    static void addRef(HSQOBJECT& object);
    static void release(HSQOBJECT& object);

    /// The main VM (null before the script engine exists).
    static HSQUIRRELVM vm();
};

} // namespace bk
