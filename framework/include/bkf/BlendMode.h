#pragma once

#include <cstdint>

namespace bkf {

/// How the colour of a draw is combined with the colour already in the target, separately for the
/// colour channels and for alpha.
struct BlendMode
{
    enum Factor : std::uint32_t
    {
        Zero,
        One,
        SrcColor,
        OneMinusSrcColor,
        DstColor,
        OneMinusDstColor,
        SrcAlpha,
        OneMinusSrcAlpha,
        DstAlpha,
        OneMinusDstAlpha,
    };

    enum Equation : std::uint32_t
    {
        Add,
        Subtract,
        ReverseSubtract,
    };

    Factor colorSrcFactor{SrcAlpha};
    Factor colorDstFactor{OneMinusSrcAlpha};
    Equation colorEquation{Add};
    Factor alphaSrcFactor{One};
    Factor alphaDstFactor{OneMinusSrcAlpha};
    Equation alphaEquation{Add};

    /// Ordinary alpha blending.
    constexpr BlendMode() = default;
    /// The same factors and equation for colour and alpha.
    constexpr BlendMode(Factor sourceFactor, Factor destinationFactor, Equation equation = Add)
        : colorSrcFactor(sourceFactor), colorDstFactor(destinationFactor), colorEquation(equation),
          alphaSrcFactor(sourceFactor), alphaDstFactor(destinationFactor), alphaEquation(equation)
    {
    }
    constexpr BlendMode(Factor colorSource, Factor colorDestination, Equation colorEq, Factor alphaSource,
                        Factor alphaDestination, Equation alphaEq)
        : colorSrcFactor(colorSource), colorDstFactor(colorDestination), colorEquation(colorEq),
          alphaSrcFactor(alphaSource), alphaDstFactor(alphaDestination), alphaEquation(alphaEq)
    {
    }

    friend constexpr bool operator==(const BlendMode& l, const BlendMode& r)
    {
        return l.colorSrcFactor == r.colorSrcFactor && l.colorDstFactor == r.colorDstFactor &&
               l.colorEquation == r.colorEquation && l.alphaSrcFactor == r.alphaSrcFactor &&
               l.alphaDstFactor == r.alphaDstFactor && l.alphaEquation == r.alphaEquation;
    }
    friend constexpr bool operator!=(const BlendMode& l, const BlendMode& r) { return !(l == r); }
};

} // namespace bkf
