#pragma once

#include <bkf/TimeSpan.h>

#include <functional>
#include <string>

namespace bk {

/// The game side of the dialog player: speech, pauses and script code. The wait functions it returns
/// are polled once per update and return true when the wait is over.
class DialogScriptAbstract
{
public:
    virtual ~DialogScriptAbstract() = default;
    virtual std::function<bool()> pause(bkf::TimeSpan time) = 0;
    virtual std::function<bool()> say(const std::string& actor, const std::string& text) = 0;
    virtual void shutup() = 0;
    virtual std::function<bool()> waitFor(const std::string& actor) = 0;
    virtual std::function<bool()> waitWhile(const std::string& condition) = 0;
    virtual void execute(const std::string& code) = 0;
    virtual bool executeCondition(const std::string& code) const = 0;
};

} // namespace bk
