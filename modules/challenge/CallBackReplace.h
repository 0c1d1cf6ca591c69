#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "modules/challenge/LocalizationCallbacks.h"

namespace Zentrova::Module::Challenge {

struct ParameterReplace {
    std::string parameter;
    std::shared_ptr<const LocalizationCallbackBase> replaceWith;
};

// Edits the translation of the localized text on its object before it is shown: each
// parameter in it, in list order, becomes its callback's value. An empty translation
// is left alone.
class CallBackReplace : public Engine::Component {
public:
    std::vector<ParameterReplace> callbackList;

    void OnModifyLocalization(std::string& translation) const;
    // Shows the text again with fresh values.
    void Refresh();

protected:
    void Awake() override;
};

}  // namespace Zentrova::Module::Challenge
