#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/NullPlatform.h"
#include "game/Game.h"
#include "game/themes/ThemeBuilder.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterSelection.h"

namespace {

using Zentrova::Module::Character::CharacterManager;
using Zentrova::Module::Character::CharacterSelection;
using Zentrova::Torvella::Themes::ThemeBuilder;

// The whole game as players get it (menus, statistics, characters), headless on the
// null platform, after its first second; every character owned.
class ThemedGame {
public:
    ThemedGame() {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        Engine::Random::Global().Seed(1234);
        Zentrova::Torvella::GameOptions options;
        options.mute = true;
        game = std::make_unique<Zentrova::Torvella::Game>(platform, options);
        current = std::make_unique<Engine::Scene::CurrentScope>(game->scene());
        for (int i = 0; i < 60; ++i) game->Frame(1.0 / 60.0);
        CharacterManager::Instance()->UnlockAll();
        selection = CharacterSelection::instance;
        builder = ThemeBuilder::instance;
        selection->SetTheme(std::nullopt);  // the theme follows the character
    }
    ~ThemedGame() {
        current.reset();
        game.reset();
    }
    std::shared_ptr<const Zentrova::Module::Character::CharacterItem> Character(int id) {
        return CharacterManager::Instance()->CharacterSettings->GetCharacterFromID(id);
    }

    Engine::NullPlatform platform;
    std::unique_ptr<Zentrova::Torvella::Game> game;
    std::unique_ptr<Engine::Scene::CurrentScope> current;
    CharacterSelection* selection = nullptr;
    ThemeBuilder* builder = nullptr;
};

// The main menu opening after the player picked a character of another category: the
// figure's theme is applied (every template built again in its colours, the scenery
// replaced, sky, fog and light) and the new figure placed, then one frame. Includes
// destroying the old figure and scenery; leaves out drawing.
void BM_MenuOpensOnAnotherThemesCharacter(benchmark::State& state) {
    ThemedGame g;
    const int ids[2] = {1, 22};  // the default figure (Daybreak) and one of the night
    int next = 0;
    for (auto _ : state) {
        g.selection->SetCharacter(g.Character(ids[next]));
        next ^= 1;
        g.builder->ShowSelection();
        g.game->Frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_MenuOpensOnAnotherThemesCharacter)->Unit(benchmark::kMillisecond);

// The main menu opening after a run with the same character: the theme stays, the
// figure is made anew, then one frame. Leaves out drawing.
void BM_MenuOpensOnTheSameCharacter(benchmark::State& state) {
    ThemedGame g;
    for (auto _ : state) {
        g.builder->ShowSelection();
        g.game->Frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_MenuOpensOnTheSameCharacter)->Unit(benchmark::kMillisecond);

}  // namespace
