#pragma once

#include "core/TimeFunction.h"

#include <squirrel.h>

#include <string>

namespace bk {

/// A script function of the root table called once after a delay, with the root table as `this` and
/// an optional argument. The callback holds a reference to the argument in the script VM and releases
/// it when deleted, as long as the VM still lives.
class Callback final : public TimeFunction
{
public:
    Callback(int id, bkf::TimeSpan duration, std::string name, HSQOBJECT argument);
    ~Callback() override;

    void onElapsed() override;

    [[nodiscard]] int getId() const { return m_id; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] HSQOBJECT getArgument() const { return m_argument; }
    /// Whether the script function has been called.
    [[nodiscard]] bool isCalled() const { return m_called; }

private:
    bool m_called{false};
    int m_id;
    std::string m_name;
    HSQOBJECT m_argument;
    /// The VM that holds the argument's reference.
    HSQUIRRELVM m_vm;
};

} // namespace bk
