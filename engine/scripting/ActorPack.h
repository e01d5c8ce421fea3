#pragma once

#include "scripting/Pack.h"

namespace bk {

class Engine;

/// The script functions of actors: creation, costumes, animation, facing, walking, speech, inventory and the actor slots.
class ActorPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;
};

} // namespace bk
