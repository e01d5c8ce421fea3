#pragma once

#include <cstdint>
#include <string>

namespace bk {

/// The "Textures" window: the textures the resource manager holds, their sizes and owners, and the total.
class TextureTools
{
public:
    TextureTools() = default;

    /// Draws the window while it is open.
    void render();

    /// A byte count as text: "1024.00 B", "1.00 KB", ... up to "TB".
    [[nodiscard]] static std::string convertSize(std::uint64_t size);

    [[nodiscard]] bool& open() { return m_open; }

private:
    bool m_open{false};
};

} // namespace bk
