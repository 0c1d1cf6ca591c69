/*
 * Turns a pair of shader sources into a linked GL program. BuildGlProgram compiles both stages
 * through CompileStage, which puts the GlShaderPreamble text in front of each source, then links
 * them. A failure at either step is logged, the GL objects made so far are deleted, and 0 comes
 * back.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"

namespace Engine {

namespace {
GLuint CompileStage(GLenum type, const std::string& source, const std::string& what) {
    GLuint s = glCreateShader(type);
    const std::string preamble = GlShaderPreamble();
    // GL joins the two strings into one source, so the version line comes first as GLSL requires;
    // null lengths mean both end at a zero byte.
    const char* parts[] = {preamble.c_str(), source.c_str()};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Renderer: the " + what + " shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

std::string GlShaderPreamble() {
    if (Graphics::CurrentProfile() == Graphics::Profile::Es30)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    return "#version 330 core\n";
}

unsigned BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& what) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        Log::Error("Renderer: the " + what + " program does not link: " + log);
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

}  // namespace Engine
