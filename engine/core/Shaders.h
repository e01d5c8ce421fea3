#pragma once

namespace bk {

/// The engine's GLSL programs ("#version 100"), as source texts. Every program uses `vertexShaderCode`
/// except the verb panel's, whose vertex stage is its own.
struct Shaders
{
    /// Places (a_position, 1) multiplied by u_transform; passes the colour and texture coordinates on.
    static const char* const vertexShaderCode;

    /// Colours a verb sprite by the green of its texel: up to u_ranges.x the shadow colour, from
    /// u_ranges.y on the highlight colour, in between the normal colour; times the vertex colour.
    static const char* const verbVertexShaderCode;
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
