/*
 * Holds GLSL ES 1.00 fragment shader sources as string constants: one that tints a texture by its
 * green channel, one that blends two textures, and five screen effects that
 * effectFragmentShaderCode selects by number. Each source reads v_color and v_texCoords and
 * samples u_texture; the uniforms each one declares are set by the code that uses it. A shared
 * gray weighting is spliced into several sources by string-literal concatenation.
 */
#include "core/Shaders.h"

namespace bk {

// Adjacent string literals concatenate, so each )" BK_LUMA R"( inside a raw string splices these
// weights into the GLSL. dot(rgb, weights) is then the gray value used by the fade, old-film and
// grayscale sources. The macro is undefined after its last use.
#define BK_LUMA "vec3(0.299, 0.587, 0.114)"

// Picks one of three tints by the texel's green channel: at or below u_ranges.x it takes the
// shadow tint, at or above u_ranges.y the highlight tint, otherwise the normal tint. Shadow is
// tested first, so with overlapping ranges such as (0.6, 0.4) a green of 0.5 takes the shadow
// tint.
const char* const Shaders::verbFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform vec4 u_shadowColor;
uniform vec4 u_normalColor;
uniform vec4 u_highlightColor;
uniform vec2 u_ranges;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoords);
    vec4 color;
    if (texel.g <= u_ranges.x)
        color = texel * u_shadowColor;
    else if (texel.g >= u_ranges.y)
        color = texel * u_highlightColor;
    else
        color = texel * u_normalColor;
    gl_FragColor = color * v_color;
}
)";

// Shifts each row horizontally by a sine of the timer plus the row's v, four periods per unit,
// scaled by u_movement, then blends the first texture into the second by u_fade. With u_fadeToSep
// set, the second image is first made 80% sepia and darkened by a vignette. Alpha is always 1.
const char* const Shaders::fadeFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform sampler2D u_texture2;
uniform float u_timer;
uniform float u_fade;
uniform int u_fadeToSep;
uniform float u_movement;

void main()
{
    vec2 uv = v_texCoords;
    uv.x += sin((u_timer + uv.y) * (3.142 * 2.0 * 4.0)) * u_movement;
    vec4 c1 = v_color * texture2D(u_texture, uv);
    vec4 c2 = v_color * texture2D(u_texture2, uv);
    vec3 second = c2.rgb;
    if (u_fadeToSep != 0)
    {
        float gray = dot(c2.rgb, )" BK_LUMA R"();
        vec3 sepia = gray * vec3(0.9, 0.8, 0.6);
        vec2 d = uv - vec2(0.5, 0.5);
        float vignette = smoothstep(0.75, 0.30, dot(d, d));
        second = mix(c2.rgb, sepia, 0.80) * vignette;
    }
    gl_FragColor = vec4(c1.rgb * (1.0 - u_fade) + second * u_fade, 1.0);
}
)";

// Tones the image sepia with a vignette and multiplies it by sepiaFlicker. When RandomValue[0] is
// below 0.3, pixels within 0.4 of (k, k), where k = RandomValue[0] / 0.3, get thin dark streaks.
// Clamping s * 10000 + 0.35 keeps 1 everywhere except where the sine is near its low point: s = 0
// gives 0.35, while s = 0.0001 already gives 1.
const char* const Shaders::oldFilmFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform float sepiaFlicker;
uniform float RandomValue[5];
uniform float TimeLapse;

vec3 mod289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec2 mod289(vec2 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec3 permute(vec3 x) { return mod289(((x * 34.0) + 1.0) * x); }

float snoise(vec2 v)
{
    const vec4 C = vec4(0.211324865405187, 0.366025403784439, -0.577350269189626, 0.024390243902439);
    vec2 i = floor(v + dot(v, C.yy));
    vec2 x0 = v - i + dot(i, C.xx);
    vec2 i1 = (x0.x > x0.y) ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    vec4 x12 = x0.xyxy + C.xxzz;
    x12.xy -= i1;
    i = mod289(i);
    vec3 p = permute(permute(i.y + vec3(0.0, i1.y, 1.0)) + i.x + vec3(0.0, i1.x, 1.0));
    vec3 m = max(0.5 - vec3(dot(x0, x0), dot(x12.xy, x12.xy), dot(x12.zw, x12.zw)), 0.0);
    m = m * m;
    m = m * m;
    vec3 x = 2.0 * fract(p * C.www) - 1.0;
    vec3 h = abs(x) - 0.5;
    vec3 ox = floor(x + 0.5);
    vec3 a0 = x - ox;
    m *= 1.79284291400159 - 0.85373472095314 * (a0 * a0 + h * h);
    vec3 g;
    g.x = a0.x * x0.x + h.x * x0.y;
    g.yz = a0.yz * x12.xz + h.yz * x12.yw;
    return 130.0 * dot(m, g);
}

void main()
{
    vec2 uv = v_texCoords;
    vec4 col = v_color * texture2D(u_texture, uv);
    float gray = dot(col.rgb, )" BK_LUMA R"();
    vec3 sepia = gray * vec3(0.9, 0.8, 0.6);
    vec2 d = uv - vec2(0.5, 0.5);
    float vignette = smoothstep(0.75, 0.30, dot(d, d));
    col.rgb = mix(col.rgb, sepia, 0.80) * vignette * sepiaFlicker;
    if (RandomValue[0] < 0.3)
    {
        float k = RandomValue[0] / 0.3;
        if (distance(uv, vec2(k, k)) < 0.4)
        {
            float turbulence = snoise(uv * 2.5);
            float s = 0.5 + 0.5 * sin((uv.x * 8.0 + uv.y * 1.0 + turbulence) * 3.141592 + TimeLapse);
            s = clamp(s * 10000.0 + 0.35, 0.0, 1.0);
            col.rgb *= s;
        }
    }
    gl_FragColor = col;
}
)";

