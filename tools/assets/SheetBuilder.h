#pragma once

// Packs named pictures into one sprite sheet: the image "<name>.png" and the frame list "<name>.json"
// the engine reads (per frame: "frame" in the image, "spriteSourceSize" inside the untrimmed source,
// "sourceSize").

#include "assets/Canvas.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace brelk::assets {

class SheetBuilder
{
public:
    /// Where a frame sits inside its untrimmed source: the source's size and the frame's offset in it.
    struct Placement
    {
        int x{0};
        int y{0};
        int sourceWidth{0};
        int sourceHeight{0};
    };

    /// Adds a frame whose source is the whole picture; transparent borders are trimmed away and
    /// recorded, so the engine still centres the untrimmed picture.
    void add(const std::string& name, const Canvas& picture, bool trim = true);
    /// Adds a frame placed inside a larger source (verb buttons carry their screen position this way).
    void addPlaced(const std::string& name, const Canvas& picture, const Placement& placement);

    bool has(const std::string& name) const { return m_frames.count(name) != 0; }

    /// Writes "<name>.png" and "<name>.json" into `folder`.
    void write(const std::filesystem::path& folder, const std::string& name) const;

private:
    struct Frame
    {
        Canvas picture;
        Placement placement;
    };
    std::map<std::string, Frame> m_frames;
};

} // namespace brelk::assets
