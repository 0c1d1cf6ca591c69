#pragma once
#include <string>

namespace Engine {

// Compiles and links a GL program from vertex and fragment sources. Returns 0
// after one error line naming `what` when a stage does not compile or link.
// Needs a current GL context.
unsigned BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& what);

}  // namespace Engine