// Maps each pixel to the nearest of fifteen fixed colours by squared distance between its HSV
// value and each colour's HSV key. consider replaces the choice only on a strictly smaller
// distance, so on a tie the earlier key wins. Alpha is kept from the source.
const char* const Shaders::sixteenColorsFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;

vec3 toHsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-10)), d / (q.x + 1.0e-10), q.x);
}

void consider(vec3 hsv, vec3 key, vec3 rgb, inout float best, inout vec3 chosen)
{
    vec3 d = hsv - key;
    float distance2 = dot(d, d);
    if (distance2 < best)
    {
        best = distance2;
        chosen = rgb;
    }
}

void main()
{
    vec4 src = v_color * texture2D(u_texture, v_texCoords);
    vec3 hsv = toHsv(src.rgb);
    float best = 4.0;
    vec3 chosen = vec3(1.0, 1.0, 1.0);
    consider(hsv, vec3(0.0, 0.0, 0.0), vec3(0.0, 0.0, 0.0), best, chosen);
    consider(hsv, vec3(0.66667, 1.0, 0.66667), vec3(0.0, 0.0, 0.66667), best, chosen);
    consider(hsv, vec3(0.33333, 1.0, 0.66667), vec3(0.0, 0.66667, 0.0), best, chosen);
    consider(hsv, vec3(0.5, 1.0, 0.66667), vec3(0.0, 0.66667, 0.66667), best, chosen);
    consider(hsv, vec3(0.0, 1.0, 0.66667), vec3(0.66667, 0.0, 0.0), best, chosen);
    consider(hsv, vec3(0.83333, 1.0, 0.66667), vec3(0.66667, 0.0, 0.66667), best, chosen);
    consider(hsv, vec3(0.083333, 1.0, 0.66667), vec3(0.66667, 0.33333, 0.0), best, chosen);
    consider(hsv, vec3(0.0, 0.0, 0.666667), vec3(0.66667, 0.66667, 0.66667), best, chosen);
    consider(hsv, vec3(0.0, 0.0, 0.333333), vec3(0.33333, 0.33333, 0.33333), best, chosen);
    consider(hsv, vec3(0.66667, 0.66667, 1.0), vec3(0.33333, 0.33333, 1.0), best, chosen);
    consider(hsv, vec3(0.33333, 0.66667, 1.0), vec3(0.33333, 1.0, 0.33333), best, chosen);
    consider(hsv, vec3(0.5, 0.66667, 1.0), vec3(0.33333, 1.0, 1.0), best, chosen);
    consider(hsv, vec3(0.0, 0.66667, 1.0), vec3(1.0, 0.33333, 0.33333), best, chosen);
    consider(hsv, vec3(0.83333, 0.66667, 1.0), vec3(1.0, 0.33333, 1.0), best, chosen);
    consider(hsv, vec3(0.16666, 0.66667, 1.0), vec3(1.0, 1.0, 0.33333), best, chosen);
    gl_FragColor = vec4(chosen, src.a);
}
)";

// Red and green are read at horizontally jittered coordinates, red and blue are pushed apart along
// a vignette-weighted offset from uv (0.48, 0.5), and banded noise is added. tapeNoise snaps uv to
// a 1280 by 720 grid in bands of 720 / 250 = 2.88 pixels. Its value is at least 0.3 before
// iNoiseThreshold is applied, so a threshold of 0.3 or less never zeroes it.
const char* const Shaders::videoTapeFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform float iGlobalTime;
uniform float iNoiseThreshold;

float hash(float x) { return fract(sin(x) * 43758.5453123); }

float rand(vec2 v) { return hash(mod(dot(v, vec2(12.9898, 78.233)), 3.14)); }

float noise1d(float x)
{
    float n = floor(x) + 57.0 + 113.0;
    float f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(hash(n), hash(n + 1.0), f);
}

float noise2d(vec2 x)
{
    vec2 p = floor(x);
    vec2 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    float n = p.x + p.y * 57.0 + 113.0;
    return mix(mix(hash(n), hash(n + 1.0), f.x), mix(hash(n + 57.0), hash(n + 58.0), f.x), f.y);
}

