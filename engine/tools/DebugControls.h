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

    /// Begins a tool window (`ImGui::Begin`) that is large enough to show what it holds (as far as the
    /// display allows): it opens so, and grows again whenever what it holds comes to need more room than
    /// it ever needed (a table's rows arriving, a tree opening). A size the user gives it stays until then.
    /// Its fields are as wide as in a window that fits itself (not a share of the window's width, which
    /// would make what it needs grow with it). Ended with `endWindow`.
    static bool beginWindow(const char* name, bool* pOpen = nullptr);
    static void endWindow();
    /// Ends a table begun with `TableFlags` (`ImGui::EndTable`). Its columns keep the width they took
    /// when it was first shown, as resizable columns do: once any holds more than its width, all are
    /// fitted to what they hold again.
    static void endTable();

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
