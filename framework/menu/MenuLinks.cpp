/*
 * Hands link requests to the platform or store service found at the moment of the call and logs
 * when one cannot be served, so callers get no result back.
 */
#include "framework/menu/MenuLinks.h"

#include "engine/core/Log.h"
#include "engine/core/SceneService.h"
#include "engine/platform/Platform.h"

namespace Zentrova::Framework::Menu {

void MenuLinks::OpenUrl(const std::string& url) {
    // An empty address is dropped silently, without a log line.
    if (url.empty()) return;
    Engine::Platform* platform = Engine::FindService<Engine::Platform>();
    if (!platform)
        Engine::Log::Info("No web page opener on this platform; not opening " + url);
    else if (!platform->OpenUrl(url))
        Engine::Log::Warning("The platform could not open " + url);
}

void MenuLinks::OpenStorePage() {
    if (IStorePage* store = Engine::FindService<IStorePage>())
        store->OpenStorePage();
    else
        Engine::Log::Info("No store page on this platform");
}

}  // namespace Zentrova::Framework::Menu
