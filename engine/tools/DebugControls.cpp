#include "tools/DebugControls.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "world/Entity.h"

#include <imgui_stdlib.h>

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
