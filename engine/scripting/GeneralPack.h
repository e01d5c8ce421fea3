#pragma once

#include "scripting/Pack.h"

namespace bk {

class Engine;

/// The general script functions: camera, game state, cutscenes, dialogs, data, strings, random numbers and values.
class GeneralPack final : public Pack
{
public:
    void registerPack() const override;

    /// The engine the natives act on, set when the pack is registered.
    static inline Engine* g_pEngine = nullptr;
};

} // namespace bk
