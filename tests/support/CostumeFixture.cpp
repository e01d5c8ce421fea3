/*
 * Builds a test costume from a generated sprite sheet of five named frames and a list of animation
 * records, then yields three pack entries: the costume value, the sheet's JSON and its PNG. The
 * constructor fills the sheet; animation, standard and record append records in call order;
 * fileSheet replaces the sheet value written into the costume; value, entries and addTo only read
 * this state.
 */
#include "CostumeFixture.h"

namespace brelk::testing {

CostumeBuilder::CostumeBuilder(std::string sheetName) : m_sheetName(std::move(sheetName)), m_fileSheet(m_sheetName)
{
    m_sheet.add("body", BodyWidth, BodyHeight, {200, 120, 60, 255});
    m_sheet.add("face", 10, 10, {240, 200, 160, 255});
    m_sheet.add("mouth", 4, 2, {160, 40, 40, 255});
    m_sheet.add("eyes", 6, 2, {20, 20, 20, 255});
    m_sheet.add("lids", 6, 2, {240, 200, 160, 255});
}

std::vector<std::string> CostumeBuilder::layerNames()
{
    return {"head", "head1", "head2", "head3", "head4", "head5", "head6", "eyes_left", "eyes_right", "blink"};
}

CostumeBuilder& CostumeBuilder::animation(const std::string& name, int frames, int fps)
{
    AnimationRecord record(name);
    // The body repeats "body" once per frame; each layer from layerNames gets one frame: "head"
    // shows "face", "blink" shows "lids", names starting with "eyes_" show "eyes", and every other
    // layer shows "mouth".
    record.frames(std::vector<std::string>(static_cast<std::size_t>(frames), "body")).fps(fps);
    for (const std::string& layer : layerNames()) {
        std::string frame = "mouth";
        if (layer == "head")
            frame = "face";
        else if (layer == "blink")
            frame = "lids";
        else if (layer.rfind("eyes_", 0) == 0)
            frame = "eyes";
        record.layer(AnimationRecord(layer).frames({frame}));
    }
    m_records.push_back(record);
    return *this;
}

CostumeBuilder& CostumeBuilder::standard()
{
    // Adds 15 records, five per facing: stand with 1 frame, walk with 4, and three reaches with 2
    // each, e.g. "reach_low_right".
    for (const char* facing : {"front", "back", "right"}) {
        const std::string suffix = std::string("_") + facing;
        animation("stand" + suffix, 1);
        animation("walk" + suffix, 4);
        for (const char* height : {"high", "med", "low"})
            animation(std::string("reach_") + height + suffix, 2);
    }
    return *this;
}

CostumeBuilder& CostumeBuilder::record(const AnimationRecord& record)
{
    m_records.push_back(record);
    return *this;
}

CostumeBuilder& CostumeBuilder::fileSheet(bkf::QZPackValue sheet)
{
    m_fileSheet = std::move(sheet);
    return *this;
}

bkf::QZPackValue CostumeBuilder::value() const
{
    bkf::QZPackValue file(bkf::detail::QZPackValueType::Hash);
    // A null sheet value leaves the "sheet" key out of the costume.
    if (!m_fileSheet.isNull())
        file["sheet"] = m_fileSheet;
    file["animations"] = animationList(m_records);
    return file;
}

std::vector<std::pair<std::string, std::string>> CostumeBuilder::entries(const std::string& costumeName) const
{
    return {{costumeName + ".json", brelk::packing::hashBytes(value())},
            {m_sheetName + ".json", m_sheet.json()},
            {m_sheetName + ".png", m_sheet.pngBytes()}};
}

void CostumeBuilder::addTo(PackWriter& pack, const std::string& costumeName) const
{
    for (auto& [name, bytes] : entries(costumeName))
        pack.add(name, bytes);
}

} // namespace brelk::testing
