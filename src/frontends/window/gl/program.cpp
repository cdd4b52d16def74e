/*
 * Builds a program from two shader sources: each is compiled, both are linked, and the caller owns
 * the program that comes back. A failed step reads the driver's log, deletes the object that
 * failed and throws with that log in the message.
 */
#include "frontends/window/gl/program.h"

#include <stdexcept>

#include "frontends/window/gl/gl_api.h"

namespace bc::gl {

namespace {

unsigned compile(const std::string& what, GLenum kind, const std::string& src) {
    const unsigned s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        // The log has to be read before the shader is deleted; one longer than the buffer is cut
        // short, still null-terminated.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error("the " + what + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

unsigned makeProgram(const std::string& what, const std::string& vertex, const std::string& fragment) {
    const unsigned v = compile(what, GL_VERTEX_SHADER, vertex), f = compile(what, GL_FRAGMENT_SHADER, fragment);
    const unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes when the program does.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error("the " + what + " shaders do not link: " + log);
    }
    return p;
}

// Gives -1 for a name that is not an active uniform; glUniform calls ignore that location.
int uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

}  // namespace bc::gl
