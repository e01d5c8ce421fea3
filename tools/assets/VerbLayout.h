#pragma once

// The sample game's verbs: which verb sits on which of the nine buttons of the verb panel. The art
// generator draws the labels from this table and writes it as the script "Verbs.nut", so the pictures
// and the game's verb definitions cannot disagree.

#include <string>
#include <vector>

namespace brelk::assets {

class VerbLayout
{
public:
    static constexpr int ButtonWidth = 213;
    static constexpr int ButtonHeight = 51;

    struct Button
    {
        int slot;          ///< 0 walk to (no button), 1 to 9 the buttons
        std::string constant;  ///< the script constant of the verb id
        std::string image; ///< frame base name in "VerbSheet"
        std::string func;  ///< script function run on the object
        int textId;        ///< the verb's name in the text table
        int keyTextId;     ///< the text holding the verb's shortcut key (one character), 0 for none
        std::string label; ///< what the button shows
        int x;             ///< top-left corner of the button on the 1280 x 720 screen
        int y;
    };

    /// The ten verbs, slot 0 (walk to) first.
    static const std::vector<Button>& buttons();

    /// The script "Verbs.nut": an array `verbDefinitions` of verb tables in slot order.
    static std::string script();
};

} // namespace brelk::assets
