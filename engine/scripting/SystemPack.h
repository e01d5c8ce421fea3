#pragma once

#include "scripting/Pack.h"

namespace bk {

class Engine;

/// The system script functions: threads, waits, callbacks, input, preferences, logging and includes.
class SystemPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;
};

} // namespace bk
