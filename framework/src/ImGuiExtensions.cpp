/*
 * Adapts Dear ImGui widgets to the framework's Color, glm vector and Rect types. Each wrapper
 * copies the value into the plain array that ImGui edits, calls the widget, copies the array back
 * and returns ImGui's changed flag.
 */
#include <bkf/ImGuiExtensions.h>

namespace bkf::ImGui {

bool ColorEdit3(const char* label, Color* color, int flags)
{
    float rgb[3] = {color->r, color->g, color->b};
    const bool changed = ::ImGui::ColorEdit3(label, rgb, flags);
    // The value is written back on every call, whether or not it was edited; alpha is never
    // touched by this three-channel editor.
    color->r = rgb[0];
    color->g = rgb[1];
    color->b = rgb[2];
    return changed;
}

bool ColorEdit4(const char* label, Color* color, int flags)
{
    float rgba[4] = {color->r, color->g, color->b, color->a};
    const bool changed = ::ImGui::ColorEdit4(label, rgba, flags);
    *color = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return changed;
}

bool ColorPicker4(const char* label, Color* color, int flags, const Color* reference)
{
    float rgba[4] = {color->r, color->g, color->b, color->a};
    // Filled only when a reference colour is given; otherwise ImGui receives a null reference
    // pointer.
    float referenceRgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (reference != nullptr)
    {
        referenceRgba[0] = reference->r;
        referenceRgba[1] = reference->g;
        referenceRgba[2] = reference->b;
        referenceRgba[3] = reference->a;
    }
    const bool changed = ::ImGui::ColorPicker4(label, rgba, flags, reference != nullptr ? referenceRgba : nullptr);
    *color = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return changed;
}

bool ColorButton(const char* description, const Color& color, int flags, ::ImVec2 size)
{
    return ::ImGui::ColorButton(description, ImVec4(color), flags, size);
}

bool InputInt2(const char* label, glm::ivec2* value, int flags)
{
    int xy[2] = {value->x, value->y};
    const bool changed = ::ImGui::InputInt2(label, xy, flags);
    *value = {xy[0], xy[1]};
    return changed;
}

bool InputInt4(const char* label, Rect<int>* rect, int flags)
{
    // The four fields are min.x, min.y, max.x, max.y in that order, so a rect from (1,2) to (3,4)
    // shows 1 2 3 4.
    int values[4] = {rect->min.x, rect->min.y, rect->max.x, rect->max.y};
    const bool changed = ::ImGui::InputInt4(label, values, flags);
    rect->min = {values[0], values[1]};
    rect->max = {values[2], values[3]};
    return changed;
}

bool InputFloat2(const char* label, glm::vec2* value, const char* format, int flags)
{
    float xy[2] = {value->x, value->y};
    const bool changed = ::ImGui::InputFloat2(label, xy, format, flags);
    *value = {xy[0], xy[1]};
    return changed;
}

::ImVec4 ImVec4(const Color& color)
{
    // Channels pass through in r, g, b, a order.
    return ::ImVec4(color.r, color.g, color.b, color.a);
}

} // namespace bkf::ImGui
