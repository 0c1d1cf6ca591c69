#pragma once
#include "framework/utility/Singleton.h"

namespace Zentrova::Module::Challenge {

// Marks the canvas the challenge screens and popups are drawn on.
class ChallengeCanvas : public Framework::Utility::Singleton<ChallengeCanvas> {};

}  // namespace Zentrova::Module::Challenge
