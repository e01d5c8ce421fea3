/*
 * Draws the top block of the "Debug" window. It shows a combo listing every value on the script
 * VM's stack described by type, the cutscene and dialog state, and the mouse position in room and
 * screen terms. It also holds a game-speed slider stored in user preferences, the debug switches,
 * and checkboxes for the tool windows. Those checkboxes write through references to open flags
 * owned elsewhere, so ticking one opens the window its owner draws. The stack list is cleared and
 * rebuilt on every render before the combo uses it.
 */
#include "tools/GeneralTools.h"

#include "core/DebugFeatures.h"
#include "core/Engine.h"
#include "dialogs/DialogManager.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "scripting/ThreadBase.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/Util.h"
#include "tools/DebugControls.h"
#include "world/Room.h"

#include <imgui.h>

#include <sstream>

namespace bk {

namespace {

/// What a table is, by its own "_id" slot.
std::string describeTable(HSQUIRRELVM v, const HSQOBJECT& table)
{
    // The guard restores the stack on every return, including the early ones taken after the table
    // and the "_id" value were pushed.
    const ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    sq_pushstring(v, "_id", -1);
    int id = 0;
    // sq_rawget bypasses delegates, so only the table's own "_id" counts. A missing slot, or one
    // that cannot be read as int, falls back to "table".
    if (SQ_FAILED(sq_rawget(v, -2)) || !ScriptEngine::get<int>(-1, id))
        return "table";
    // Ranges are tested in ascending order. For example, id 2500 is a room and 150000 is a light,
    // while 999 or 8000000 stays "table".
    if (id >= 1000 && id <= 1999)
        return "actor";
    if (id >= 2000 && id <= 2999)
        return "room";
    if (id >= 3000 && id <= 99999)
        return "object";
    if (id >= 100000 && id <= 199999)
        return "light";
    if (id >= 200000 && id <= 299999)
        return "sound";
    if (id >= 300000 && id <= 7999999)
        return "thread table";
    return "table";
}

/// "closure: name source [line]", "null" and "-null" standing for a missing name or source.
std::string describeClosure(HSQUIRRELVM v, SQInteger index)
{
    const ScriptStackGuard guard(v);
    std::string name = "null";
    // On success the name is pushed, read, and then popped. A name that is not a string leaves
    // "null" in place.
    if (SQ_SUCCEEDED(sq_getclosurename(v, index)))
    {
        const SQChar* text = nullptr;
        if (sq_gettype(v, -1) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr)
            name = text;
        sq_pop(v, 1);
    }
    std::string source = "-null";
    SQInteger line = 0;
    SQFunctionInfo info{};
    if (SQ_SUCCEEDED(sq_getclosurefunctioninfo(v, index, &info)))
    {
        // the runtime names a missing source "unknown"
        if (info.source != nullptr && std::string(info.source) != "unknown")
            source = info.source;
        // When function info cannot be read, line stays 0 and the source stays "-null", giving
        // "closure: null -null [0]" for a closure with no name either.
        line = info.line;
    }
    return "closure: " + name + " " + source + " [" + std::to_string(line) + "]";
}

// Turns the stack value at index into one line of text. The index may be negative, counting from
// the top, as getStack passes it.
std::string describe(HSQUIRRELVM v, SQInteger index)
{
    HSQOBJECT object;
    sq_getstackobj(v, index, &object);
    switch (sq_type(object))
    {
    case OT_NULL:
        return "null";
    case OT_INTEGER:
        return std::to_string(sq_objtointeger(&object));
    case OT_FLOAT: {
        std::ostringstream stream;
        stream << sq_objtofloat(&object);
        return stream.str();
    }
    case OT_BOOL:
        return sq_objtobool(&object) != SQFalse ? "true" : "false";
    case OT_STRING:
        return sq_objtostring(&object);
    case OT_ARRAY:
        return "array";
    case OT_CLOSURE:
        return describeClosure(v, index);
    case OT_NATIVECLOSURE:
        return "native closure";
    case OT_GENERATOR:
        return "generator";
    case OT_THREAD: {
        std::string text = "thread";
        // The engine thread's name is appended only when an entity manager exists and knows this
        // VM; otherwise the text is just "thread".
        HSQUIRRELVM thread = nullptr;
        const EntityManager* pEntities = Locator<EntityManager>::get();
        if (pEntities != nullptr && SQ_SUCCEEDED(sq_getthread(v, index, &thread)))
            if (const ThreadBase* pThread = pEntities->getThreadFromVm(thread); pThread != nullptr)
                text += " " + pThread->getName();
        return text;
    }
    case OT_WEAKREF:
        return "weak ref";
    case OT_TABLE:
        // Tables are told apart only by their "_id" range.
        return describeTable(v, object);
    case OT_USERDATA:
        return "user data";
    case OT_INSTANCE:
        return "instance";
    case OT_USERPOINTER:
        return "userpointer";
    default:
        return "?";
    }
}

const char* dialogStateText(DialogState state)
{
    switch (state)
    {
    case DialogState::Active:
        return "yes";
    case DialogState::WaitingForChoice:
        return "waiting for choice";
    // Any state other than Active and WaitingForChoice reads "no".
    default:
        return "no";
    }
}

} // namespace

GeneralTools::GeneralTools(Engine& engine, bool& textures, bool& console, bool& globals, bool& sounds,
                           bool& threads, bool& actors, bool& objects)
    : m_engine(engine), m_textures(textures), m_console(console), m_globals(globals), m_sounds(sounds),
      m_threads(threads), m_actors(actors), m_objects(objects)
{
}

// Appends without clearing; render clears m_stack first. With no VM nothing is added.
void GeneralTools::getStack(std::vector<std::string>& stack)
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr)
        return;
    const SQInteger top = sq_gettop(v);
    // Index -i walks from the top down: with three values, "#1" describes -1 (the top) and "#3"
    // describes -3 (the bottom).
    for (SQInteger i = 1; i <= top; ++i)
        stack.push_back("#" + std::to_string(i) + ": " + describe(v, -i));
}

