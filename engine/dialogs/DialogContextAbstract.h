#pragma once

#include <bkf/TimeSpan.h>

#include <functional>
#include <string>

namespace bk {

/// What an executed dialog statement may do. The wait functions are polled once per update and return
/// true when the wait is over.
class DialogContextAbstract
{
public:
    virtual ~DialogContextAbstract() = default;
    virtual void allowObjects(bool allow) = 0;
    virtual void dialog(const std::string& actor) = 0;
    virtual void execute(const std::string& code) = 0;
    virtual void gotoLabel(const std::string& label) = 0;
    virtual void limit(int max) = 0;
    virtual void override(const std::string& label) = 0;
    virtual void parrot(bool active) = 0;
    virtual std::function<bool()> pause(bkf::TimeSpan time) = 0;
    virtual std::function<bool()> say(const std::string& actor, const std::string& text) = 0;
    virtual void shutup() = 0;
    virtual std::function<bool()> waitFor(const std::string& actor) = 0;
    virtual std::function<bool()> waitWhile(const std::string& condition) = 0;
};

} // namespace bk
