#pragma once

// Builds the animation records of costume files and room descriptions as value trees.

#include <bkf/QZPackValue.h>

#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

class AnimationRecord
{
public:
    explicit AnimationRecord(const std::string& name = {})
    {
        if (!name.empty())
            m_value["name"] = name;
    }

    AnimationRecord& sheet(const std::string& name) { return set("sheet", name); }
    AnimationRecord& fps(bkf::QZPackValue fps) { return set("fps", std::move(fps)); }
    AnimationRecord& loop(bkf::QZPackValue loop) { return set("loop", std::move(loop)); }
    AnimationRecord& flags(int flags) { return set("flags", flags); }
    /// Frame names in play order ("null" is an empty frame).
    AnimationRecord& frames(const std::vector<std::string>& names) { return set("frames", strings(names)); }
    /// "{x,y}" texts, one per frame.
    AnimationRecord& offsets(const std::vector<std::string>& offsets) { return set("offsets", strings(offsets)); }
    /// One element per frame: a trigger text ("@12", "@soundName") or null.
    AnimationRecord& triggers(const std::vector<bkf::QZPackValue>& triggers)
    {
        bkf::QZPackValue array(bkf::detail::QZPackValueType::Array);
        for (const auto& trigger : triggers)
            array.push_back(trigger);
        return set("triggers", std::move(array));
    }
    AnimationRecord& layer(const AnimationRecord& layer)
    {
        m_value["layers"].push_back(layer.value());
        return *this;
    }
    AnimationRecord& set(const std::string& key, bkf::QZPackValue value)
    {
        m_value[key] = std::move(value);
        return *this;
    }

    [[nodiscard]] const bkf::QZPackValue& value() const { return m_value; }

    static bkf::QZPackValue strings(const std::vector<std::string>& names)
    {
        bkf::QZPackValue array(bkf::detail::QZPackValueType::Array);
        for (const auto& name : names)
            array.push_back(name);
        return array;
    }

private:
    bkf::QZPackValue m_value = bkf::QZPackValue(bkf::detail::QZPackValueType::Hash);
};

/// An animation list (the "animations" value) as an array of the records.
inline bkf::QZPackValue animationList(const std::vector<AnimationRecord>& records)
{
    bkf::QZPackValue list(bkf::detail::QZPackValueType::Array);
    for (const auto& record : records)
        list.push_back(record.value());
    return list;
}

} // namespace brelk::testing
