#pragma once

// Builds room descriptions (the binary dictionaries a room's "background" names) as value trees;
// `roomDescriptionEntry` gives the pack entry (name + ".klemp", bytes) for a generated pack.

#include "packing/PackWriter.h"

#include <bkf/QZPackValue.h>

#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

/// One hash of a description (the description itself, or a layer, object, scaling or walkbox entry).
class DescriptionRecord
{
public:
    DescriptionRecord& set(const std::string& key, bkf::QZPackValue value)
    {
        m_value[key] = std::move(value);
        return *this;
    }
    /// Appends to an array slot.
    DescriptionRecord& add(const std::string& key, bkf::QZPackValue value)
    {
        m_value[key].push_back(std::move(value));
        return *this;
    }
    [[nodiscard]] const bkf::QZPackValue& value() const { return m_value; }

    static bkf::QZPackValue strings(const std::vector<std::string>& texts)
    {
        bkf::QZPackValue array(bkf::detail::QZPackValueType::Array);
        for (const auto& text : texts)
            array.push_back(text);
        return array;
    }

private:
    bkf::QZPackValue m_value = bkf::QZPackValue(bkf::detail::QZPackValueType::Hash);
};

/// An object entry at a position, with a use position (both required by the reader).
inline DescriptionRecord roomObject(const std::string& name, const std::string& pos = "{10,20}",
                                    const std::string& usepos = "{0,-5}")
{
    DescriptionRecord object;
    object.set("name", name).set("pos", pos).set("usepos", usepos);
    return object;
}

inline DescriptionRecord roomLayer(int zsort, const std::vector<std::string>& frames, bkf::QZPackValue parallax)
{
    DescriptionRecord layer;
    layer.set("zsort", zsort).set("name", DescriptionRecord::strings(frames)).set("parallax", std::move(parallax));
    return layer;
}

inline DescriptionRecord roomWalkbox(const std::string& polygon, const std::string& name = {})
{
    DescriptionRecord walkbox;
    walkbox.set("polygon", polygon);
    if (!name.empty())
        walkbox.set("name", name);
    return walkbox;
}

/// A description of a room of that size on a sheet (no frames yet).
inline DescriptionRecord roomDescription(const std::string& sheet, const std::string& roomsize = "{320,180}",
                                         int height = 0)
{
    DescriptionRecord room;
    room.set("sheet", sheet).set("roomsize", roomsize).set("height", height);
    return room;
}

inline std::pair<std::string, std::string> roomDescriptionEntry(const std::string& background,
                                                                const DescriptionRecord& description)
{
    return {background + ".klemp", brelk::packing::hashBytes(description.value())};
}

} // namespace brelk::testing
