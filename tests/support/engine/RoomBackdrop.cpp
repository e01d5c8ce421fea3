/*
 * Turns a generated sprite sheet into a room layer's backdrop by copying each of its frames into
 * the layer's tiles.
 */
#include "RoomBackdrop.h"

#include <world/RoomLayer.h>
#include <world/SpriteSheetItem.h>

namespace brelk::testing {

void setBackdrop(bk::RoomLayer& layer, const std::string& textureName, const SpriteSheetWriter& sheet, int height)
{
    layer.setTexture(textureName);
    layer.height = height;
    // Earlier tiles are dropped, so calling this again replaces the backdrop.
    layer.tiles.clear();
    for (const auto& frame : sheet.frames())
        layer.tiles.push_back(bk::SpriteSheetItem{frame.name, frame.frame, frame.spriteSourceSize, frame.sourceSize});
}

} // namespace brelk::testing
