#pragma once

namespace bk {

/// The fragment stages of the engine's GLSL programs ("#version 100"), as source texts. Every program
/// pairs one with the framework's vertex stage (`bkf::RenderTarget::VertexShaderSource`).
struct Shaders
{
    /// Colours a verb sprite by the green of its texel: up to u_ranges.x the shadow colour, from
    /// u_ranges.y on the highlight colour, in between the normal colour; times the vertex colour. The
    /// fragment stage reads the colours itself.
    static const char* const verbFragmentShaderCode;

    /// Mixes u_texture and u_texture2 by u_fade, waving the picture sideways by u_movement.
    static const char* const fadeFragmentShaderCode;

    /// The room effects 1 to 5: old film, sixteen colours, video tape, ghost, grayscale.
    static const char* const oldFilmFragmentShaderCode;
    static const char* const sixteenColorsFragmentShaderCode;
    static const char* const videoTapeFragmentShaderCode;
    static const char* const ghostFragmentShaderCode;
    static const char* const grayscaleFragmentShaderCode;

    /// The fragment shader of a room effect 1..5; null for any other number.
    static const char* effectFragmentShaderCode(int effect);
};

} // namespace bk
