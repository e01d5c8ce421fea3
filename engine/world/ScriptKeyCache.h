#pragma once

#include <squirrel.h>

namespace bk {

/// Keeps the engine's own slot names (the keys it looks up in script tables every frame, such as
/// "_hidden" or "initTouchable") alive as strings of the main script VM. A key no script holds would
/// otherwise be made and freed again on every lookup.
///
/// Keys are found by the address of their text and checked by the text itself, so a buffer that is
/// reused for another name is never mistaken for the old one. The cache holds a fixed number of names;
/// once it is full, further names are pushed as fresh strings, as before. Single-threaded, like the VM.
class ScriptKeyCache
{
public:
    /// Pushes the key as a string on the VM's stack.
    static void push(HSQUIRRELVM vm, const char* key);

    /// Releases every string held for this VM; the VM's owner calls it before closing the VM.
    static void clear(HSQUIRRELVM vm);
};

} // namespace bk
