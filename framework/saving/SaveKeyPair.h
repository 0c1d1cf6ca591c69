#pragma once
#include <string>

#include "framework/saving/SaveObjectType.h"

namespace Zentrova::Framework::Saving {

// One declared save key and the type stored under it.
struct SaveKeyPair {
    std::string identifier;
    SaveObjectType type = SaveObjectType::Undefined;
};

}  // namespace Zentrova::Framework::Saving