float tapeNoise(vec2 uv, float s)
{
    vec2 resolution = vec2(1280.0, 720.0);
    float band = 720.0 / 250.0;
    vec2 p = floor(uv * resolution / band) * band;
    float v = 0.3 + noise1d(p.y * 0.01 + s) * noise1d(p.y * 0.011 + 1000.0 + s) *
                        noise1d(p.y * 0.51 + 421.0 + s) * noise2d(vec2(p.x + s, p.y) * 100.0);
    if (v < iNoiseThreshold)
        v = 0.0;
    return v;
}

void main()
{
    vec2 uv = v_texCoords;
    float s = iGlobalTime;
    float m = 0.000003;
    vec2 redCoord = vec2(uv.x + rand(vec2(s * 0.03, uv.y * 0.42)) * 0.001 + sin(rand(vec2(s * 0.2, uv.y))) * m, uv.y);
    vec2 greenCoord = vec2(uv.x + rand(vec2(s * 0.004, uv.y * 0.002)) * 0.004 + sin(s * 9.0) * m, uv.y);
    vec2 position = uv / vec2(0.6, 1.0) - vec2(0.8, 0.5);
    float len = length(position);
    float vignette = 1.0 - smoothstep(0.85, 0.20, len);
    vec2 w = vignette * position * len * 0.015;
    float r = texture2D(u_texture, redCoord - w).r;
    float g = texture2D(u_texture, greenCoord).g;
    float b = texture2D(u_texture, uv + w).b;
    gl_FragColor = vec4(vec3(r, g, b) + tapeNoise(uv, s), 1.0);
}
)";

// Displaces uv by finite differences of a sum of cosine waves, scaled by wobbleIntensity and by 2
// * distance from the centre (0 there, about 1.41 at the corners), then by iFade. Pixels whose
// displaced x falls outside [0, 1 - 0.003125) turn black. The rest get shadow, midtone and
// highlight tints weighted by lightness: at l = 0.5 the weights are 0.0625, 1 and 0.0625, and
// iFade blends toward the graded colour.
const char* const Shaders::ghostFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform float iGlobalTime;
uniform float iFade;
uniform float wobbleIntensity;
uniform vec3 shadows;
uniform vec3 midtones;
uniform vec3 highlights;

float along(vec2 c, vec2 direction, float ts)
{
    vec2 moved = vec2(c.x + direction.x * ts, c.y - direction.y * ts);
    return cos((direction.x * moved.x - direction.y * moved.y) * 9.0) * 0.6;
}

float wave(vec2 c)
{
    float ts = iGlobalTime * 0.1;
    float s0 = cos((c.x + ts) * 9.0) * 0.6;
    float s1 = along(c, vec2(0.623489797, 0.781831503), ts);
    float s2 = along(c, vec2(-0.900968909, 0.433883607), ts);
    return cos(s0 + s1 + s2 + s1 + s0);
}

void main()
{
    vec2 uv = v_texCoords;
    float w = wave(uv);
    vec2 offset = 0.70 * vec2(w - wave(uv + vec2(0.001 * wobbleIntensity, 0.0)),
                              w - wave(uv + vec2(0.0, 0.002 * wobbleIntensity)));
    offset *= 2.0 * distance(vec2(0.5, 0.5), uv);
    vec2 c = uv + offset * iFade;
    vec3 color = vec3(0.0, 0.0, 0.0);
    if (c.x >= 0.0 && c.x < 1.0 - 0.003125)
    {
        vec3 col = texture2D(u_texture, c).rgb;
        float l = (max(max(col.r, col.g), col.b) + min(min(col.r, col.g), col.b)) / 2.0;
        float dark = (1.0 - l) * (1.0 - l) * (1.0 - l) * (1.0 - l);
        float mid = 1.0 - abs(2.0 * l - 1.0);
        mid = mid * mid * mid * mid;
        float light = l * l * l * l;
        vec3 graded = col + shadows * dark + midtones * mid + highlights * light;
        color = clamp(mix(col, graded, iFade), 0.0, 1.0);
    }
    gl_FragColor = vec4(color, 1.0);
}
)";

// Replaces rgb with its weighted gray and keeps alpha, at medium float precision where the other
// sources use high.
const char* const Shaders::grayscaleFragmentShaderCode = R"(#version 100
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;

void main()
{
    vec4 col = v_color * texture2D(u_texture, v_texCoords);
    float g = dot(col.rgb, )" BK_LUMA R"();
    gl_FragColor = vec4(g, g, g, col.a);
}
)";

#undef BK_LUMA

// Maps an effect number to its source: 1 old film, 2 sixteen colours, 3 video tape, 4 ghost, 5
// grayscale. Any other number, 0 included, returns null.
const char* Shaders::effectFragmentShaderCode(int effect)
{
    switch (effect)
    {
    case 1: return oldFilmFragmentShaderCode;
    case 2: return sixteenColorsFragmentShaderCode;
    case 3: return videoTapeFragmentShaderCode;
    case 4: return ghostFragmentShaderCode;
    case 5: return grayscaleFragmentShaderCode;
    default: return nullptr;
    }
}

} // namespace bk
