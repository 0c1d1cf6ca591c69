/*
 * Builds a character's display values: the requirement texts with their number filled in, and the
 * preview image, which is empty if the character has none and its catalogue is gone.
 */
#include "modules/character/CharacterItem.h"

#include "engine/localization/Localization.h"
#include "modules/character/CharacterSettings.h"

namespace Zentrova::Module::Character {

namespace {
std::string WithValue(const std::string& term, int value) {
    std::string text = Engine::Localization::Main().HasTerm(term) ? Engine::Localization::Main().Get(term) : term;
    const std::string number = std::to_string(value);
    // The search resumes behind the inserted number, and 7 is the length of "[value]". With 500,
    // "Run [value] m" becomes "Run 500 m".
    for (size_t at = text.find("[value]"); at != std::string::npos; at = text.find("[value]", at + number.size()))
        text.replace(at, 7, number);
    return text;
}
}  // namespace

std::string CharacterItem::GetPreviewImage() const {
    if (!PreviewImage.empty()) return PreviewImage;
    auto settings = CharacterSettings.lock();
    return settings ? settings->DefaultPreviewImage : std::string();
}

std::string CharacterItem::GetUnlockDescription1() const {
    return WithValue(UnlockDescription1, Value);
}

std::string CharacterItem::GetUnlockDescription2() const {
    return WithValue(UnlockDescription2, Value);
}

}  // namespace Zentrova::Module::Character
