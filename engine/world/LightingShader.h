#pragma once

#include <bkf/Color.h>
#include <bkf/Shader.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace bkf {
class Texture;
}

namespace bk {

class Light;

/// The GLSL program through which a room's tiles and entities are drawn: the texture times the
/// vertex colour, lit by the room's ambient colour plus up to 50 cone lights.
///
/// The program is compiled on the first draw (the first of the per-sprite setters); everything set
/// before is remembered and sent then, so rooms and their lights work without a graphics context.
class LightingShader : public bkf::Shader
{
public:
    static constexpr int MaxLights = 50;

    LightingShader();
    ~LightingShader();
    LightingShader(const LightingShader&) = delete;
    LightingShader& operator=(const LightingShader&) = delete;

    /// The lighting shader behind a render states' shader, or null when it is another shader (or
    /// none). Drawing mutates the room's own shader, which the states only hand out as const.
    static LightingShader* from(const bkf::Shader* shader);

    // Per sprite, right before it is drawn (these compile the program on first use).
    void setTexture(const bkf::Texture& texture);
    void setContentSize(const glm::vec2& size);
    void setSpritePosInSheet(const glm::vec2& position);
    void setSpriteSizeRelToSheet(const glm::vec2& size);
    void setSpriteOffset(const glm::vec2& offset);

    void setAmbientColor(const bkf::Color& color);
    [[nodiscard]] const bkf::Color& getAmbientColor() const { return m_ambientColor; }
    /// Remembers and sends min(count, 50).
    void setNumberLights(int count);
    [[nodiscard]] int getNumberLights() const { return m_numberLights; }
    /// Packs the first `getNumberLights()` records that are on, in order, and sends them; the
    /// remembered count becomes the number packed.
    void setLights(const std::array<Light, MaxLights>& lights);

    // The packed light arrays as last sent.
    [[nodiscard]] const std::array<glm::vec3, MaxLights>& getLightPositions() const { return m_lightPos; }
    [[nodiscard]] const std::array<glm::vec3, MaxLights>& getLightColors() const { return m_lightColor; }
    [[nodiscard]] const std::array<float, MaxLights>& getBrightnesses() const { return m_brightness; }
    [[nodiscard]] const std::array<float, MaxLights>& getCutOffRadii() const { return m_cutoffRadius; }
    [[nodiscard]] const std::array<float, MaxLights>& getHalfRadii() const { return m_halfRadius; }
    [[nodiscard]] const std::array<float, MaxLights>& getConeCosines() const { return m_coneCosine; }
    [[nodiscard]] const std::array<float, MaxLights>& getConeFalloffs() const { return m_coneFalloff; }
    [[nodiscard]] const std::array<glm::vec2, MaxLights>& getConeDirections() const { return m_coneDirection; }

    /// Whether the program has been compiled.
    [[nodiscard]] bool isLoaded() const { return getHandle() != 0; }
    /// Compiles the program when it is not yet, and then sends what was remembered before; false
    /// when it cannot be compiled.
    bool ensureLoaded();

    /// The fragment stage; the vertex stage is the framework's (`bkf::RenderTarget::VertexShaderSource`).
    static const char* const FragmentSource;

private:
    void sendLights() const;

    int m_numberLights{0};
    /// The value "u_numberLights" holds (setLights changes the remembered count only).
    int m_sentNumberLights{0};
    bkf::Color m_ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<glm::vec3, MaxLights> m_lightPos{};
    std::array<glm::vec3, MaxLights> m_lightColor{};
    std::array<float, MaxLights> m_brightness{};
    std::array<float, MaxLights> m_cutoffRadius{};
    std::array<float, MaxLights> m_halfRadius{};
    std::array<float, MaxLights> m_coneCosine{};
    std::array<float, MaxLights> m_coneFalloff{};
    std::array<glm::vec2, MaxLights> m_coneDirection{};
    bool m_loadFailed{false};
};

} // namespace bk
