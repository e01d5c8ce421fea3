#pragma once

#include "core/Function.h"

#include <functional>

namespace bk {

/// Swings an entity's jiggle angle (degrees) forever.
class JiggleFunction : public Function
{
public:
    JiggleFunction(std::function<void(float)> setter, float amount);
    bool isElapsed() override { return false; }
    void operator()(const bkf::TimeSpan& elapsed) override;

private:
    std::function<void(float)> m_setter;
    float m_amount;
    float m_angle{0.0f};
};

} // namespace bk
