#pragma once

#include "scripting/Pack.h"

namespace bk {

class Engine;

/// The script functions of rooms: definition, entering, layers, walkboxes, effects, fades, triggers and lights.
class RoomPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;
};

} // namespace bk
