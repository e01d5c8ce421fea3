#pragma once

#include "core/Trigger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bk {

class Engine;
class SoundDefinition;

/// A numbered trigger of an actor or object that plays one of its sounds, picked at random, each
/// time an animation frame fires it. Every trigger draws from its own minimal standard generator
/// (Park and Miller) started at 1, so each one repeats the same sequence of picks.
class SoundTrigger final : public Trigger
{
public:
    /// `sounds` must hold at least one definition; `entityId` is the emitting entity.
    SoundTrigger(Engine& engine, const std::vector<std::shared_ptr<SoundDefinition>>& sounds, int entityId);
    ~SoundTrigger() override;

    /// "SoundTrigger " followed by every sound's path, each one followed by ",".
    [[nodiscard]] std::string getName() override;

    /// The id of the sound last started for each entry (0 before the first).
    [[nodiscard]] const std::vector<int>& getLastIds() const { return m_lastIds; }

    /// The generator's next index in 0..count-1: the state advances (state x 16807 mod 2147483647)
    /// until it falls below the largest multiple of count's share of the range.
    static int pick(std::uint32_t& state, int count);

protected:
    /// Plays the picked sound once for the entity on the engine's sound manager.
    void trigCore() override;

private:
    Engine& m_engine;
    int m_entityId;
    std::vector<std::shared_ptr<SoundDefinition>> m_sounds;
    std::vector<int> m_lastIds;
    std::uint32_t m_state{1};
    std::string m_name;
};

} // namespace bk
