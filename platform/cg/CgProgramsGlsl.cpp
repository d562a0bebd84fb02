/*
 * Turns one effect pass into a linked OpenGL program and feeds it its uniforms. Compiling puts a
 * common prelude before the vertex and fragment bodies, links them and stores one uniform location
 * per parameter, in the order of the parameter list. An upload finds its location by that same
 * position, so the list order must not change in between. Uniform values go to whichever program
 * is bound, so bind before uploading.
 */
#include "platform/cg/CgProgramsGlsl.h"

#include "platform/wgl/WglContext.h"

#include <GL/glew.h>

namespace
{
std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null: 1 is an empty log, 0 is no log at all.
    if (length <= 1)
        return {};
    std::string log(static_cast<size_t>(length), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    // The buffer had room for the terminator, which must not get into the listing.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// GLSL wants #version ahead of any other code, so it leads. A Vec4 parameter "c" with arraySize 4
// adds the line "uniform vec4 c[4];".
std::string Prelude(const std::vector<const CgEffectSource::Parameter*>& parameters, const std::string& library)
{
    std::string text = "#version 120\n";
    for (const CgEffectSource::Parameter* parameter : parameters)
    {
        text += "uniform ";
        text += CgTypeName(parameter->type);
        text += ' ';
        text += parameter->name;
        if (parameter->arraySize > 0)
            text += "[" + std::to_string(parameter->arraySize) + "]";
        text += ";\n";
    }
    // Compiler messages count lines from the program's own first line.
    return text + library + "#line 1\n";
}

// Returns 0 on failure, with the log added and the shader already deleted, so the caller has only
// non-zero names to release.
GLuint CompileShader(GLenum kind, const std::string& source, const std::string& where, std::string& listing)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    listing += where + (kind == GL_VERTEX_SHADER ? " vertex program: " : " fragment program: ") +
               InfoLog(shader, false) + "\n";
    glDeleteShader(shader);
    return 0;
}
} // namespace

bool CgGlslAvailable()
{
    // GLEW's entry points are null pointers until it has loaded them, so a current context alone
    // is not enough.
    return wgl::wglGetCurrentContext() != nullptr && glCreateShader != nullptr && glUseProgram != nullptr;
}

bool CgGlslCompile(const CgEffectSource::Pass& pass, const std::vector<const CgEffectSource::Parameter*>& parameters,
                   const std::string& library, const std::string& where, CgPassProgram& out, std::string& listing)
{
    out = CgPassProgram();
    out.locations.assign(parameters.size(), -1);
    if (!pass.hasVertex && !pass.hasFragment)
        return true;
    const std::string prelude = Prelude(parameters, library);
    GLuint shaders[2] = {0, 0};
    bool ok = true;
    if (pass.hasVertex)
        ok = (shaders[0] = CompileShader(GL_VERTEX_SHADER, prelude + pass.vertex, where, listing)) != 0;
    // The compile stands before "&& ok" so that it runs even after the vertex program failed: one
    // attempt then lists the errors of both.
    if (pass.hasFragment)
        ok = (shaders[1] = CompileShader(GL_FRAGMENT_SHADER, prelude + pass.fragment, where, listing)) != 0 && ok;
    GLuint program = 0;
    if (ok)
    {
        program = glCreateProgram();
        for (GLuint shader : shaders)
            if (shader)
                glAttachShader(program, shader);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
        {
            listing += where + " link: " + InfoLog(program, true) + "\n";
            glDeleteProgram(program);
            program = 0;
            ok = false;
        }
    }
    // Deleting an attached shader only marks it, and it lives on until its program goes, so this
    // is right after a successful link as well as after a failure.
    for (GLuint shader : shaders)
        if (shader)
            glDeleteShader(shader);
    if (!ok)
        return false;
    out.program = program;
    // Names the linker dropped as unused give -1, which uploads skip. An array's plain name gives
    // the location of its first element.
    for (size_t i = 0; i < parameters.size(); ++i)
        out.locations[i] = glGetUniformLocation(program, parameters[i]->name.c_str());
    return true;
}

void CgGlslDestroy(CgPassProgram& program)
{
    // Without a context the program went with the context that made it.
    if (program.program != 0 && CgGlslAvailable())
        glDeleteProgram(program.program);
    program.program = 0;
}

void CgGlslBind(const CgPassProgram& program)
{
    glUseProgram(program.program);
}

void CgGlslUnbind()
{
    glUseProgram(0);
}

void CgGlslUpload(const CgPassProgram& program, int slot, const CgEffectSource::Parameter& parameter,
                  const std::vector<float>& values, int unit, uint32_t texture)
{
    if (program.program == 0 || slot < 0 || static_cast<size_t>(slot) >= program.locations.size())
        return;
    const GLint location = program.locations[static_cast<size_t>(slot)];
    if (location < 0)
        return;
    // For arrays the whole array is sent, so values must hold count times the type's components.
    const GLsizei count = parameter.arraySize > 0 ? parameter.arraySize : 1;
    switch (parameter.type)
    {
    case CgEffectSource::Type::Float: glUniform1fv(location, count, values.data()); break;
    case CgEffectSource::Type::Vec2: glUniform2fv(location, count, values.data()); break;
    case CgEffectSource::Type::Vec3: glUniform3fv(location, count, values.data()); break;
    case CgEffectSource::Type::Vec4: glUniform4fv(location, count, values.data()); break;
    case CgEffectSource::Type::Mat4: glUniformMatrix4fv(location, count, GL_FALSE, values.data()); break;
    case CgEffectSource::Type::Sampler2D:
        // The uniform takes the bare unit number while glActiveTexture takes the enum: unit 2 is 2
        // here and GL_TEXTURE0 + 2 below.
        glUniform1i(location, unit);
        if (texture != 0)
        {
            GLint active = GL_TEXTURE0;
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, texture);
            glActiveTexture(static_cast<GLenum>(active));
        }
        break;
    }
}
