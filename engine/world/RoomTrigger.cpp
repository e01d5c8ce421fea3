/*
 * Watches whether the current actor stands inside an object's hotspot and calls the inside or
 * outside closure whenever that changes. Both closures are referenced for the trigger's lifetime,
 * and their parameter counts and names are read once at construction. Each call runs on a fresh
 * Squirrel thread whose record is handed to the engine. The caller of a closure must not touch the
 * trigger afterwards, because the call may delete it.
 */
#include "world/RoomTrigger.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/RoomTriggerThread.h"

#include <memory>

namespace bk {
namespace {

/// The parameter count (`this` included) and the function name of a closure; 0 and "" for anything
/// else or an anonymous function.
void readClosure(HSQUIRRELVM vm, const HSQOBJECT& closure, int& paramCount, std::string& name)
{
    // The outputs are reset first, so any failure leaves 0 and an empty name.
    paramCount = 0;
    name.clear();
    if (vm == nullptr || sq_type(closure) != OT_CLOSURE)
        return;
    ScriptStackGuard guard(vm);
    sq_pushobject(vm, closure);
    SQUnsignedInteger params = 0;
    SQUnsignedInteger freeVars = 0;
    // The count includes this, so 2 means a closure with one argument, which trigCore fills with
    // the actor.
    if (SQ_SUCCEEDED(sq_getclosureinfo(vm, -1, &params, &freeVars)))
        paramCount = static_cast<int>(params);
    if (SQ_SUCCEEDED(sq_getclosurename(vm, -1)) && sq_gettype(vm, -1) == OT_STRING) {
        const SQChar* text = nullptr;
        SQInteger size = 0;
        if (SQ_SUCCEEDED(sq_getstringandsize(vm, -1, &text, &size)))
            name.assign(text, static_cast<std::size_t>(size));
    }
}

} // namespace

RoomTrigger::RoomTrigger(Engine& engine, Object& object, HSQOBJECT inside, HSQOBJECT outside)
    : m_engine(engine), m_vm(ScriptEngine::m_vm), m_object(object), m_inside(inside), m_outside(outside)
{
    if (m_vm != nullptr) {
        // These references keep the closures alive until the destructor releases them.
        sq_addref(m_vm, &m_inside);
        sq_addref(m_vm, &m_outside);
    }
    readClosure(m_vm, m_inside, m_insideParamCount, m_insideName);
    readClosure(m_vm, m_outside, m_outsideParamCount, m_outsideName);
    // For example, an object "door" with closures "enter" and "leave" gives "door [enter,leave]".
    m_name = object.getName() + " [" + m_insideName + "," + m_outsideName + "]";
    logTrace("add trigger: {}", m_name);
}

RoomTrigger::~RoomTrigger()
{
    logTrace("end room trigger thread: {}", m_name);
    // a VM closed first took every value with it
    if (m_vm != nullptr && ScriptEngine::m_vm == m_vm) {
        sq_release(m_vm, &m_inside);
        sq_release(m_vm, &m_outside);
    }
}

void RoomTrigger::trigCore()
{
    Actor* actor = m_engine.getCurrentActor();
    // Without a current actor nothing is recorded, so a change is noticed at the next call that
    // has one.
    if (actor == nullptr)
        return;
    const bkf::Rect<int> hotspot = m_object.getRealHotspot();
    const glm::vec2 position = actor->getPosition();
    const int x = truncateToInt(position.x);
    const int y = truncateToInt(position.y);
    // The hotspot is half-open: with x from 10 to 20, an actor at x = 20 counts as outside.
    const bool inside = hotspot.min.x <= x && x < hotspot.max.x && hotspot.min.y <= y && y < hotspot.max.y;

    // Closures run only on a change between inside and outside, never on every call.
    if (inside == m_insideState)
        return;
    m_insideState = inside;
    const HSQOBJECT& closure = inside ? m_inside : m_outside;
    // A null closure still records the new state but calls nothing.
    if (sq_type(closure) == OT_NULL)
        return;
    // The closure is first, then the object's table as this, then the actor only for two-parameter
    // closures.
    std::vector<HSQOBJECT> args{closure, m_object.getTable()};
    if ((inside ? m_insideParamCount : m_outsideParamCount) == 2)
        args.push_back(actor->getTable());
    const std::string& closureName = inside ? m_insideName : m_outsideName;
    std::string callName = inside ? "inside" : "outside";
    if (!closureName.empty())
        callName += " " + closureName;
    callTrigger(args, callName);
}

void RoomTrigger::callTrigger(std::vector<HSQOBJECT>& args, const std::string& name)
{
    HSQUIRRELVM thread = createThread();
    if (thread == nullptr || args.empty())
        return;
    // the call may delete the object and this trigger: nothing of it is used afterwards
    const SQInteger top = sq_gettop(thread);
    for (const HSQOBJECT& arg : args)
        sq_pushobject(thread, arg);
    logTrace("call room {} trigger ({})", name, m_name);
    // The parameter count leaves out the closure itself. Errors are raised in the VM, and on
    // failure the thread's stack is set back to where it was.
    if (SQ_FAILED(sq_call(thread, static_cast<SQInteger>(args.size()) - 1, SQFalse, SQTrue))) {
        logError("failed to call room {} trigger", name);
        sq_settop(thread, top);
    }
}

HSQUIRRELVM RoomTrigger::createThread()
{
    if (m_vm == nullptr)
        return nullptr;
    ScriptStackGuard guard(m_vm);
    // The new thread is pushed onto m_vm's stack, and the guard takes it off again on return.
    HSQUIRRELVM thread = sq_newthread(m_vm, 1024);
    HSQOBJECT threadObject;
    sq_resetobject(&threadObject);
    if (thread == nullptr || SQ_FAILED(sq_getstackobj(m_vm, -1, &threadObject)) || sq_type(threadObject) != OT_THREAD) {
        logError("Couldn't get coroutine thread from stack");
        return nullptr;
    }
    // The record is handed to the engine, which owns it from here on.
    auto record = std::make_unique<RoomTriggerThread>(m_vm, m_name, threadObject);
    logTrace("start room trigger thread: {}", m_name);
    m_engine.addThread(std::move(record));
    return thread;
}

} // namespace bk
