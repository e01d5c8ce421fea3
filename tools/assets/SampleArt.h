#pragma once

// The sample game's pictures, drawn from simple shapes: the interface sheets the engine names, the
// rooms, the two actors' costumes and the help screens. Everything lands in one output folder.

#include "assets/Canvas.h"
#include "assets/FontMaker.h"

#include <filesystem>
#include <map>
#include <string>

namespace brelk::assets {

/// The dark ink of outlines and panels that every picture of the sample shares.
inline const Rgba Ink = Rgba::hex(0x201828);

class SampleArt
{
public:
    /// `texts`: the game's text table by id (the keyboard help shows the verbs' shortcut keys from it).
    SampleArt(std::filesystem::path out, const FontMaker& labels, const std::map<int, std::string>& texts)
        : m_out(std::move(out)), m_labels(labels), m_texts(texts)
    {
    }

    /// "GameSheet" (cursors, panel backing, inventory slots, scroll arrows, actor icons), "VerbSheet",
    /// "InventoryItems" and "SaveLoadSheet".
    void writeInterface() const;
    /// The help pictures "HelpScreen_bg" and "HelpScreen_01_en" to "HelpScreen_16_en".
    void writeHelpScreens() const;
    /// The room sheets of the start screen, the workshop and the quay.
    void writeRooms() const;
    /// The sheets and costume sources of the two actors.
    void writeCostumes() const;

private:
    std::filesystem::path m_out;
    const FontMaker& m_labels;
    const std::map<int, std::string>& m_texts;
};

} // namespace brelk::assets
