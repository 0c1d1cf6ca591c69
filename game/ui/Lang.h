#pragma once
#include <map>
#include <string>

// The game's tiny fixed word table, for the few labels that show the title and a few
// words before or without the localization facility. The Chinese column is the one in
// use.
class Lang {
public:
    static Lang& Instance();

    std::map<std::string, std::string> cn;
    std::map<std::string, std::string> eng;
    bool isCn = true;

    // The word in the active column; "404Nofund" for a key that is not in it.
    std::string getWord(const std::string& key) const;
    // The number's decimal text as the key; "404" when missing.
    std::string getWord(int key) const;

private:
    Lang();
};
