#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "framework/menu/MenuScreenBase.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework::Menu {

// The screens of the scene, the one in front and the trail of visited screens for
// going back.
class MenuScreenManager : public Utility::Singleton<MenuScreenManager> {
public:
    std::vector<Engine::Weak<MenuScreenBase>> menuScreens;
    std::vector<Engine::Weak<MenuScreenBase>> screensVisitedTrace;
    Engine::Weak<MenuScreenBase> currentScreen;
    // The length of the most recent transition, shared by every screen.
    static inline float moveDelay = 0;
    // Answer of a quit dialog; the game has none.
    static inline std::function<void(bool)> quitDialog;

    void AddMenuScreen(MenuScreenBase* screen);
    // The first registered screen of exactly this class.
    MenuScreenBase* GetMenuScreen(const std::type_info& type) const;
    template <class T>
    T* GetMenuScreen() const {
        return static_cast<T*>(GetMenuScreen(typeid(T)));
    }
    MenuScreenBase* GetMenuScreen(std::string_view className) const;
    MenuScreenBase* GetCurrentScreen() const { return currentScreen.Get(); }

    void VisitScreen(MenuScreenBase* screen);
    void LeaveScreen(MenuScreenBase* screen);
    void AddScreenToVisitedTrace(MenuScreenBase* screen);
    MenuScreenBase* GetLastScreen() const;
    void GoToPreviousScreen();
    void CloseCurrentScreen();

    // Names of every screen class (every class derived from MenuScreenBase), for
    // authoring tools. Each screen class lists itself with MENU_SCREEN_CLASS.
    static std::vector<std::string> GetMenuScreenBaseNames();
    static bool RegisterScreenClass(std::string className);

protected:
    void OnDestroy() override;

private:
    void Prune();
};

}  // namespace Zentrova::Framework::Menu

// Lists a screen class in GetMenuScreenBaseNames. Put it in the screen's source file, at
// namespace scope, next to its definitions: it is linked in wherever the class is.
#define MENU_SCREEN_CLASS(ClassName)                                 \
    [[maybe_unused]] static const bool kMenuScreenClass##ClassName = \
        ::Zentrova::Framework::Menu::MenuScreenManager::RegisterScreenClass(#ClassName)
