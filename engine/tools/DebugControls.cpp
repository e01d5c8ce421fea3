#include "tools/DebugControls.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "world/Entity.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bk {

namespace {

constexpr float ValueColumn = 300.0f;

/// A slot key as text: strings as they are, numbers and bools written out, other keys by their kind.
std::string keyText(const HSQOBJECT& key)
{
    char text[64];
    switch (sq_type(key))
    {
    case OT_STRING:
        return sq_objtostring(&key);
    case OT_INTEGER:
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(sq_objtointeger(&key)));
        return text;
    case OT_FLOAT:
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(sq_objtofloat(&key)));
        return text;
    case OT_BOOL:
        return sq_objtobool(&key) != SQFalse ? "true" : "false";
    default:
        std::snprintf(text, sizeof(text), "(key of type %d)", static_cast<int>(sq_type(key)));
        return text;
    }
}

/// Sets table[key] to the value on top of the stack and pops that value.
void setSlot(HSQUIRRELVM v, const HSQOBJECT& table, const HSQOBJECT& key)
{
    sq_pushobject(v, table);
    sq_pushobject(v, key);
    sq_push(v, -3);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 2);
}

/// Draws one slot whose key and value are on top of the stack (key below value).
void drawSlot(HSQUIRRELVM v, const HSQOBJECT& table)
{
    HSQOBJECT key;
    HSQOBJECT value;
    sq_getstackobj(v, -2, &key);
    sq_getstackobj(v, -1, &value);
    const std::string name = keyText(key);

    ImGui::PushID(name.c_str());
    switch (sq_type(value))
    {
    case OT_STRING: {
        const SQChar* chars = nullptr;
        SQInteger size = 0;
        sq_getstringandsize(v, -1, &chars, &size);
        std::string text(chars, static_cast<std::size_t>(size));
        ImGui::Text("%s = ", name.c_str());
        ImGui::SameLine(ValueColumn);
        if (ImGui::InputText("", &text))
        {
            sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
            setSlot(v, table, key);
        }
        break;
    }
    case OT_INTEGER: {
        long long number = static_cast<long long>(sq_objtointeger(&value));
        const long long step = 1;
        const long long fastStep = 100;
        ImGui::Text("%s = ", name.c_str());
        ImGui::SameLine(ValueColumn);
        if (ImGui::InputScalar("", ImGuiDataType_S64, &number, &step, &fastStep, "%lld"))
        {
            sq_pushinteger(v, static_cast<SQInteger>(number));
            setSlot(v, table, key);
        }
        break;
    }
    case OT_BOOL: {
        bool flag = sq_objtobool(&value) != SQFalse;
        ImGui::Text("%s = ", name.c_str());
        ImGui::SameLine(ValueColumn);
        if (ImGui::Checkbox("", &flag))
        {
            sq_pushbool(v, flag ? SQTrue : SQFalse);
            setSlot(v, table, key);
        }
        break;
    }
    case OT_FLOAT: {
        float number = sq_objtofloat(&value);
        ImGui::Text("%s = ", name.c_str());
        ImGui::SameLine(ValueColumn);
        if (ImGui::InputFloat("", &number, 0.0f, 0.0f, "%.3f"))
        {
            sq_pushfloat(v, number);
            setSlot(v, table, key);
        }
        break;
    }
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        ImGui::Text("%s = code()", name.c_str());
        break;
    case OT_NULL:
        ImGui::Text("%s = (null)", name.c_str());
        break;
    case OT_TABLE:
        DebugControls::createTree(name.c_str(), value);
        break;
    default:
        ImGui::Text("%s = (not managed, type = %d)", name.c_str(), static_cast<int>(sq_type(value)));
        break;
    }
    ImGui::PopID();
}

} // namespace

