#pragma once
#include <string>

#include "engine/core/Object.h"
#include "framework/menu/MenuScreenBase.h"

namespace Engine {
template <class T>
class Fields;
class Text;
}  // namespace Engine

namespace Zentrova::Framework::Menu {

// The front menu: the run's score and the best score, kept up to date from the
// statistics. It opens itself one second after the scene starts.
class MenuFront : public MenuScreenBase {
public:
    // Its authored fields; references are paths below the screen.
    static const Engine::Fields<MenuFront>& AuthoredFields();
    std::string ScoreName = "Score";
    std::string ScoreBestName = "TopScore";
    Engine::Weak<Engine::Text> scoreCurrent;
    Engine::Weak<Engine::Text> scoreBest;
    bool firstUpdate = true;

    // Reads both statistics into the texts (the score only once it is not 0, or the first
    // time) and tells every ReloadReceiver on the menu.
    void Reload();

    void CloseMenu() override { MenuScreenBase::CloseMenu(); }
    void CloseMenuWithDelay() override { MenuScreenBase::CloseMenuWithDelay(); }
    // Its own first opening, a second after the start, counts as on its way too.
    bool FirstOpeningPending() const { return IsInvoking("OpenMenu"); }
    bool IsOpening() const override;
    void CancelOpening() override;

protected:
    void Start() override;
    void OnEnable() override { Reload(); }
    void OnMenuOpen() override {}

private:
    void OnGameEnd() {}
    void OnGameStart() {}
    static int ReadStat(const std::string& name);
};

}  // namespace Zentrova::Framework::Menu
