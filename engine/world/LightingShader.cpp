/*
 * Runs a per-room lighting fragment shader that tints each sprite pixel by the ambient colour plus
 * up to MaxLights cone lights. The program is built lazily. The per-sprite setters build it
 * through ensureLoaded, while the ambient colour, the light count and the light arrays are only
 * stored until it exists and are then sent. A failed build is remembered, so it is never retried.
 * setNumberLights bounds the record scan in setLights. A registry of live instances lets from map
 * a plain shader pointer back to its lighting shader.
 */
#include "world/LightingShader.h"

#include "services/Logger.h"
#include "world/Light.h"

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace bk {

// Distance falloff is piecewise linear. It runs from 1 at the light to 0.5 at intercept = cutoff ×
// halfRadius, then to 0 at the cutoff. For example, with a cutoff of 100 and a halfRadius of 0.25,
// the intercept is 25, so d=10 gives 0.8 and d=62.5 gives 0.25. The cone factor is 1 up to
// coneFalloff of the cone range and then drops linearly to 0 at the edge. Light only brightens,
// capped at 1, and alpha passes through unchanged.
const char* const LightingShader::FragmentSource = R"(#version 100
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_color;
varying vec2 v_texCoords;

uniform sampler2D u_texture;
uniform vec2 u_contentSize;
uniform vec3 u_ambientColor;
uniform vec2 u_spritePosInSheet;
uniform vec2 u_spriteSizeRelToSheet;
uniform vec2 u_spriteOffset;

uniform int u_numberLights;
uniform vec3 u_lightPos[50];
uniform vec3 u_lightColor[50];
uniform float u_brightness[50];
uniform float u_cutoffRadius[50];
uniform float u_halfRadius[50];
uniform float u_coneCosineHalfConeAngle[50];
uniform float u_coneFalloff[50];
uniform vec2 u_coneDirection[50];

void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoords);

    // the pixel in the sprite's own coordinates (y up), placed by the sprite offset
    vec2 spriteTexCoord = (v_texCoords - u_spritePosInSheet) / u_spriteSizeRelToSheet;
    vec2 pixelPos = spriteTexCoord * u_contentSize + u_spriteOffset;
    vec2 localPos = vec2(pixelPos.x, -pixelPos.y);

    vec3 diffuse = vec3(0.0);
    for (int i = 0; i < 50; i++)
    {
        if (i >= u_numberLights)
            break;
        vec2 lightVector = localPos - u_lightPos[i].xy;
        float coneValue = dot(normalize(-lightVector), u_coneDirection[i]);
        if (coneValue >= u_coneCosineHalfConeAngle[i])
        {
            float intercept = u_cutoffRadius[i] * u_halfRadius[i];
            float dx1 = 0.5 / intercept;
            float dx2 = 0.5 / (u_cutoffRadius[i] - intercept);
            float offset = 0.5 + intercept * dx2;

            float lightDistance = length(lightVector);
            float nearFalloff = clamp(1.0 - lightDistance * dx1, 0.0, 1.0);
            float farFalloff = clamp(offset - lightDistance * dx2, 0.0, 1.0);
            float falloff = lightDistance < intercept ? nearFalloff : farFalloff;

            vec3 light = u_brightness[i] * falloff * u_lightColor[i];

            float coneRange = 1.0 - u_coneCosineHalfConeAngle[i];
            float halfConeRange = coneRange * u_coneFalloff[i];
            float conePos = 1.0 - coneValue;
            float coneFactor = 1.0;
            if (conePos > halfConeRange)
                coneFactor = 1.0 - (conePos - halfConeRange) / (coneRange - halfConeRange);

            diffuse += light * coneFactor;
        }
    }

    vec4 color = texColor * v_color;
    vec3 lighting = min(diffuse + u_ambientColor, vec3(1.0, 1.0, 1.0));
    gl_FragColor = vec4(color.rgb * lighting, color.a);
}
)";

namespace {

/// Every live lighting shader (one per room, few in all). Never destroyed: rooms owned by objects of
/// static lifetime end after it would.
std::vector<LightingShader*>& liveShaders()
{
    static auto* shaders = new std::vector<LightingShader*>();
    return *shaders;
}

} // namespace

LightingShader::LightingShader()
{
    liveShaders().push_back(this);
}

LightingShader::~LightingShader()
{
    auto& shaders = liveShaders();
    // Removes this instance, so from can never hand out a destroyed shader.
    shaders.erase(std::remove(shaders.begin(), shaders.end(), this), shaders.end());
}

// Matches by address against the live instances. Null and any shader that is not a lighting shader
// give null.
LightingShader* LightingShader::from(const bkf::Shader* shader)
{
    if (!shader)
        return nullptr;
    for (LightingShader* live : liveShaders()) {
        if (live == shader)
            return live;
    }
    return nullptr;
}

