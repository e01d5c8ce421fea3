/*
 * Turns the packed records of animation lists into Animation values. parseAnimation reads one
 * record: a "sheet" replaces the default sheet for that record and its layers, frames are copied
 * from the sheet and names it lacks become null frames, and layers are parsed recursively. Offsets
 * come from "{x,y}" strings, and each trigger string becomes a function that passes its text to
 * the sink. parseAnimations walks a list and skips null elements. The Entity overload's triggers
 * hold a pointer to the entity.
 */
#include "world/AnimationLoader.h"

#include "services/Locator.h"
#include "world/Entity.h"
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace bk {

namespace {

/// The decimal integer that starts at `pos` (a sign allowed), saturated to the int range; 0 when
/// none starts there. `pos` moves past it.
int readInteger(const std::string& text, std::size_t& pos)
{
    // A position at or past the end reads as 0 without moving.
    if (pos >= text.size())
        return 0;
    const char* begin = text.c_str() + pos;
    char* end = nullptr;
    errno = 0;
    // strtol skips leading white space; when no digits follow, end stays at begin, so pos stays
    // and 0 comes back.
    const long value = std::strtol(begin, &end, 10);
    pos += static_cast<std::size_t>(end - begin);
    // Where long is wider than int, "3000000000" gives INT_MAX.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

/// "{x,y}": x starts after the first character, y after the one character that follows x.
glm::ivec2 readOffset(const bkf::QZPackValue& value)
{
    if (!value.isString())
        return {0, 0};
    const std::string text = value.getString();
    // For "{12,-3}": x is read from index 1 as 12, pos lands on the comma at index 3, and the step
    // past it reads y from index 4 as -3.
    std::size_t pos = 1;
    const int x = readInteger(text, pos);
    pos += 1;
    const int y = readInteger(text, pos);
    return {x, y};
}

SpriteSheetItem readFrame(const bkf::QZPackValue& element, const SpriteSheet& sheet)
{
    const std::string name = element.isString() ? element.getString() : std::string();
    // A name the sheet has is copied with its rect; "null" never looks the sheet up.
    if (name != "null" && sheet.hasRect(name))
        return sheet.getItem(name);
    // "null", a frame the sheet lacks and a frame that is no name draw nothing
    SpriteSheetItem item;
    // Only a name other than "null" is kept on the null item.
    if (name != "null")
        item.name = name;
    item.isNull = true;
    return item;
}

bool readLoop(const bkf::QZPackValue& value)
{
    // Only a numeric value whose int is 1 loops; any other kind of value gives false.
    return (value.isInteger() || value.isDouble()) && value.getInt() == 1;
}

} // namespace

Animation AnimationLoader::parseAnimation(const TriggerSink& sink, const bkf::QZPackValue& record,
                                          const SpriteSheet& defaultSheet)
{
    const SpriteSheet* sheet = &defaultSheet;
    // The sheet named here also becomes the default for this record's layers.
    const bkf::QZPackValue sheetName = record["sheet"];
    if (sheetName.isString()) {
        ResourceManager* resources = Locator<ResourceManager>::get();
        // Naming a sheet needs the resource manager; without it parsing throws.
        if (!resources)
            throw std::logic_error("no resource manager for sheet " + sheetName.getString());
        sheet = &resources->getSpriteSheet(sheetName.getString());
    }

    Animation animation;
    animation.texture = sheet->getTextureName();
    const bkf::QZPackValue name = record["name"];
    if (name.isString())
        animation.name = name.getString();
    animation.loop = readLoop(record["loop"]);
    animation.fps = record["fps"].getInt();
    animation.flags = record["flags"].getInt();

    const bkf::QZPackValue frames = record["frames"];
    if (frames.isArray() || frames.isHash()) {
        animation.frames.reserve(frames.size());
        for (const bkf::QZPackValue& element : frames)
            animation.frames.push_back(readFrame(element, *sheet));
    }

    const bkf::QZPackValue layers = record["layers"];
    if (layers.isArray() || layers.isHash()) {
        animation.layers.reserve(layers.size());
        for (const bkf::QZPackValue& element : layers)
            animation.layers.push_back(element.isNull() ? Animation() : parseAnimation(sink, element, *sheet));
    }

    const bkf::QZPackValue offsets = record["offsets"];
    if (offsets.isArray() || offsets.isHash()) {
        animation.offsets.reserve(offsets.size());
        for (const bkf::QZPackValue& element : offsets)
            animation.offsets.push_back(readOffset(element));
    }

    const bkf::QZPackValue triggers = record["triggers"];
    // A missing or empty "triggers" leaves the animation without triggers; anything else must be
    // an array.
    if (triggers.size() != 0) {
        if (!triggers.isArray())
            throw std::logic_error("This is not an array");
        animation.triggers.reserve(triggers.size());
        for (const bkf::QZPackValue& element : triggers) {
            // A null trigger becomes an empty function, so triggers stay aligned with frame
            // indices.
            if (element.isNull()) {
                animation.triggers.emplace_back();
                continue;
            }
            // Each closure holds its own copy of the sink and the trigger's text.
            animation.triggers.emplace_back([sink, text = element.getString()] { sink(text); });
        }
    }
    return animation;
}

std::vector<Animation> AnimationLoader::parseAnimations(const TriggerSink& sink, const bkf::QZPackValue& list,
                                                        const SpriteSheet& sheet)
{
    std::vector<Animation> animations;
    if (!list.isArray() && !list.isHash())
        return animations;
    for (const bkf::QZPackValue& element : list) {
        // Null elements are dropped, so result indices can differ from list positions.
        if (!element.isNull())
            animations.push_back(parseAnimation(sink, element, sheet));
    }
    return animations;
}

std::vector<Animation> AnimationLoader::parseAnimations(Entity& entity, const bkf::QZPackValue& list,
                                                        const SpriteSheet& sheet)
{
    Entity* owner = &entity;
    return parseAnimations([owner](const std::string& text) { owner->trig(text); }, list, sheet);
}

} // namespace bk
