#pragma once
#include <filesystem>
#include <memory>

#include "engine/core/ContentSource.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"

namespace Engine {

// The Linux desktop, with a window or headless: the data folder of the XDG rules (or the
// one given), content from a folder, haptics recorded (and a game controller's rumble
// with a window), the browser through SDL. The publisher and the host bridge start as
// the null ones; the program hands in the host layer's desktop stand-ins.
class DesktopPlatform : public Platform {
public:
    struct Options {
        std::filesystem::path dataDir;     // empty: $XDG_DATA_HOME/torvella or ~/.local/share/torvella
        std::filesystem::path contentDir;  // empty: the default content folder
        bool headless = false;             // no controllers, no browser
    };
    explicit DesktopPlatform(const Options& options);
    ~DesktopPlatform() override;

    std::optional<std::filesystem::path> DataFolder() override { return dataFolder_; }
    ContentSource& Content() override { return content_; }
    Haptics& HapticFeedback() override { return haptics_; }
    Publisher& PublisherServices() override { return *publisher_; }
    HostBridge& Host() override { return *host_; }
    bool OpenUrl(std::string_view url) override;
    std::string DeviceLanguage() override;
    bool SoundOutputLikely() override;
    // TORVELLA_<SERVICE>_URL ("switch-state": TORVELLA_SWITCH_STATE_URL).
    std::string Endpoint(std::string_view service) override;

    void SetPublisher(std::unique_ptr<Publisher> publisher);
    void SetHost(std::unique_ptr<HostBridge> host);
    DesktopHaptics& haptics() { return haptics_; }

    // The XDG data folder rule: `dataDir` when given; else $XDG_DATA_HOME/torvella (when
    // set and absolute); else ~/.local/share/torvella. Empty when no home can be found.
    static std::filesystem::path XdgDataFolder(const std::filesystem::path& dataDir = {});

private:
    Options options_;
    std::filesystem::path dataFolder_;
    FolderContentSource content_;
    DesktopHaptics haptics_;
    std::unique_ptr<Publisher> publisher_;
    std::unique_ptr<HostBridge> host_;
};

}  // namespace Engine
