/*
 * Collects named frames, optionally trimmed to their visible pixels, and writes them as one packed
 * PNG with a JSON frame list. add finds the bounding box of pixels with nonzero alpha, crops to it
 * and hands the crop and its offset to addPlaced. addPlaced stores frames in a map ordered by name
 * and rejects a repeated name. write packs every stored frame onto shelves, tallest first, in an
 * image whose sides are powers of two. It then draws each frame and records its image rectangle,
 * its offset inside the source and the source size.
 */
#include "assets/SheetBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace brelk::assets {

void SheetBuilder::add(const std::string& name, const Canvas& picture, bool trim)
{
    // The box starts inverted, with mins at the size and maxes at -1, so the first visible pixel
    // sets all four bounds; maxX stays -1 when no pixel is visible.
    int minX = picture.width(), minY = picture.height(), maxX = -1, maxY = -1;
    if (trim)
    {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.at(x, y).a != 0)
                {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
    }
    // A trimmed picture with nothing visible becomes the single pixel at (0,0); an untrimmed one
    // keeps its full size at offset (0,0).
    if (!trim || maxX < 0)
    {
        // untrimmed, or nothing visible: keep one pixel (or the whole picture) so the frame exists
        minX = minY = 0;
        maxX = trim ? 0 : picture.width() - 1;
        maxY = trim ? 0 : picture.height() - 1;
    }
    // Example: in a 68 x 68 picture whose visible pixels span x 10..57 and y 2..66, the crop is 48
    // x 65, placed at (10,2) in a 68 x 68 source.
    addPlaced(name, picture.crop(minX, minY, maxX - minX + 1, maxY - minY + 1),
              Placement{minX, minY, picture.width(), picture.height()});
}

void SheetBuilder::addPlaced(const std::string& name, const Canvas& picture, const Placement& placement)
{
    // emplace leaves the map unchanged when the name already exists, so .second is false exactly
    // on a duplicate.
    if (!m_frames.emplace(name, Frame{picture, placement}).second)
        throw std::logic_error("frame added twice: " + name);
}

void SheetBuilder::write(const std::filesystem::path& folder, const std::string& name) const
{
    // Shelf packing, tallest frames first, one pixel apart.
    std::vector<const std::pair<const std::string, Frame>*> order;
    // Both totals count one gap pixel to the right of and below each frame.
    int area = 0, widest = 0;
    for (const auto& frame : m_frames)
    {
        order.push_back(&frame);
        area += (frame.second.picture.width() + 1) * (frame.second.picture.height() + 1);
        widest = std::max(widest, frame.second.picture.width() + 1);
    }
    // A stable sort keeps frames of equal height in the map's name order, so the layout comes out
    // the same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [](auto* a, auto* b) { return a->second.picture.height() > b->second.picture.height(); });
    // The width is the smallest power of two from 64 whose square holds twice the padded area and
    // that is at least as wide as the widest frame. Example: a padded area of 5000 rejects 64
    // (4096 < 10000) and takes 128.
    int width = 64;
    while (width * width < area * 2 || width < widest)
        width *= 2;

    std::map<std::string, std::pair<int, int>> positions;
    int x = 0, y = 0, shelf = 0;
    for (const auto* frame : order)
    {
        const Canvas& p = frame->second.picture;
        // A frame that would cross the right edge opens a new shelf, one pixel below the tallest
        // frame of the current shelf. Because width >= widest, a frame at x = 0 always fits.
        if (x + p.width() > width)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        positions[frame->first] = {x, y};
        x += p.width() + 1;
        shelf = std::max(shelf, p.height());
    }
    // The height is the smallest power of two from 64 that reaches the bottom of the last shelf.
    int height = 64;
    while (height < y + shelf)
        height *= 2;

    Canvas image(width, height);
    std::ofstream json(folder / (name + ".json"), std::ios::trunc);
    json << "{\"frames\": {\n";
    bool first = true;
    // Frames are drawn and listed in name order, not in packing order; positions supplies each
    // frame's place.
    for (const auto& [frameName, frame] : m_frames)
    {
        const auto [fx, fy] = positions[frameName];
        image.draw(frame.picture, fx, fy);
        const Placement& pl = frame.placement;
        // The "spriteSourceSize" width and height are the cropped size; only x and y come from the
        // placement.
        json << (first ? "" : ",\n") << "  \"" << frameName << "\": {\"frame\": {\"x\": " << fx << ", \"y\": " << fy
             << ", \"w\": " << frame.picture.width() << ", \"h\": " << frame.picture.height()
             << "}, \"spriteSourceSize\": {\"x\": " << pl.x << ", \"y\": " << pl.y << ", \"w\": " << frame.picture.width()
             << ", \"h\": " << frame.picture.height() << "}, \"sourceSize\": {\"w\": " << pl.sourceWidth
             << ", \"h\": " << pl.sourceHeight << "}}";
        first = false;
    }
    json << "\n},\n\"meta\": {\"image\": \"" << name << ".png\", \"size\": {\"w\": " << width << ", \"h\": " << height
         << "}}}\n";
    // The stream is checked after the last write, so a failed JSON throws before any PNG is saved.
    if (!json)
        throw std::runtime_error("cannot write " + (folder / (name + ".json")).string());
    image.savePng(folder / (name + ".png"));
}

} // namespace brelk::assets
