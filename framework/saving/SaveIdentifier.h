#pragma once

namespace Zentrova::Framework::Saving {

// Base of the nested classes in which a module groups its keys:
//     struct CharacterSaveKeys : SaveIdentifier {
//         static inline const SaveKeyPair SelectedCharacter{"SelectedCharacter", SaveObjectType::Integer};
//     };
class SaveIdentifier {};

}  // namespace Zentrova::Framework::Saving
