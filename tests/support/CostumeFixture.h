#pragma once

// Builds costume files: a sprite sheet of solid frames and the binary costume dictionary whose
// animations are named as costumes name them (stand_front, walk_right, reach_high_back, ...), each
// with the layers a costume switches: "head", the mouth shapes "head1" to "head6", "eyes_left",
// "eyes_right" and "blink".

#include "AnimationRecords.h"
#include "PackWriter.h"
#include "SpriteSheetFixture.h"

#include <bkf/QZPackValue.h>

#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

class CostumeBuilder
{
public:
    /// Size of the body frame every animation shows (its source image is the frame itself).
    static constexpr int BodyWidth = 20;
    static constexpr int BodyHeight = 40;

    explicit CostumeBuilder(std::string sheetName = "CostumeSheet");

    /// One animation of `frames` body frames (at `fps`) with the head, mouth, eye and blink layers.
    CostumeBuilder& animation(const std::string& name, int frames = 2, int fps = 10);
    /// stand, walk, reach_high, reach_med and reach_low for the facings front, back and right.
    CostumeBuilder& standard();
    /// Any record, as it stands.
    CostumeBuilder& record(const AnimationRecord& record);
    /// The file's own "sheet" value (the builder's sheet by default; null leaves it out).
    CostumeBuilder& fileSheet(bkf::QZPackValue sheet);

    /// The costume file's dictionary.
    [[nodiscard]] bkf::QZPackValue value() const;
    [[nodiscard]] const std::string& sheetName() const { return m_sheetName; }
    [[nodiscard]] const SpriteSheetWriter& sheet() const { return m_sheet; }

    /// The pack entries: costumeName + ".json" (the dictionary) and the sheet's ".json" and ".png".
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> entries(const std::string& costumeName) const;
    void addTo(PackWriter& pack, const std::string& costumeName) const;

    /// The layer records every built animation carries.
    [[nodiscard]] static std::vector<std::string> layerNames();

private:
    std::string m_sheetName;
    SpriteSheetWriter m_sheet;
    std::vector<AnimationRecord> m_records;
    bkf::QZPackValue m_fileSheet;
};

} // namespace brelk::testing
