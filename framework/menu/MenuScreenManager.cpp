/*
 * Keeps weak references to the registered screens and a trail of visited ones, newest at the back,
 * from which it picks the screen to return to. Screens report through VisitScreen when they open
 * and LeaveScreen when they close. Destroyed screens read as null and are skipped or pruned.
 */
#include "framework/menu/MenuScreenManager.h"

#include <algorithm>
#include <typeindex>

namespace Zentrova::Framework::Menu {

namespace {
// A function-local static, because MENU_SCREEN_CLASS registers during static initialisation, when
// a namespace-scope vector in this file might not be constructed yet.
std::vector<std::string>& ScreenClasses() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

void MenuScreenManager::OnDestroy() {
    // Shared with the next scene's screens: a fresh scene starts with no transition.
    moveDelay = 0;
}

void MenuScreenManager::Prune() {
    std::erase_if(menuScreens, [](const Engine::Weak<MenuScreenBase>& s) { return !s; });
    std::erase_if(screensVisitedTrace, [](const Engine::Weak<MenuScreenBase>& s) { return !s; });
}

void MenuScreenManager::AddMenuScreen(MenuScreenBase* screen) {
    if (screen) menuScreens.emplace_back(screen);
}

// Compares exact dynamic types, so a subclass does not match its base; the template overload's
// static_cast relies on this.
MenuScreenBase* MenuScreenManager::GetMenuScreen(const std::type_info& type) const {
    for (const auto& ref : menuScreens)
        if (MenuScreenBase* s = ref.Get(); s && std::type_index(typeid(*s)) == std::type_index(type)) return s;
    return nullptr;
}

MenuScreenBase* MenuScreenManager::GetMenuScreen(std::string_view className) const {
    for (const auto& ref : menuScreens)
        if (MenuScreenBase* s = ref.Get(); s && s->ClassName() == className) return s;
    return nullptr;
}

void MenuScreenManager::VisitScreen(MenuScreenBase* screen) {
    currentScreen = screen;
    if (screen && screen->includedInBreadcrumbs) AddScreenToVisitedTrace(screen);
}

void MenuScreenManager::LeaveScreen(MenuScreenBase*) {
    const MenuScreenBase* current = currentScreen.Get();
    // Only a screen outside the breadcrumbs hands the front back to the trail; one inside them
    // stays current after closing.
    if (current && !current->includedInBreadcrumbs) currentScreen = GetLastScreen();
}

// Returning to a screen cuts off what came after it: with the trail A, B, C, visiting B leaves A,
// B, while visiting D gives A, B, C, D.
void MenuScreenManager::AddScreenToVisitedTrace(MenuScreenBase* screen) {
    if (!screen) return;
    Prune();
    auto at = std::find_if(screensVisitedTrace.begin(), screensVisitedTrace.end(),
                           [screen](const Engine::Weak<MenuScreenBase>& s) { return s.Get() == screen; });
    if (at == screensVisitedTrace.end())
        screensVisitedTrace.emplace_back(screen);
    else
        screensVisitedTrace.erase(at + 1, screensVisitedTrace.end());
}

MenuScreenBase* MenuScreenManager::GetLastScreen() const {
    for (auto it = screensVisitedTrace.rbegin(); it != screensVisitedTrace.rend(); ++it)
        if (MenuScreenBase* s = it->Get()) return s;
    return nullptr;
}

void MenuScreenManager::GoToPreviousScreen() {
    MenuScreenBase* current = currentScreen.Get();
    // The current screen must leave the trail first, or GetLastScreen would return it again. With
    // A, B and B in front, B is removed and closed, and A opens with delay.
    std::erase_if(screensVisitedTrace,
                  [current](const Engine::Weak<MenuScreenBase>& s) { return !s || s.Get() == current; });
    if (current) current->CloseMenu();
    currentScreen = GetLastScreen();
    if (MenuScreenBase* previous = currentScreen.Get()) previous->OpenMenuWithDelay();
}

void MenuScreenManager::CloseCurrentScreen() {
    if (MenuScreenBase* current = currentScreen.Get()) current->CloseMenu();
}

std::vector<std::string> MenuScreenManager::GetMenuScreenBaseNames() {
    return ScreenClasses();
}

bool MenuScreenManager::RegisterScreenClass(std::string className) {
    auto& names = ScreenClasses();
    // Duplicates are skipped. The constant true exists so that the macro can initialise a static
    // with the call.
    if (std::find(names.begin(), names.end(), className) == names.end()) names.push_back(std::move(className));
    return true;
}

}  // namespace Zentrova::Framework::Menu