bool DebugControls::beginWindow(const char* name, bool* pOpen)
{
    ImGuiWindow* pWindow = ImGui::FindWindowByName(name);
    // The debug UI fits a new window to what it holds in its first frames; a table takes a few more to
    // measure its columns, and what a window holds may grow later.
    if (pWindow != nullptr && pWindow->WasActive && !pWindow->Collapsed && pWindow->AutoFitFramesX <= 0 &&
        pWindow->AutoFitFramesY <= 0)
    {
        const ImGuiIO& io = ImGui::GetIO();
        const ImGuiStyle& style = ImGui::GetStyle();
        // its title, between the collapse and close buttons, spans the window
        const float buttons = (ImGui::GetFontSize() + style.ItemInnerSpacing.x) * (pOpen != nullptr ? 2.0f : 1.0f);
        const float title = ImGui::CalcTextSize(name, nullptr, true).x + style.FramePadding.x * 2.0f + buttons;
        // what it held in the last frames, and what surrounds that: padding, title bar, scroll bars
        const ImVec2 held(std::max(pWindow->ContentSizeIdeal.x, title - pWindow->WindowPadding.x * 2.0f),
                          pWindow->ContentSizeIdeal.y);
        const ImVec2 around(pWindow->WindowPadding.x * 2.0f + pWindow->ScrollbarSizes.x,
                            pWindow->WindowPadding.y * 2.0f + pWindow->TitleBarHeight() + pWindow->MenuBarHeight() +
                                pWindow->ScrollbarSizes.y);
        // the most it held so far, which the window keeps
        const ImGuiID mostHeld[] = {ImHashStr("##mostHeldWidth", 0, pWindow->ID),
                                    ImHashStr("##mostHeldHeight", 0, pWindow->ID)};
        bool holdsMore = false;
        for (int axis = 0; axis < 2; ++axis)
        {
            if (held[axis] > pWindow->StateStorage.GetFloat(mostHeld[axis]) + 0.5f)
            {
                pWindow->StateStorage.SetFloat(mostHeld[axis], held[axis]);
                holdsMore = true;
            }
        }
        if (holdsMore)
        {
            ImVec2 size = pWindow->SizeFull;
            for (int axis = 0; axis < 2; ++axis)
            {
                const float widest = io.DisplaySize[axis] - style.DisplaySafeAreaPadding[axis] * 2.0f;
                size[axis] = std::max(size[axis], std::min(held[axis] + around[axis], widest));
            }
            if (size.x != pWindow->SizeFull.x || size.y != pWindow->SizeFull.y)
                ImGui::SetNextWindowSize(size);
        }
    }
    const bool shown = ImGui::Begin(name, pOpen);
    // fields as wide as the debug UI makes them in a window that fits itself to what it holds, so that what
    // the window needs does not grow with it
    ImGui::PushItemWidth(ImGui::GetFontSize() * 16.0f);
    return shown;
}

void DebugControls::endWindow()
{
    ImGui::PopItemWidth();
    ImGui::End();
}

void DebugControls::endTable()
{
    ImGuiTable* pTable = ImGui::GetCurrentTable();
    ImGui::EndTable();
    if (pTable == nullptr)
        return;
    for (int i = 0; i < pTable->ColumnsCount; ++i)
    {
        ImGuiTableColumn& column = pTable->Columns[i];
        if (column.IsEnabled && ImGui::TableGetColumnWidthAuto(pTable, &column) > column.WidthRequest + 0.5f)
        {
            ImGui::TableSetColumnWidthAutoAll(pTable);
            return;
        }
    }
}

bool DebugControls::stringGetter(void* data, int index, const char** text)
{
    const auto& items = *static_cast<const std::vector<std::string>*>(data);
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return false;
    *text = items[static_cast<std::size_t>(index)].c_str();
    return true;
}

void DebugControls::createTree(const char* name, HSQOBJECT table)
{
    // an empty name would be the id of the window itself
    const char* id = name[0] != '\0' ? name : "##unnamed";
    if (!ImGui::TreeNode(id, "%s = {}", name))
        return;
    HSQUIRRELVM v = ScriptEngine::m_vm;
    ImGui::PushID(id);
    if (v != nullptr && sq_type(table) == OT_TABLE)
    {
        const ScriptStackGuard guard(v);
        sq_reservestack(v, 8);
        sq_pushobject(v, table);
        sq_pushnull(v);
        while (SQ_SUCCEEDED(sq_next(v, -2)))
        {
            drawSlot(v, table);
            sq_pop(v, 2);
        }
    }
    ImGui::PopID();
    ImGui::TreePop();
}

} // namespace bk

namespace bk {

void DebugControls::editPlacement(Entity& entity)
{
    glm::vec2 position = entity.getPosition();
    if (ImGui::DragFloat2("Position", &position.x, 1.0f, 0.0f, 0.0f, "%.3f"))
        entity.setPosition(position);
    glm::vec2 usePosition = entity.getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    if (ImGui::DragFloat2("Use Position", &usePosition.x, 1.0f, 0.0f, 0.0f, "%.3f"))
        entity.setUsePosition(usePosition);
    glm::vec2 offset = entity.getOffset();
    if (ImGui::DragFloat2("Offset", &offset.x, 1.0f, 0.0f, 0.0f, "%.3f"))
        entity.setOffset(offset);
    glm::ivec2 renderOffset = entity.getRenderOffset();
    if (ImGui::DragInt2("Render Offset", &renderOffset.x, 1.0f, 0, 0, "%d"))
        entity.setRenderOffset(renderOffset);
}

bool DebugControls::dragRect(const char* label, bkf::Rect<int>& rect)
{
    int corners[4] = {rect.min.x, rect.min.y, rect.max.x, rect.max.y};
    if (!ImGui::DragInt4(label, corners, 1.0f, 0, 0, "%d"))
        return false;
    rect = bkf::Rect<int>({corners[0], corners[1]}, {corners[2], corners[3]});
    return true;
}

} // namespace bk
