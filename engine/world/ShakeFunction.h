#pragma once

#include "core/Function.h"

#include <glm/vec2.hpp>

#include <functional>

namespace bk {

/// Moves an entity's shake offset round an ellipse forever.
class ShakeFunction : public Function
{
public:
    ShakeFunction(std::function<void(const glm::vec2&)> setter, float amount);
    bool isElapsed() override { return false; }
    void operator()(const bkf::TimeSpan& elapsed) override;

private:
    std::function<void(const glm::vec2&)> m_setter;
    float m_amount;
    float m_angle{0.0f};
};

} // namespace bk
