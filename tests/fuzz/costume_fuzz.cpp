// Reads arbitrary bytes as a costume file (a binary dictionary in a pack) onto an actor, then selects
// states, facings, reach heights and mouth shapes, plays the animations and hit-tests them. A refusal
// is a thrown standard exception, and a refused load leaves the costume as it was.

#include "FuzzEngine.h"

#include "world/Costume.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>

namespace {

// The sheet has a plain frame, one trimmed inside a larger source size, and "huge", whose bounds
// sit at the int32 limits with negative sizes.
const char* const Sheet = R"({"frames": {
    "body": {"frame": {"x": 0, "y": 0, "w": 20, "h": 40}, "spriteSourceSize": {"x": 0, "y": 0, "w": 20, "h": 40},
             "sourceSize": {"w": 20, "h": 40}},
    "face": {"frame": {"x": 20, "y": 0, "w": 10, "h": 10}, "spriteSourceSize": {"x": 2, "y": 3, "w": 10, "h": 10},
             "sourceSize": {"w": 16, "h": 16}},
    "huge": {"frame": {"x": -2147483648, "y": 0, "w": 2147483647, "h": -5},
             "spriteSourceSize": {"x": -2147483648, "y": 2147483647}, "sourceSize": {"w": 2147483647, "h": -1}}}})";

// The empty name and unusual entries are fed to setState like the rest. The loop runs once per
// state.
const std::array<const char*, 9> States{"stand", "walk", "reach", "head", "eyes_left", "eyes_right", "talk", "", "stand_front"};
const std::array<int, 6> Facings{1, 2, 4, 8, 3, -1};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = brelk::fuzz::FuzzEngine::get();
    // Both files are mounted on every run, and Fuzz.json holds the input.
    fuzz.mount({{"FuzzSheet.json", Sheet}, {"Fuzz.json", std::string(reinterpret_cast<const char*>(data), size)}});
    bk::Actor& actor = fuzz.actor();
    bk::Costume& costume = actor.getCostume();
    // The count and current animation are saved first, so that a refused load can be checked to
    // have changed neither.
    const std::size_t animations = costume.getAnimations().size();
    const bk::Animation* current = costume.getAnimation();
    try {
        // Even-length inputs load with the sheet; odd-length ones use an empty sheet name.
        actor.setCostume("Fuzz", size % 2 == 0 ? "FuzzSheet" : "");
    } catch (const std::exception&) {
        if (costume.getAnimations().size() != animations || costume.getAnimation() != current)
            __builtin_trap();
        return 0;
    }
    const std::uint8_t seed = size > 0 ? data[0] : 0;
    actor.setPosition({100.0f, 100.0f});
    for (std::size_t i = 0; i < States.size(); ++i) {
        costume.setFacing(static_cast<bk::Facing>(Facings[(i + seed) % Facings.size()]));
        costume.setState(States[i], (i + seed) % 2 == 0);
        // The head index runs from -1 to 6. With seed 0 and i 0, it is 0 % 8 - 1 = -1.
        costume.setHeadIndex(static_cast<int>(i + seed) % 8 - 1);
        costume.setReachState(static_cast<bk::Reaching>((i + seed) % 4));
        // The facing lock (from i == 3) and the new animation names (from i == 5) stay in force
        // for the states after them.
        if (i == 3)
            costume.lockFacing(bk::Facing::RIGHT, bk::Facing::RIGHT, bk::Facing::FRONT, bk::Facing::FRONT);
        if (i == 5)
            costume.setAnimationNames("face", "walk", "stand", "talk");
        costume.setBlinkRate(0.01f, 0.02f);
        for (int step = 0; step < 3; ++step) {
            // Three updates per state, each followed by a hit test one unit further right.
            actor.update(bkf::TimeSpan(170000));
            (void)actor.contains({100.0f + static_cast<float>(step), 90.0f});
        }
    }
    costume.unlockFacing();
    costume.resetLockFacing();
    costume.setAnimationNames("head", "stand", "walk", "reach");
    return 0;
}
