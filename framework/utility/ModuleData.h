#pragma once
#include <string>

namespace Zentrova::Framework::Settings {

// Description of an optional module, as the editor shows it; the game does not read it.
class ModuleData {
public:
    std::string moduleName = "Module";
    std::string version = "v0.1";
    bool activated = false;

    const std::string& GetModuleName() const { return moduleName; }
    const std::string& GetVersion() const { return version; }
    bool GetActivated() const { return activated; }
    void SetActivated(bool value) { activated = value; }
};

}  // namespace Zentrova::Framework::Settings
