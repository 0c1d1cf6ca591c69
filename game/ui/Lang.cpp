/*
 * Looks up fixed words in two tables with the same keys, where isCn picks the table at each call,
 * so switching it takes effect on the next lookup.
 */
#include "game/ui/Lang.h"

Lang& Lang::Instance() {
    // Built once, on the first call, even when several threads make it together.
    static Lang instance;
    return instance;
}

Lang::Lang() {
    cn = {
        {"I'M NOT CALLED MARZIPOD", "Lumora"},
        {"LOADING", "载入中"},
        {"Pogwaddle", "载入中"},
        {"CHARACTERS", "人物"},
        {"THEMES", "主题"},
        {"LEVEL COMPLETED", "关卡完成!"},
        {"Second Chance?", "再次挑战?"},
    };
    eng = {
        {"I'M NOT CALLED MARZIPOD", "Pogwaddle"},
        {"LOADING", "Loading……"},
        {"Pogwaddle", "Pogwaddle"},
        {"CHARACTERS", "Characters"},
        {"THEMES", "Themes"},
        {"LEVEL COMPLETED", "Level Completed"},
        {"Second Chance?", "Second Chance?"},
    };
}

std::string Lang::getWord(const std::string& key) const {
    const auto& column = isCn ? cn : eng;
    // A find adds no entry for a missing key, as operator[] would.
    auto found = column.find(key);
    return found == column.end() ? std::string("404Nofund") : found->second;
}

std::string Lang::getWord(int key) const {
    const auto& column = isCn ? cn : eng;
    auto found = column.find(std::to_string(key));
    return found == column.end() ? std::string("404") : found->second;
}
