#pragma once
#include <string>

namespace Engine {

// The lines every shader starts with under the current profile: the version, and for
// ES the default precisions (high: positions far up a tall tower, fog distances).
std::string GlShaderPreamble();

// Compiles and links a GL program from vertex and fragment sources written without a
// version line (the preamble comes first). Returns 0 after one error line naming
// `what` when a stage does not compile or link. Needs a current GL context.
unsigned BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& what);

}  // namespace Engine
