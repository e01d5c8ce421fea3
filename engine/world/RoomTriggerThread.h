#pragma once

#include "scripting/ThreadBase.h"

#include <squirrel.h>

#include <string>

namespace bk {

/// The engine's record of one call of a room trigger's closure: a coroutine of the main VM, local to
/// the room (stopped when the engine leaves it). Holds a reference to the coroutine while it lives.
class RoomTriggerThread final : public ThreadBase
{
public:
    RoomTriggerThread(HSQUIRRELVM vm, std::string name, HSQOBJECT thread);
    ~RoomTriggerThread() override;

    [[nodiscard]] HSQUIRRELVM getThread() const override;
    [[nodiscard]] std::string getName() const override { return m_name; }

private:
    HSQUIRRELVM m_vm;
    std::string m_name;
    HSQOBJECT m_thread;
};

} // namespace bk
