/*
 * Keeps a table of unlock states by theme ID, laid over the theme list that the builder owns. The
 * table is filled on demand from the default themes and the saved flags, after which the
 * categories of the characters already owned unlock further themes. Later unlocks come in through
 * the character event or direct calls and are saved at once. The builder's callback and the
 * selection's questions both end in UnlockedTheme.
 */
#include "game/themes/ThemeManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "game/gameplay/GameManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "modules/character/CharacterManager.h"

namespace Zentrova::Torvella::Themes {

namespace {

using Framework::Events::EventNames;
using Framework::Saving::SaveManager;
namespace Events = Framework::Events;

const std::vector<std::shared_ptr<Theme>>& BuilderThemes() {
    // The empty static list lets the function return a reference even when the scene has no
    // builder.
    static const std::vector<std::shared_ptr<Theme>> none;
    ThemeBuilder* b = ThemeBuilder::instance.Get();
    return b ? b->themes : none;
}

std::string UnlockedKey(int id) {
    return std::string(ThemeManager::UnlockedKeyPrefix) + std::to_string(id);
}

}  // namespace

void ThemeManager::AwakeSingleton() {
    Engine::Provide<Module::Character::ISelectableThemes>(*this, this);
    if (ThemeBuilder* b = ThemeBuilder::instance.Get()) {
        // Looked up at every call: the builder may outlive this manager.
        b->isThemeUnlocked = [](int id) {
            // Without a manager every theme counts as unlocked.
            ThemeManager* m = Engine::FindService<ThemeManager>();
            return !m || m->UnlockedTheme(id);
        };
    }
    Events::GameEventManager::Instance().Subscribe(EventNames::CharacterUnlocked,
                                                   Events::Handler::Of(this, &ThemeManager::OnCharacterUnlocked));
    subscribed_ = true;
}

void ThemeManager::OnDestroy() {
    if (!subscribed_) return;
    Events::GameEventManager::Instance().Unsubscribe(EventNames::CharacterUnlocked,
                                                     Events::Handler::Of(this, &ThemeManager::OnCharacterUnlocked));
    subscribed_ = false;
}

void ThemeManager::Start() {
    EnsureUnlockTable();
}

void ThemeManager::EnsureUnlockTable() {
    if (tableBuilt_ || !Gameplay::GameManager::enableThemeSelection) return;
    // Set before the two steps below, because SetCharacterBasedUnlocks reaches UnlockedTheme,
    // which calls this method again; setting it afterwards would recurse without end.
    tableBuilt_ = true;
    SetDefaultUnlocks();
    SetCharacterBasedUnlocks();
}

void ThemeManager::SetDefaultUnlocks() {
    // A filled table is never rebuilt, so unlocks made since then survive repeated calls. With an
    // empty builder list the table stays empty and the next question tries again.
    if (!UnlockData.empty()) return;
    for (const auto& t : BuilderThemes()) {
        if (!t) continue;
        UnlockStatus s;
        s.CharacterUnlocked = IsDefaultTheme(*t) || UnlockAllThemes || SaveManager::Load<bool>(UnlockedKey(t->ID));
        // With a duplicate ID, emplace keeps the first entry, matching GetThemeWithID, which also
        // returns the first.
        UnlockData.emplace(t->ID, s);
    }
}

void ThemeManager::SetCharacterBasedUnlocks() {
    const auto* characters = Engine::FindService<Module::Character::CharacterManager>();
    if (!characters) return;
    for (const auto& c : characters->GetUnlockedCharacters()) {
        // Passes only for a theme unlocked just now, so of two characters in category 2 the first
        // decides the marks and the second leaves them alone.
        if (!UnlockThemeFromCharacter(*c)) continue;
        const auto* from = characters->Status(c->ID);
        if (UnlockStatus* to = Status(c->CategoryInt); from && to) {
            // UnlockThemeWithID has just set both marks to true; copying the character's own marks
            // keeps a theme from showing as new when its character no longer is.
            to->NewUnlock = from->NewUnlock;
            to->NewUnlockNotice = from->NewUnlockNotice;
        }
    }
}

bool ThemeManager::UnlockThemeFromCharacter(const Module::Character::CharacterItem& c) {
    if (!Gameplay::GameManager::enableThemeSelection) return false;
    // The category number is looked up as a theme ID, not as a position in the list.
    if (!GetThemeWithID(c.CategoryInt)) {
        Engine::Log::Warning("Character " + c.Name + " is of category " + std::to_string(c.CategoryInt) +
                             ", which has no theme; no theme unlocked");
        return false;
    }
    if (UnlockedTheme(c.CategoryInt)) return false;
    UnlockThemeWithID(c.CategoryInt);
    return true;
}

void ThemeManager::UnlockThemeWithID(int id) {
    if (!GetThemeWithID(id)) {
        Engine::Log::Warning("There is no theme " + std::to_string(id) + " to unlock");
        return;
    }
    EnsureUnlockTable();
    // EnsureUnlockTable does nothing while theme selection is disabled, so the table is filled
    // here as well. Otherwise the entry added below would make it non-empty and the saved flags of
    // the other themes would never be read.
    SetDefaultUnlocks();
    UnlockStatus& s = UnlockData[id];
    s.CharacterUnlocked = true;
    s.NewUnlock = true;
    s.NewUnlockNotice = true;
    SaveManager::Save(true, UnlockedKey(id));
}

bool ThemeManager::UnlockedTheme(int id) {
    EnsureUnlockTable();
    SetDefaultUnlocks();
    const UnlockStatus* s = Status(id);
    // An ID without an entry is locked unless UnlockAllThemes is set.
    return UnlockAllThemes || (s && s->CharacterUnlocked);
}

ThemeManager::UnlockStatus* ThemeManager::Status(int id) {
    auto it = UnlockData.find(id);
    // The pointer leads into the map and stays valid while other entries are added, but not once
    // its own entry is erased.
    return it == UnlockData.end() ? nullptr : &it->second;
}

std::shared_ptr<Theme> ThemeManager::GetThemeWithID(int id) const {
    for (const auto& t : BuilderThemes())
        if (t && t->ID == id) return t;
    return nullptr;
}

bool ThemeManager::IsDefaultTheme(int id) const {
    return std::any_of(DefaultThemes.begin(), DefaultThemes.end(), [id](const auto& t) { return t && t->ID == id; });
}

bool ThemeManager::IsDefaultTheme(const Theme& t) const {
    // Compares objects, not IDs: another Theme object with the same ID is not a default here,
    // though the overload above would accept it.
    return std::any_of(DefaultThemes.begin(), DefaultThemes.end(), [&](const auto& d) { return d.get() == &t; });
}

int ThemeManager::FirstThemeId() const {
    const auto& themes = BuilderThemes();
    return themes.empty() || !themes.front() ? 0 : themes.front()->ID;
}

bool ThemeManager::IsThemeSelectable(int id) {
    // The theme must exist too, since with UnlockAllThemes set UnlockedTheme says yes to any
    // number.
    return GetThemeWithID(id) && UnlockedTheme(id);
}

void ThemeManager::OnCharacterUnlocked(const Events::GameEventArgs& args) {
    const auto* c = args.GetObject<const Module::Character::CharacterItem>(0);
    // The size is checked first, so an event with only the character counts as one without a
    // notice.
    const bool notice = args.GetArgs().size() > 1 && args.GetBool(1);
    // With a notice, the announcement unlocks the theme and shows it with the character.
    if (c && !notice) UnlockThemeFromCharacter(*c);
}

}  // namespace Zentrova::Torvella::Themes
