#pragma once

#include <glm/vec2.hpp>

#include <string>

namespace bk {

namespace Ast {
class Statement;
}

/// One line of the choice display: the text as shown (without its bullet), the player's choice
/// statement in the same slot (null for an empty slot) and the line's horizontal scroll offset
/// (0 or negative; y stays 0).
struct DialogSlot
{
    std::wstring text;
    const Ast::Statement* pStatement{nullptr};
    glm::vec2 offset{0.0f, 0.0f};
};

} // namespace bk
