#pragma once
#include <string>

namespace Zentrova::Framework::Menu {

// The app's page in the store, as the game configures it (a service of the scene).
class IStorePage {
public:
    virtual ~IStorePage() = default;
    virtual void OpenStorePage() = 0;
};

// How menus reach web pages and the store page: pages through the platform's browser,
// the store page through the scene's IStorePage. Without either, a request is logged and
// nothing opens.
class MenuLinks {
public:
    static void OpenUrl(const std::string& url);
    static void OpenStorePage();
};

}  // namespace Zentrova::Framework::Menu
