#pragma once

#include "menus/HelpButton.h"
#include "menus/HelpDialog.h"

#include <bkf/Sprite.h>

#include <memory>
#include <string>
#include <vector>

namespace bkf {
class Texture;
}

namespace bk {

struct HelpDialog::Impl
{
    Impl();

    /// Shows the page at that index of the list.
    void displayPage(int index);
    /// "HelpScreen_07_en" for page 7, in the language of the preferences.
    [[nodiscard]] static std::string pictureName(int page);

    Engine* pEngine{nullptr};
    HelpButton back;
    HelpButton previous;
    HelpButton next;
    std::vector<int> pages;
    bkf::Sprite background;
    bkf::Sprite picture;
    int current{0};
    // the textures the sprites show
    std::shared_ptr<bkf::Texture> backgroundTexture;
    std::shared_ptr<bkf::Texture> pictureTexture;
};

} // namespace bk
