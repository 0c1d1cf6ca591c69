#pragma once
#include <functional>
#include <string>

namespace Zentrova::Framework::Menu {

// How menus reach the platform's web pages and store page. The program plugs its
// openers in; without them a request is logged and nothing opens.
class MenuLinks {
public:
    static inline std::function<void(const std::string& url)> openUrl;
    static inline std::function<void()> openStorePage;

    static void OpenUrl(const std::string& url);
    static void OpenStorePage();
};

}  // namespace Zentrova::Framework::Menu
