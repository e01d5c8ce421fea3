#pragma once

#include <bkf/Rect.h>

#include <imgui.h>
#include <squirrel.h>

namespace bk {

class Entity;

/// Widgets the debug tools share: the item getter of callback combos and the editable tree of a script
/// table.
class DebugControls
{
public:
    /// The flags of every table of the tools: resizable columns, alternating rows, inner and outer
    /// borders both ways, fixed-fit columns.
    static constexpr ImGuiTableFlags TableFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg |
                                                  ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;

    /// Item getter for a combo over a `std::vector<std::string>`; false for an index outside it.
    static bool stringGetter(void* data, int index, const char** text);

    /// A tree node "name = {}" that, when open, shows every slot of the table and edits strings, integers,
    /// bools and floats in place; nested tables are nested nodes (one level opens per click, so cycles
    /// are harmless). The script VM's stack is left as it was.
    static void createTree(const char* name, HSQOBJECT table);

    /// Drags over an entity's "Position", "Use Position" (present once changed), "Offset" and "Render Offset".
    static void editPlacement(Entity& entity);
    /// A four-int drag over a rectangle's minimum and maximum corners; true when it changed.
    static bool dragRect(const char* label, bkf::Rect<int>& rect);
};

} // namespace bk
