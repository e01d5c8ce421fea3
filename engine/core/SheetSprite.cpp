/*
 * Sets a sprite to one named frame of a sheet, taking the texture from the resource manager by the
 * sheet's texture name.
 */
#include "core/SheetSprite.h"

#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include <bkf/Sprite.h>

namespace bk {

const bkf::Texture* getSheetTexture(ResourceManager* pResourceManager, const SpriteSheet& sheet)
{
    if (pResourceManager == nullptr || sheet.getTextureName().empty())
        return nullptr;
    // the cache keeps the texture alive
    return pResourceManager->tryGetTexture(sheet.getTextureName()).get();
}

bool setSheetFrame(bkf::Sprite& sprite, ResourceManager* pResourceManager, const SpriteSheet& sheet,
                   const std::string& frame)
{
    // Both checks come before any change to the sprite, so a false result leaves it exactly as it
    // was.
    if (!sheet.hasRect(frame))
        return false;
    const bkf::Texture* pTexture = getSheetTexture(pResourceManager, sheet);
    if (pTexture == nullptr)
        return false;
    sprite.setTexture(*pTexture, false);
    sprite.setTextureRect(sheet.getRect(frame));
    return true;
}

} // namespace bk
