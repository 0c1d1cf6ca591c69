#include "engine/core/ContentReport.h"

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace Engine {

ContentReport& ContentReport::Of(Scene& scene) {
    return scene.services().Own<ContentReport>();
}

void ContentReport::Fatal(const ContentErrors& errors) {
    for (const std::string& line : errors.lines()) {
        if (!seen_.insert(line).second) continue;
        fatal_.push_back(line);
        Log::Error(line);
    }
}

void ContentReport::Tolerated(const ContentErrors& errors, std::string_view instead) {
    for (const std::string& line : errors.lines()) {
        if (!seen_.insert(line).second) continue;
        tolerated_.push_back(line);
        Log::Error(line + "; " + std::string(instead));
    }
}

}  // namespace Engine
