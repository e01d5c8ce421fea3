/*
 * Builds a GL program from optional vertex and fragment GLSL sources and sets its uniforms and
 * attributes by name. Each setter briefly makes the program current and then restores whatever
 * program was in use, so it can be called at any time. Texture uniforms are not sent at once:
 * their pointers are kept by location and bound to consecutive texture units when bind installs
 * the program. A failed compile is only printed; a failed link is printed and thrown.
 */
#include <bkf/Shader.h>

#include <bkf/Color.h>
#include <bkf/Texture.h>

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bkf {

namespace {

/// Reads a shader or program info log of the given length into a string (without the final NUL).
template <typename GetLog>
std::string readInfoLog(GLint length, GetLog getLog)
{
    // The reported length counts the terminating NUL. A zero or negative length gives an empty log
    // without a GL call.
    if (length <= 0)
        return {};
    std::vector<GLchar> log(static_cast<std::size_t>(length), '\0');
    getLog(length, log.data());
    // Built from the NUL-terminated buffer, so the string stops at the first NUL.
    return std::string(log.data());
}

GLuint compileStage(Shader::Type type, const char* source)
{
    const GLuint shader = glCreateShader(type == Shader::Type::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);

    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // A stage that failed to compile is still returned and attached; the link that follows then
    // fails and throws.
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        const std::string log =
            readInfoLog(length, [shader](GLint size, GLchar* out) { glGetShaderInfoLog(shader, size, nullptr, out); });
        std::cerr << "Error while compiling " << (type == Shader::Type::Vertex ? "Vertex" : "Fragment") << "shader:\n"
                  << log << "\n";
    }
    return shader;
}

GLuint linkProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint program = glCreateProgram();
    // Either source may be null, and the program then has only the other stage.
    if (vertexSource) {
        const GLuint stage = compileStage(Shader::Type::Vertex, vertexSource);
        glAttachShader(program, stage);
        // Deleting right after attaching only flags the stage: GL frees it together with the
        // program, so it needs no further tracking.
        glDeleteShader(stage);
    }
    if (fragmentSource) {
        const GLuint stage = compileStage(Shader::Type::Fragment, fragmentSource);
        glAttachShader(program, stage);
        glDeleteShader(stage);
    }
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return program;

    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    const std::string log =
        readInfoLog(length, [program](GLint size, GLchar* out) { glGetProgramInfoLog(program, size, nullptr, out); });
    std::cerr << "Error while linking program:\n" << log << "\n";
    // Deleted before throwing, so a failed link leaves no GL object behind.
    glDeleteProgram(program);
    throw std::runtime_error("Error while linking program");
}

// Runs `use` with `program` in use, then puts back the program that was in use before.
template <typename Use>
void whileInUse(GLuint program, Use use)
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // When the program is already current, nothing is switched and nothing is restored.
    const bool switched = static_cast<GLuint>(current) != program;
    if (switched)
        glUseProgram(program);
    use();
    if (switched)
        glUseProgram(static_cast<GLuint>(current));
}

} // namespace

// Loads at once. With both sources null the shader stays empty and bind unbinds any program.
Shader::Shader(const char* vertexSource, const char* fragmentSource)
{
    load(vertexSource, fragmentSource);
}

Shader::~Shader()
{
    if (m_program != 0)
        glDeleteProgram(m_program);
}

void Shader::load(const char* vertexSource, const char* fragmentSource)
{
    // With no source at all, the current program is kept.
    if (!vertexSource && !fragmentSource)
        return;
    // Linked before the old program is deleted: linkProgram throws on failure, which leaves
    // m_program untouched and still usable.
    const GLuint program = linkProgram(vertexSource, fragmentSource);
    if (m_program != 0)
        glDeleteProgram(m_program);
    m_program = program;
}

void Shader::bind(const Shader* shader)
{
    // A null or never-loaded shader unbinds any program.
    if (!shader || shader->m_program == 0) {
        glUseProgram(0);
        return;
    }
    glUseProgram(shader->m_program);
    GLint unit = 0;
    // Units are handed out from 0 in m_textures' iteration order, and each sampler uniform is
    // pointed at its unit. For example, two stored textures get units 0 and 1.
    for (const auto& [location, texture] : shader->m_textures) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glUniform1i(location, unit);
        // Binds while the unit just chosen by glActiveTexture is active.
        Texture::bind(texture);
        ++unit;
    }
}

