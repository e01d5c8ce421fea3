#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

namespace bkf {

struct Color;
class Texture;

/// One linked GLSL program and the textures bound to its sampler uniforms.
class Shader
{
public:
    enum class Type : std::uint32_t
    {
        Vertex,
        Fragment,
    };

    /// A shader without a program.
    Shader() = default;
    /// Compiles and links the given stages (either may be null); with both null there is no program.
    /// Throws std::runtime_error "Error while linking program" when linking fails.
    Shader(const char* vertexSource, const char* fragmentSource);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    /// Replaces the program by one built from the given stages; with both null nothing happens.
    /// On a link failure the previous program stays and std::runtime_error is thrown.
    void load(const char* vertexSource, const char* fragmentSource);

    /// Makes the shader's program current and binds its textures to units 0, 1, ... in ascending
    /// uniform location order. Null (or a shader without a program) makes no program current.
    static void bind(const Shader* shader);

    /// -1 when the program has no such active uniform or attribute.
    [[nodiscard]] int getUniformLocation(std::string_view name) const;
    [[nodiscard]] int getAttributeLocation(std::string_view name) const;

    void setUniform(std::string_view name, int value) const;
    void setUniform(std::string_view name, float value) const;
    void setUniformArray(std::string_view name, const float* values, std::size_t count) const;
    void setUniform(std::string_view name, const glm::vec2& value) const;
    void setUniformArray(std::string_view name, const glm::vec2* values, std::size_t count) const;
    void setUniform(std::string_view name, const glm::vec3& value) const;
    void setUniformArray(std::string_view name, const glm::vec3* values, std::size_t count) const;
    void setUniform(std::string_view name, const glm::vec4& value) const;
    void setUniform(std::string_view name, const glm::mat3& value) const;
    void setUniform(std::string_view name, const glm::mat4& value) const;
    /// A vec3 from the colour's red, green and blue.
    void setUniform3(std::string_view name, const Color& color) const;
    void setUniformArray3(std::string_view name, const Color* colors, std::size_t count) const;
    /// A vec4 from the colour's four components.
    void setUniform4(std::string_view name, const Color& color) const;
    /// A constant value for a vertex attribute that has no array enabled.
    void setAttribute(std::string_view name, const glm::vec2& value) const;
    /// Remembers the texture for the sampler `name`; it is bound at the next `bind`. The texture must
    /// stay alive while it is set. A name the program lacks stores nothing.
    void setUniform(std::string_view name, const Texture& texture);

    [[nodiscard]] unsigned int getHandle() const { return m_program; }

private:
    template <typename Setter>
    void withUniform(std::string_view name, Setter setter) const;

    unsigned int m_program{0};
    std::map<int, const Texture*> m_textures;
};

} // namespace bkf