void GeneralTools::render()
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    m_stack.clear();
    getStack(m_stack);
    // The count in the label reads 0 when there is no VM, matching the empty list.
    const std::string stackLabel = "Stack: " + std::to_string(v != nullptr ? sq_gettop(v) : 0);
    // m_selectedStack is never clamped to the rebuilt list; stringGetter returns false for any
    // index outside it.
    ImGui::Combo(stackLabel.c_str(), &m_selectedStack, &DebugControls::stringGetter, &m_stack,
                 static_cast<int>(m_stack.size()));

    ImGui::Text("In cutscene: %s", m_engine.inCutscene() ? "yes" : "no");
    ImGui::Text("In dialog: %s", dialogStateText(m_engine.getDialogManager().getState()));

    ImGui::Separator();
    const glm::vec2 roomPosition = m_engine.getMousePositionInRoom();
    ImGui::Text("Pos (room): (%.0f, %0.f)", static_cast<double>(roomPosition.x), static_cast<double>(roomPosition.y));
    if (const Room* pRoom = m_engine.getRoom(); pRoom != nullptr)
    {
        // The room position is converted to integers before being mapped against the room's screen
        // size.
        const glm::vec2 screen = toDefaultView(glm::ivec2(roomPosition), pRoom->getScreenSize());
        ImGui::Text("Pos (screen): (%.0f, %0.f)", static_cast<double>(screen.x), static_cast<double>(screen.y));
    }

    ImGui::Separator();
    Preferences& preferences = m_engine.getPreferences();
    // An unset preference reads as 1.0. The slider limits edits to between 0 and 5, and only a
    // change is written back.
    float speed = preferences.getUserPreference(PreferenceNames::BrelkGameSpeedFactor, 1.0f);
    if (ImGui::SliderFloat("Game speed factor", &speed, 0.0f, 5.0f, "%.3f"))
        preferences.setUserPreference(PreferenceNames::BrelkGameSpeedFactor, speed);
    ImGui::Checkbox("Show cursor position", &DebugFeatures::showCursorPosition);
    ImGui::Checkbox("Show hovered object", &DebugFeatures::showHoveredObject);
    ImGui::Checkbox("Show text bounds", &DebugFeatures::showTextBounds);

    // Each checkbox writes through a reference into a flag its tool window reads, so the change
    // shows wherever that window is drawn.
    ImGui::Checkbox("Actors", &m_actors);
    ImGui::Checkbox("Objects", &m_objects);
    ImGui::Checkbox("Sounds", &m_sounds);
    ImGui::Checkbox("Textures", &m_textures);
    ImGui::Checkbox("Threads", &m_threads);
    ImGui::Checkbox("Console", &m_console);
    ImGui::SameLine();
    // This button only sets the flag; the globals window's close button is what clears it.
    if (ImGui::SmallButton("Globals..."))
        m_globals = true;
}

} // namespace bk
