#pragma once
#include <string>

namespace Engine {
class Text;
}

namespace Zentrova::Module::Challenge {

class IChallengeModel;

// How a challenge reads to the player, always from that challenge itself (its own term
// and its own X, Y and Z), never from its neighbours in the chain.
class ChallengeTexts {
public:
    ChallengeTexts() = delete;

    // The translation of the challenge's term with "{X}", "{Y}" and "{Z}" filled in
    // when `useLocalization` and it has one; else its filled-in description. Empty for
    // a model that is no challenge.
    static std::string Describe(const IChallengeModel& model, bool useLocalization);
    // Puts that on the text; a localized term follows language changes.
    static void Show(Engine::Text& text, const IChallengeModel& model, bool useLocalization);
    // "{X}", "{Y}", "{Z}" of a translation filled with the values.
    static std::string Fill(std::string text, int x, int y, int z);
};

}  // namespace Zentrova::Module::Challenge