namespace {

/// Calls `lookUp` with the name NUL-terminated (GL reads names up to a NUL; a view may not be
/// terminated): names of usual length are copied on the stack, so that setting uniforms every frame
/// allocates nothing.
template <typename LookUp>
int withTerminatedName(std::string_view name, LookUp lookUp)
{
    std::array<char, 64> buffer{};
    // The name must be strictly shorter than the buffer so that the zeroed last byte stays a
    // terminator: 63 characters fit, 64 go through a heap string.
    if (name.size() < buffer.size())
    {
        std::copy(name.begin(), name.end(), buffer.begin());
        return lookUp(buffer.data());
    }
    const std::string terminated(name);
    return lookUp(terminated.c_str());
}

} // namespace

int Shader::getUniformLocation(std::string_view name) const
{
    // A name the program lacks yields -1, which the uniform setters pass on and GL ignores.
    return withTerminatedName(name, [this](const char* terminated) { return glGetUniformLocation(m_program, terminated); });
}

int Shader::getAttributeLocation(std::string_view name) const
{
    return withTerminatedName(name, [this](const char* terminated) { return glGetAttribLocation(m_program, terminated); });
}

template <typename Setter>
void Shader::withUniform(std::string_view name, Setter setter) const
{
    // The location is looked up on every call; nothing is cached.
    whileInUse(m_program, [&] { setter(getUniformLocation(name)); });
}

void Shader::setUniform(std::string_view name, int value) const
{
    withUniform(name, [&](GLint location) { glUniform1i(location, value); });
}

void Shader::setUniform(std::string_view name, float value) const
{
    withUniform(name, [&](GLint location) { glUniform1f(location, value); });
}

void Shader::setUniformArray(std::string_view name, const float* values, std::size_t count) const
{
    withUniform(name, [&](GLint location) { glUniform1fv(location, static_cast<GLsizei>(count), values); });
}

void Shader::setUniform(std::string_view name, const glm::vec2& value) const
{
    withUniform(name, [&](GLint location) { glUniform2f(location, value.x, value.y); });
}

void Shader::setUniformArray(std::string_view name, const glm::vec2* values, std::size_t count) const
{
    withUniform(name, [&](GLint location) {
        // value_ptr of the first element hands GL count vectors as 2*count tightly packed floats.
        glUniform2fv(location, static_cast<GLsizei>(count), values ? glm::value_ptr(values[0]) : nullptr);
    });
}

void Shader::setUniform(std::string_view name, const glm::vec3& value) const
{
    withUniform(name, [&](GLint location) { glUniform3f(location, value.x, value.y, value.z); });
}

void Shader::setUniformArray(std::string_view name, const glm::vec3* values, std::size_t count) const
{
    withUniform(name, [&](GLint location) {
        glUniform3fv(location, static_cast<GLsizei>(count), values ? glm::value_ptr(values[0]) : nullptr);
    });
}

void Shader::setUniform(std::string_view name, const glm::vec4& value) const
{
    withUniform(name, [&](GLint location) { glUniform4f(location, value.x, value.y, value.z, value.w); });
}

void Shader::setUniform(std::string_view name, const glm::mat3& value) const
{
    // GL_FALSE because glm stores matrices column-major, as GL expects.
    withUniform(name, [&](GLint location) { glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value)); });
}

void Shader::setUniform(std::string_view name, const glm::mat4& value) const
{
    withUniform(name, [&](GLint location) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value)); });
}

void Shader::setUniform3(std::string_view name, const Color& color) const
{
    withUniform(name, [&](GLint location) { glUniform3f(location, color.r, color.g, color.b); });
}

void Shader::setUniformArray3(std::string_view name, const Color* colors, std::size_t count) const
{
    // Color also carries an alpha that this uniform does not take, so r, g and b are copied into a
    // packed array. For example, two colours give six floats.
    std::vector<float> rgb;
    rgb.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        rgb.push_back(colors[i].r);
        rgb.push_back(colors[i].g);
        rgb.push_back(colors[i].b);
    }
    withUniform(name, [&](GLint location) { glUniform3fv(location, static_cast<GLsizei>(count), rgb.data()); });
}

void Shader::setUniform4(std::string_view name, const Color& color) const
{
    withUniform(name, [&](GLint location) { glUniform4f(location, color.r, color.g, color.b, color.a); });
}

void Shader::setAttribute(std::string_view name, const glm::vec2& value) const
{
    whileInUse(m_program, [&] {
        // GL rejects the index -1 with an error instead of ignoring it as it does for uniforms.
        const int location = getAttributeLocation(name);
        if (location != -1)
            glVertexAttrib2f(static_cast<GLuint>(location), value.x, value.y);
    });
}

void Shader::setUniform(std::string_view name, const Texture& texture)
{
    // Only the pointer is stored, keyed by location. The texture must outlive any bind of this
    // shader, a second texture for the same name replaces the first, and an unknown name is
    // dropped.
    const int location = getUniformLocation(name);
    if (location != -1)
        m_textures[location] = &texture;
}

} // namespace bkf
