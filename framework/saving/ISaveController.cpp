/*
 * Gives each save type its C++ spelling; both back-ends use it in log lines about types.
 */
#include "framework/saving/ISaveController.h"

namespace Zentrova::Framework::Saving {

// The names are string literals, so the returned view stays valid for the whole run.
std::string_view SaveTypeFullName(Engine::SaveType type) {
    switch (type) {
        case Engine::SaveType::Bool:
            return "bool";
        case Engine::SaveType::Int:
            return "int32_t";
        case Engine::SaveType::Float:
            return "float";
        case Engine::SaveType::Double:
            return "double";
        case Engine::SaveType::Text:
            return "std::string";
        case Engine::SaveType::DateTime:
            return "Engine::DateTime";
        case Engine::SaveType::BoolArray:
            return "std::vector<bool>";
        case Engine::SaveType::IntArray:
            return "std::vector<int32_t>";
        case Engine::SaveType::FloatArray:
            return "std::vector<float>";
        case Engine::SaveType::DoubleArray:
            return "std::vector<double>";
        case Engine::SaveType::TextArray:
            return "std::vector<std::string>";
        case Engine::SaveType::Record:
            return "Engine::Record";
    }
    // Reached by a value outside the cases. With no default label, compilers that check enum
    // switches can report a SaveType left out above.
    return "unknown";
}

}  // namespace Zentrova::Framework::Saving
