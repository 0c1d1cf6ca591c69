#include "framework/menu/MenuLinks.h"

#include "engine/core/Log.h"

namespace Zentrova::Framework::Menu {

void MenuLinks::OpenUrl(const std::string& url) {
    if (url.empty()) return;
    if (openUrl)
        openUrl(url);
    else
        Engine::Log::Info("No web page opener on this platform; not opening " + url);
}

void MenuLinks::OpenStorePage() {
    if (openStorePage)
        openStorePage();
    else
        Engine::Log::Info("No store page on this platform");
}

}  // namespace Zentrova::Framework::Menu
