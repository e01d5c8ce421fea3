#pragma once

namespace bk {

/// The process-wide services of the engine.
class Services
{
public:
    /// Creates and publishes, in this order: logger, random numbers, commands, achievements,
    /// preferences, engine settings (which then mount the packs), entity ids, sounds, text table,
    /// resources.
    static void init();
    /// Releases them in reverse order of creation.
    static void release();
};

} // namespace bk
