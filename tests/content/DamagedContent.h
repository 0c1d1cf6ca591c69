/*
 * Keeps a table of single mistakes in the shipped content, and the function that puts one of them
 * into a file's text. A test takes an entry, reads the named file, passes its text through Damage,
 * puts the result back under the same file name and builds or starts the game on it. It then
 * compares the complaint with the entry's expected line. The same table drives the tests that
 * build the game in memory and those that run the program, so a new entry must hold for both.
 */
#pragma once
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace ContentTest {

// One mistake in one shipped content file, and the one line it must give. Each
// loader has a misspelt key, a wrong type and a value out of range; `fatal` says
// whether the program stops (exit code 2) or logs it and plays on with a default.
struct DamagedContent {
    // Ends the name of the parameterised test, as in
    // Loaders/DamagedContentTest.IsOneLineWithFileAndPath/SceneMisspeltKey. It must therefore be
    // unique in the table and made of letters and digits, without spaces or dashes. Entries built
    // inside a single test leave it empty, since no test is named after them.
    const char* name;
    // Path below the content folder, without the "content/" that the expected line carries. It
    // serves both as the file's name in the memory source and as a path joined to a folder on
    // disk.
    const char* file;
    // Array places count from 0: "/jump/keys/0/3" is the fourth item of the first key of the curve
    // "jump".
    const char* pointer;  // JSON pointer of the value replaced (or added)
    // It is parsed on its own, so it must be a complete JSON value, and a text needs its own
    // quotes: "\"soon\"" gives a text where "95" gives a number.
    const char* value;    // JSON text put there
    // ContentProgramTest looks for this text directly after "[error] " at the start of the output
    // line. It must match from "content/" up to its own last character, and anything the program
    // adds after that is not compared.
    const char* line;
    bool fatal = true;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// DamagedContent. Without it a failing parameter would be printed as the raw bytes of the struct.
inline void PrintTo(const DamagedContent& d, std::ostream* os) {
    *os << d.name;
}

// The file's text with the damage done.
inline std::string Damage(const std::string& text, const DamagedContent& d) {
    // The arguments ask for no callback, for an exception on malformed text, and for comments to
    // be skipped. A shipped file may thus carry comments, which plain JSON does not allow.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    // The non-const lookup replaces a value that is there and creates a key that is not. That is
    // how a misspelt key gets in: "/managers/ChunksManager/lowSpeeed" with 95 adds that one key
    // and leaves its neighbours as they were.
    j[nlohmann::json::json_pointer(d.pointer)] = nlohmann::json::parse(d.value);
    // The text is printed afresh with an indent of two, its comments gone and its object keys
    // sorted, so it doesn't match the shipped file line for line. The expected messages name JSON
    // paths, which this leaves intact.
    return j.dump(2);
}

// clang-format off
inline const DamagedContent kDamagedContent[] = {
    // The scene: managers, camera, figure.
    {"SceneMisspeltKey", "scene.json", "/managers/ChunksManager/lowSpeeed", "95",
     "content/scene.json: /managers/ChunksManager/lowSpeeed: expected a known field (did you mean \"lowSpeed\"?), found an unknown key"},
    {"SceneWrongType", "scene.json", "/managers/GameManager/resetTime", "\"soon\"",
     "content/scene.json: /managers/GameManager/resetTime: expected a number, found the text \"soon\""},
    {"SceneOutOfRange", "scene.json", "/managers/ChunksManager/lowClusterSize", "0",
     "content/scene.json: /managers/ChunksManager/lowClusterSize: expected a number in 1..1000, found 0"},
    {"SceneFigureOutOfRange", "scene.json", "/player/jumpTransitionTime", "0",
     "content/scene.json: /player/jumpTransitionTime: expected a number above 0, found 0"},
    {"SceneUnknownCurve", "scene.json", "/camera/follow/cameraMoveUpCurve", "\"bounce\"",
     "content/scene.json: /camera/follow/cameraMoveUpCurve: expected the name of a curve in the curve file, found the text \"bounce\""},
    {"SceneCurveTangent", "gameplay/curves.json", "/jump/keys/0/3", "[4]",
     "content/gameplay/curves.json: /jump/keys/0/3: expected a number, \"inf\" or \"step\", found an array [4]"},
    {"PerfectJumpsOutOfRange", "gameplay/perfect_jumps.json", "/stages/0/JumpCount", "0",
     "content/gameplay/perfect_jumps.json: /stages/0/JumpCount: expected a number in 1..100000, found 0"},
    {"CameraTweenWrongType", "gameplay/camera_tweens.json", "/tweens/0/duration", "\"slow\"",
     "content/gameplay/camera_tweens.json: /tweens/0/duration: expected a number, found the text \"slow\""},
    // Templates and the figure's animator.
    {"TemplateMisspeltKey", "templates/blocks.json", "/templates/0/materail", "{}",
     "content/templates/blocks.json: /templates/0/materail: expected a known field (did you mean \"material\"?), found an unknown key"},
    {"AnimatorWrongType", "anim/figure.json", "/states/Idle/loop", "\"yes\"",
     "content/anim/figure.json: /states/Idle/loop: expected true or false, found the text \"yes\""},
    // Themes have a built-in stand-in: logged, and the game plays on.
    {"ThemeOutOfRange", "themes/daybreak.json", "/fogColor", "[2, 0, 0]",
     "content/themes/daybreak.json: /fogColor: expected a colour with every channel in 0..1, found an array [2, 0, 0]", false},
    {"CatalogueWrongType", "themes/catalogue.json", "/patternDriftSpeed", "\"fast\"",
     "content/themes/catalogue.json: /patternDriftSpeed: expected a number, found the text \"fast\"", false},
    // Preset levels and the climb's panel.
    {"LevelSettingsOutOfRange", "levels/settings.json", "/slowTimeScale", "0",
     "content/levels/settings.json: /slowTimeScale: expected a time scale above 0, found 0"},
    {"LevelOutOfRange", "levels/standard.json", "/Levels/0/platforms/0/speed", "-1",
     "content/levels/standard.json: /Levels/0/platforms/0/speed: expected a number above 0, found -1 (level \"Standard 1\")"},
    {"LevelPanelWrongType", "levels/leveling_panel.json", "/parts/slider", "3",
     "content/levels/leveling_panel.json: /parts/slider: expected a text, found 3"},
    // The menus, their curves and words.
    {"MenusWrongType", "ui/menus.json", "/showFps", "\"text\"",
     "content/ui/menus.json: /showFps: expected true or false, found the text \"text\""},
    {"MenuCurveTangent", "ui/curves.json", "/easeOut/keys/0/2", "[0]",
     "content/ui/curves.json: /easeOut/keys/0/2: expected a number, \"inf\" or \"step\", found an array [0]"},
    {"ScreenMisspeltKey", "ui/settings.json", "/fields/sfxGroupNme", "\"SFX\"",
     "content/ui/settings.json: /fields/sfxGroupNme: expected a known field (did you mean \"sfxGroupName\"?), found an unknown key"},
    {"ScreenOutOfRange", "ui/high_score.json", "/animations/0/entry/loops", "-2",
     "content/ui/high_score.json: /animations/0/entry/loops: expected -1 (for ever) or a count of plays, found -2"},
    {"OverlayOutOfRange", "ui/level_select.json", "/fields/SnapRate", "0",
     "content/ui/level_select.json: /fields/SnapRate: expected a share above 0 and at most 1, found 0"},
    {"WordsWrongType", "localization/menus.json", "/terms/0/English", "5",
     "content/localization/menus.json: /terms/0/English: expected a text, found 5", false},
    // Sound descriptions: a sound in error is left out, the game plays on.
    {"SoundOutOfRange", "sounds/sounds.json", "/sounds/0/volume", "1.5",
     "content/sounds/sounds.json: /sounds/0/volume: expected a number in 0..1, found 1.5", false},
    {"MusicWrongType", "sounds/music.json", "/music/0/tempo", "\"fast\"",
     "content/sounds/music.json: /music/0/tempo: expected a number, found the text \"fast\"", false},
    {"MixerMisspeltKey", "sounds/mixer.json", "/mixer/0/volme", "0",
     "content/sounds/mixer.json: /mixer/0/volme: expected a known field (did you mean \"volume\"?), found an unknown key", false},
    // Statistics and prices.
    {"StatsWrongValue", "stats/stats.json", "/stats/0/statType", "\"Sum\"",
     "content/stats/stats.json: /stats/0/statType: expected one of Average, AverageTop, Current, Top, Total, found the text \"Sum\""},
    {"PriceOutOfRange", "prices/revive.json", "/PriceCollection/0/price", "-40",
     "content/prices/revive.json: /PriceCollection/0/price: expected a number of 0 or more, found -40"},
    // Characters, the second chance and the ads bridge.
    {"CharacterWrongType", "characters/catalogue.json", "/Characters/1/Value", "\"ten\"",
     "content/characters/catalogue.json: /Characters/1/Value: expected a whole number, found the text \"ten\""},
    {"ReviveOutOfRange", "revive/revive.json", "/reviveData/ReviveTimer", "0",
     "content/revive/revive.json: /reviveData/ReviveTimer: expected seconds above 0 and at most 600, found 0"},
    {"ReviveScreenMissingElement", "ui/revive.json", "/fields/StatusText", "\"Content/Panel/Nowhere\"",
     "content/ui/revive.json: /fields/StatusText: expected the path of an element, found \"Content/Panel/Nowhere\", which is not there"},
    {"ThemeUnlocksWrongId", "themes/unlocks.json", "/DefaultThemes/0", "99",
     "content/themes/unlocks.json: /DefaultThemes/0: expected the id of a theme of content/themes/catalogue.json, found 99", false},
    {"AdsOutOfRange", "host/ads.json", "/timeoutSeconds", "0",
     "content/host/ads.json: /timeoutSeconds: expected seconds above 0 and at most 300, found 0", false},
};
// clang-format on

}  // namespace ContentTest
