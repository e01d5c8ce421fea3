#pragma once

#include "scripting/Pack.h"

namespace bk {

class Engine;

/// The script functions of objects: creation, state, hotspots, motion, look and inventory.
class ObjectPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;
};

} // namespace bk
