#pragma once
#include <memory>
#include <string>

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Module::Character {

class CharacterSettings;

// One playable character of the catalogue. Read-only at run time: unlock state lives in
// the CharacterManager, keyed by ID.
class CharacterItem {
public:
    std::string Name = "Badass Character";
    int ID = 0;
    std::string Description = "rank 10";
    std::string DescriptionTermData;
    int CategoryInt = 0;
    // The category's name, for display (filled from the catalogue when it loads).
    std::string Category;
    // The figure: a scene object template (content/templates/).
    std::string Model;
    std::string PreviewImage;
    std::string PreviewLockedImage;
    std::string TrailParticles;
    std::string DeathParticles;
    // Unlocked by reaching a statistic, and never drawn at random.
    bool UnlockRequirement = false;
    int StatisticInt = 0;
    std::string Statistic;
    int Value = 0;
    // Localization terms of the requirement texts; "[value]" stands for Value.
    std::string UnlockDescription1;
    std::string UnlockDescription2;
    bool UnlockBuy = false;
    // A price above 0 also exempts the character from its statistic unlock.
    int UnlockBuyPrice = 0;

    // The catalogue it belongs to (set when the catalogue is built).
    std::weak_ptr<const Character::CharacterSettings> CharacterSettings;

    // A character of content/characters/catalogue.json; its category index is
    // checked against the catalogue's categories when the catalogue is read.
    static const Engine::Fields<CharacterItem>& AuthoredFields();

    bool IsUnlockMachineCharacter() const { return !UnlockRequirement; }
    // PreviewImage, else the catalogue's default preview.
    std::string GetPreviewImage() const;
    // The locked preview is the normal one (the screens tint it).
    std::string GetPreviewLockedImage() const { return GetPreviewImage(); }
    // The requirement texts as shown: the term's text in the current language (the term
    // itself when it has none), with "[value]" replaced by Value.
    std::string GetUnlockDescription1() const;
    std::string GetUnlockDescription2() const;
};

}  // namespace Zentrova::Module::Character
