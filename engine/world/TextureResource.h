#pragma once

#include <cstdint>
#include <memory>

namespace bkf {
class Texture;
}

namespace bk {

/// One entry of the texture cache.
struct TextureResource
{
    std::shared_ptr<bkf::Texture> texture;
    /// Bytes of the image file as read (not of the decoded pixels).
    std::uint64_t size{0};
};

} // namespace bk
