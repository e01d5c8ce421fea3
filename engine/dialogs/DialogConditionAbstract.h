#pragma once

#include <string>

namespace bk {

/// How the conditions of a dialog statement are tested.
class DialogConditionAbstract
{
public:
    virtual ~DialogConditionAbstract() = default;
    virtual bool isOnce(int line) const = 0;
    virtual bool isShowOnce(int line) const = 0;
    virtual bool isOnceEver(int line) const = 0;
    virtual bool isTempOnce(int line) const = 0;
    virtual bool executeCondition(const std::string& code) const = 0;
};

} // namespace bk
