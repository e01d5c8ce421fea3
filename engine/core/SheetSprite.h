#pragma once

#include <string>

namespace bkf {
class Sprite;
class Texture;
} // namespace bkf

namespace bk {

class ResourceManager;
class SpriteSheet;

/// The picture of a sheet, or null (logged once) when it cannot be read.
const bkf::Texture* getSheetTexture(ResourceManager* pResourceManager, const SpriteSheet& sheet);

/// Shows the sheet's frame with the sprite. False, with the sprite untouched, when the sheet lacks the
/// frame or its picture cannot be read: the caller then draws nothing for it.
bool setSheetFrame(bkf::Sprite& sprite, ResourceManager* pResourceManager, const SpriteSheet& sheet,
                   const std::string& frame);

} // namespace bk
