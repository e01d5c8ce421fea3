#pragma once

#include "core/Trigger.h"

#include <squirrel.h>

#include <string>
#include <vector>

namespace bk {

class Engine;
class Object;

/// Calls script code when the current actor steps onto an object's hotspot and when it steps off:
/// tested once per frame by the object's update. Each call runs on a new coroutine that the engine
/// keeps as a room-local thread, so the code may wait like any script thread.
class RoomTrigger final : public Trigger
{
public:
    /// `outside` may be null. Both closures are referenced while the trigger lives.
    RoomTrigger(Engine& engine, Object& object, HSQOBJECT inside, HSQOBJECT outside);
    ~RoomTrigger() override;

    /// The object's name + " [" + inside name + "," + outside name + "]".
    [[nodiscard]] std::string getName() override { return m_name; }
    [[nodiscard]] const HSQOBJECT& getInside() const { return m_inside; }
    [[nodiscard]] const HSQOBJECT& getOutside() const { return m_outside; }

    /// Runs args[0] with the other elements as its `this` and arguments on a new coroutine; `name`
    /// goes into the log lines.
    void callTrigger(std::vector<HSQOBJECT>& args, const std::string& name);
    /// A new coroutine handed to the engine as a thread record; null (logged) when it cannot be made.
    HSQUIRRELVM createThread();

protected:
    /// One test of the current actor against the object's hotspot.
    void trigCore() override;

private:
    Engine& m_engine;
    HSQUIRRELVM m_vm;
    Object& m_object;
    HSQOBJECT m_inside;
    HSQOBJECT m_outside;
    bool m_insideState{false};
    int m_insideParamCount{0};
    int m_outsideParamCount{0};
    std::string m_insideName;
    std::string m_outsideName;
    std::string m_name;
};

} // namespace bk
