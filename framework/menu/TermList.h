#pragma once
#include <string>
#include <vector>

namespace Engine {
class Localization;
}

namespace Zentrova::Framework {

// A numbered family of terms (Tip1, Tip2, ...) in a term source, grown and shrunk by
// authoring tools.
class TermList {
public:
    static constexpr const char* fillerText = "...filler text...";

    TermList(Engine::Localization& source, std::string termName);

    std::vector<std::string> listOfTerms;
    Engine::Localization* source;
    std::string termName;
    int termNameCounter = 1;
    std::string toBeAdded;
    std::string tempData;
    std::string toBeRemoved;
    std::string name;

    // Adds termName + n for the first n without a term, with `description` as its text.
    std::string AddAnother(const std::string& description = fillerText);
    void RemoveTerm(std::string term);
    void RemoveLast();
    void RemoveAt(int index);
    bool CheckNameExists(const std::string& termToCheck) const;
};

}  // namespace Zentrova::Framework
