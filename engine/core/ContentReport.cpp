/*
 * Files each error line as fatal or tolerated for the scene and logs it on the way. Both kinds
 * share one set of seen lines, so the first call to file a line decides its list.
 */
#include "engine/core/ContentReport.h"

#include <algorithm>

#include "engine/core/Content.h"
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
        // `seen_` holds the line without `instead`, so the same line with another fallback is not
        // logged again.
        Log::Error(line + "; " + std::string(instead));
    }
}

void ContentReport::Tolerated(const ContentError& thrown, std::string_view instead) {
    ContentErrors errors;
    const std::string_view text = thrown.what();
    for (size_t start = 0; start < text.size();) {
        // The last piece has no newline: `end` becomes the text's size, and `start` then passes it
        // and ends the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) errors.Add(std::string(text.substr(start, end - start)));
        start = end + 1;
    }
    Tolerated(errors, instead);
}

}  // namespace Engine
