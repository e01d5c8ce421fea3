#pragma once

// A room layer's backdrop made of a generated sprite sheet: its frames become the layer's tiles.

#include <SpriteSheetFixture.h>

#include <string>

namespace bk {
class RoomLayer;
}

namespace brelk::testing {

/// Gives the layer the sheet's frames, in order, as its tiles (drawn left to right) over the texture
/// of that name, which must hold the sheet's picture (`SpriteSheetWriter::pngBytes` in the pack).
void setBackdrop(bk::RoomLayer& layer, const std::string& textureName, const SpriteSheetWriter& sheet, int height = 720);

} // namespace brelk::testing
