#pragma once

#include <bkf/RenderStates.h>

namespace bkf {

class RenderTarget;

/// Base of everything that can be drawn into a render target.
class Drawable
{
public:
    virtual ~Drawable() = default;
    virtual void draw(RenderTarget& target, RenderStates states) const = 0;
};

} // namespace bkf