bool LightingShader::ensureLoaded()
{
    if (isLoaded())
        return true;
    // After one failed build, every later call returns false without trying again.
    if (m_loadFailed)
        return false;
    try {
        load(bkf::RenderTarget::VertexShaderSource, FragmentSource);
    } catch (const std::exception& e) {
        m_loadFailed = true;
        logError("The lighting shader does not build: {}", e.what());
        return false;
    }
    // what was set before the program existed
    setUniform3("u_ambientColor", m_ambientColor);
    setUniform("u_numberLights", m_sentNumberLights);
    sendLights();
    return true;
}

void LightingShader::setTexture(const bkf::Texture& texture)
{
    // These per-sprite setters build the program on first use. If the build fails, the value is
    // dropped without an error.
    if (ensureLoaded())
        setUniform("u_texture", texture);
}

void LightingShader::setContentSize(const glm::vec2& size)
{
    if (ensureLoaded())
        setUniform("u_contentSize", size);
}

void LightingShader::setSpritePosInSheet(const glm::vec2& position)
{
    if (ensureLoaded())
        setUniform("u_spritePosInSheet", position);
}

void LightingShader::setSpriteSizeRelToSheet(const glm::vec2& size)
{
    if (ensureLoaded())
        setUniform("u_spriteSizeRelToSheet", size);
}

void LightingShader::setSpriteOffset(const glm::vec2& offset)
{
    if (ensureLoaded())
        setUniform("u_spriteOffset", offset);
}

void LightingShader::setAmbientColor(const bkf::Color& color)
{
    // The colour is stored so that ensureLoaded can send it if the program is built later.
    m_ambientColor = color;
    if (isLoaded())
        setUniform3("u_ambientColor", color);
}

void LightingShader::setNumberLights(int count)
{
    // Clamping keeps the scan in setLights inside the record array. A negative count makes that
    // scan do nothing.
    m_numberLights = std::min(count, MaxLights);
    m_sentNumberLights = m_numberLights;
    if (isLoaded())
        setUniform("u_numberLights", m_sentNumberLights);
}

void LightingShader::setLights(const std::array<Light, MaxLights>& lights)
{
    constexpr float DegreesToRadians = 0.017453292f;
    // Every slot is cleared first, so lights packed by an earlier call do not linger.
    m_lightPos.fill(glm::vec3(0.0f));
    m_lightColor.fill(glm::vec3(0.0f));
    m_brightness.fill(0.0f);
    m_cutoffRadius.fill(0.0f);
    m_halfRadius.fill(0.0f);
    m_coneCosine.fill(0.0f);
    m_coneFalloff.fill(0.0f);
    m_coneDirection.fill(glm::vec2(0.0f));

    // Lights that are off are skipped, and lit ones fill slots from 0 in record order. For
    // example, with a count of 3 where record 1 is off, records 0 and 2 take slots 0 and 1 and
    // packed ends at 2.
    int packed = 0;
    for (int i = 0; i < m_numberLights; ++i) {
        const Light& light = lights[static_cast<std::size_t>(i)];
        if (!light.on)
            continue;
        const auto n = static_cast<std::size_t>(packed++);
        // The shader reads only the x and y of this vector.
        m_lightPos[n] = glm::vec3(static_cast<float>(light.pos.x), static_cast<float>(light.pos.y), 1.0f);
        // A coneDirection of 0 becomes the vector (0, -1), and 90 becomes (1, 0).
        const float direction = (light.coneDirection - 90.0f) * DegreesToRadians;
        m_coneDirection[n] = glm::vec2(std::cos(direction), std::sin(direction));
        // The shader lights a pixel when its direction's dot product with the cone direction
        // reaches this value. For example, a coneAngle of 90 gives cos 45° ≈ 0.707.
        m_coneCosine[n] = static_cast<float>(std::cos(0.5 * static_cast<double>(light.coneAngle) * 0.017453292));
        m_coneFalloff[n] = light.coneFalloff;
        m_lightColor[n] = glm::vec3(light.color.r, light.color.g, light.color.b);
        m_brightness[n] = light.brightness;
        // never a zero radius or a half radius at either end: the falloff divides by both
        m_cutoffRadius[n] = std::max(light.cutOffRadius, 1.0f);
        m_halfRadius[n] = std::clamp(light.halfRadius, 0.01f, 0.99f);
    }
    // From here on, m_numberLights holds the packed count, not the requested one.
    m_numberLights = packed;
    // When the program does not exist yet, the arrays wait until ensureLoaded sends them.
    if (isLoaded())
        sendLights();
}

void LightingShader::sendLights() const
{
    // All MaxLights entries are sent every time, and the shader loop stops at u_numberLights.
    setUniformArray("u_lightPos", m_lightPos.data(), MaxLights);
    setUniformArray("u_coneDirection", m_coneDirection.data(), MaxLights);
    setUniformArray("u_coneCosineHalfConeAngle", m_coneCosine.data(), MaxLights);
    setUniformArray("u_coneFalloff", m_coneFalloff.data(), MaxLights);
    setUniformArray("u_lightColor", m_lightColor.data(), MaxLights);
    setUniformArray("u_brightness", m_brightness.data(), MaxLights);
    setUniformArray("u_cutoffRadius", m_cutoffRadius.data(), MaxLights);
    setUniformArray("u_halfRadius", m_halfRadius.data(), MaxLights);
}

} // namespace bk
