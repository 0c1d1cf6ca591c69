/*
 * Answers the engine's questions about a Linux desktop from environment variables, the password
 * database, the file system and SDL. The constructor settles the data folder, content source and
 * haptics once; language, endpoints and sound output are looked up afresh on each call. Publisher
 * and host start as null objects and the setters put a null object back when given nothing, so
 * their accessors have something to refer to.
 */
#include "engine/platform/DesktopPlatform.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// An unset variable and an empty one both come back empty, so callers need only one test.
std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

DesktopHaptics::Options HapticsOptions(bool headless) {
    DesktopHaptics::Options o;
    o.useControllers = !headless;
    return o;
}
}  // namespace

std::filesystem::path DesktopPlatform::XdgDataFolder(const std::filesystem::path& dataDir) {
    if (!dataDir.empty()) return dataDir;
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    std::filesystem::path xdg = EnvText("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "torvella";
    std::string home = EnvText("HOME");
    if (home.empty()) {
        // Covers a process started without HOME. getpwuid returns storage that a later call may
        // overwrite, so the folder is copied out at once.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    // Without this, the result would be the relative path .local/share/torvella, under whatever
    // folder the program was started in.
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".local" / "share" / "torvella";
}

DesktopPlatform::DesktopPlatform(const Options& options)
    : options_(options),
      dataFolder_(XdgDataFolder(options.dataDir)),
      content_(options.contentDir.empty() ? Engine::Content::Root() : options.contentDir),
      haptics_(HapticsOptions(options.headless)),
      publisher_(std::make_unique<NullPublisher>()),
      host_(std::make_unique<NullHostBridge>()) {
    Log::Info("Content from " + content_.root().string());
}

DesktopPlatform::~DesktopPlatform() = default;

// Destroys the publisher held until now, so a reference taken earlier from PublisherServices must
// not be used afterwards.
void DesktopPlatform::SetPublisher(std::unique_ptr<Publisher> publisher) {
    publisher_ = publisher ? std::move(publisher) : std::make_unique<NullPublisher>();
}

void DesktopPlatform::SetHost(std::unique_ptr<HostBridge> host) {
    host_ = host ? std::move(host) : std::make_unique<NullHostBridge>();
}

// True only when SDL accepted the link. The scheme is checked before headless mode, so a headless
// run refuses and logs the same links as a windowed one.
bool DesktopPlatform::OpenUrl(std::string_view url) {
    // A string_view need not end in a zero, which SDL_OpenURL requires.
    const std::string link(url);
    // Only web pages: the link comes from content, and a file or custom scheme could
    // start any program the desktop associates with it.
    if (link.rfind("https://", 0) != 0) {
        Log::Warning("Not opening \"" + link + "\": only https links are opened");
        return false;
    }
    if (options_.headless) {
        Log::Info("Would open " + link + " (headless: no browser)");
        return false;
    }
    if (SDL_OpenURL(link.c_str()) != 0) {
        Log::Warning("Could not open " + link + ": " + SDL_GetError());
        return false;
    }
    Log::Info("Opened " + link);
    return true;
}

std::string DesktopPlatform::DeviceLanguage() {
    // POSIX order: LC_ALL, then LC_MESSAGES, then LANG ("zh_CN.UTF-8" -> "zh").
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = EnvText(name);
        if (v.empty()) continue;
        // The C locale names no language, so "C.UTF-8" counts as English and ends the search.
        if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return "en";
        std::string code;
        for (char c : v) {
            // Stops at territory, encoding or modifier: "pt_BR.UTF-8" gives "pt" and "de@euro"
            // gives "de".
            if (c == '_' || c == '.' || c == '@' || c == '-') break;
            code += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        // A name of another length, such as "english", is passed over and the next variable is
        // tried.
        if (code.size() >= 2 && code.size() <= 3) return code;
    }
    return {};
}

std::string DesktopPlatform::Endpoint(std::string_view service) {
    std::string name = "TORVELLA_";
    for (char c : service) {
        // Shells cannot assign variables with dashes or spaces in their names, so both become
        // underscores.
        if (c == '-' || c == ' ') c = '_';
        name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return EnvText((name + "_URL").c_str());
}

bool DesktopPlatform::SoundOutputLikely() {
    // An explicit driver choice, a sound server socket, or a sound card's playback device.
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("ALSOFT_CONF") || std::getenv("PULSE_SERVER")) return true;
    // With an error code, a failed check reads as "not there" instead of throwing.
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    if (std::filesystem::exists("/dev/dsp", ec)) return true;
    // A missing folder sets ec and ends the loop before the first entry. "pcmC0D0p" matches,
    // "controlC0" and "timer" do not.
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

}  // namespace Engine
