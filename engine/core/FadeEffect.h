#pragma once

namespace bk {

/// The screen effect of a fade started by `Engine::fadeTo`.
enum class FadeEffect
{
    None = 0,
    In = 1,
    Out = 2,
    Wobble = 3,
};

} // namespace bk
