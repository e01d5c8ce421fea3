// Reads arbitrary bytes as a binary dictionary holding an animation list, then plays the animations
// for a few updates and places their frames as drawing would. A refusal is a thrown standard
// exception (a damaged dictionary, "This is not an array", a sheet that cannot be read).

#include "world/AnimControl.h"
#include "world/AnimDrawable.h"
#include "world/Animation.h"
#include "world/AnimationLoader.h"
#include "world/SpriteSheet.h"

#include <bkf/MemoryStream.h>
#include <bkf/QZPackHashReader.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

const bk::SpriteSheet& sheet()
{
    static const bk::SpriteSheet sheet = [] {
        bk::SpriteSheet s;
        s.parse(R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4},
            "spriteSourceSize": {"x": 1, "y": 2, "w": 4, "h": 4}, "sourceSize": {"w": 8, "h": 9}},
            "b": {"frame": {"x": 4, "y": 0, "w": 2147483647, "h": -5},
            "spriteSourceSize": {"x": -2147483648, "y": 2147483647}, "sourceSize": {"w": 2147483647, "h": 2147483647}}}})");
        return s;
    }();
    return sheet;
}

void play(bk::Animation& animation, bool loop)
{
    bk::AnimControl control;
    control.setAnimation(&animation);
    control.play(loop);
    for (int step = 0; step < 8; ++step) {
        control.update(bkf::TimeSpan(170000 * (step + 1)));
        const int index = animation.frameIndex;
        if (index >= 0 && static_cast<std::size_t>(index) < animation.frames.size()) {
            const glm::ivec2 offset = static_cast<std::size_t>(index) < animation.offsets.size()
                                          ? animation.offsets[static_cast<std::size_t>(index)]
                                          : glm::ivec2(0, 0);
            (void)bk::AnimDrawable::framePlacement(animation.frames[static_cast<std::size_t>(index)], offset,
                                                   step % 2 == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> bytes(data, data + size);
    bkf::MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    int fired = 0;
    try {
        const bkf::QZPackValue value = bkf::QZPackHashReader::read(stream);
        std::vector<bk::Animation> animations = bk::AnimationLoader::parseAnimations(
            [&fired](const std::string&) { ++fired; }, value["animations"], sheet());
        for (std::size_t i = 0; i < animations.size(); ++i)
            play(animations[i], i % 2 == 0);
    } catch (const std::exception&) {
    }
    return 0;
}
