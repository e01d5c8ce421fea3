#pragma once

#include <squirrel.h>

#include <initializer_list>

namespace bk {

/// One row of a pack's table of natives: the script name and the native.
struct NativeFunction
{
    const SQChar* name;
    SQFUNCTION function;
};

/// Base of the six script API packs. A pack has no data: its natives are static functions listed in
/// one table, and each pack class keeps a static engine pointer that the script engine sets when it
/// registers the pack. Natives read their arguments through `bk::ScriptArgs`, act on the engine or
/// the world and push their result; they hold no game logic of their own.
class Pack
{
public:
    Pack() = default;
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;
    virtual ~Pack();

    /// Registers the pack's natives in the VM, in table order.
    virtual void registerPack() const = 0;

protected:
    /// Registers every row with `bk::ScriptEngine::registerGlobalFunction`, in order.
    static void registerNatives(std::initializer_list<NativeFunction> natives);
};

} // namespace bk
