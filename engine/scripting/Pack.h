#pragma once

#include <squirrel.h>

#include <initializer_list>
#include <stdexcept>

namespace bk {

class Engine;

/// One row of a pack's table of natives: the script name and the native.
struct NativeFunction
{
    const SQChar* name;
    SQFUNCTION function;
};

/// Base of the six script API packs. A pack has no data: its natives are static functions listed in
/// one table, and each pack class keeps a static engine pointer that the script engine sets when it
/// registers the pack (`bk::PackOf`). Natives read their arguments through `bk::ScriptArgs`, act on the
/// engine or the world and push their result; they hold no game logic of their own.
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

/// The base of one pack class: its own engine pointer and the one way its natives reach the engine.
template <typename TPack>
class PackOf : public Pack
{
public:
    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;

    /// The engine; without one the native fails with a std::logic_error "no engine available", which the
    /// native adapter raises as a script error.
    static Engine& engine()
    {
        if (g_pEngine == nullptr)
            throw std::logic_error("no engine available");
        return *g_pEngine;
    }
};

} // namespace bk
