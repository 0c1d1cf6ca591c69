/*
 * Runs one session of the game from parsed options and turns its outcome into an exit code.
 * RunGame settles what the run depends on: for a replay it rebuilds the options and writes the
 * recorded store, for a recording it fixes seed, clock and store bytes in a header. It then sets
 * the log level, seeds the global random generator, installs the signal handlers and opens the
 * log, and only after that calls RunScene. RunScene builds platform, host, backend, game and App
 * in that order, hooks script input, screenshots and measurements onto the frame callbacks, and
 * runs the loop. Declaration order matters throughout, since later objects hold references or
 * pointers to earlier ones.
 */
#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/Replay.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Content.h"
#include "engine/core/ContentReport.h"
#include "engine/core/ContentSource.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/platform/App.h"
#include "engine/platform/Backend.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/ui/UiSystem.h"
#include "game/Game.h"
#include "game/audio/AudioBootstrap.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/ui/Lang.h"
#include "host/DesktopHost.h"
#include "host/DesktopPublisher.h"

namespace Torvella {

namespace {

// A fresh folder for a replay's store, removed afterwards.
struct TempDataFolder {
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer. The path
    // is set only when the folder was made; an empty path means there is none.
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvella-replay-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. With an
    // empty path there is nothing to remove.
    ~TempDataFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    // A copy would name the same folder, and the first of the two to be destroyed would remove it
    // under the other.
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
    std::filesystem::path path;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Peak and current resident memory of this process in kB (0 where the system does not say).
struct Memory {
    long peakKb = 0;
    long currentKb = 0;
};

// Scans the status text line by line. sscanf returns 1 only on the line that starts with the
// wanted label, so the other lines leave both figures alone. If the file cannot be opened, both
// stay 0.
Memory ReadMemory() {
    Memory m;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) m.peakKb = kb;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) m.currentKb = kb;
        }
        std::fclose(f);
    }
    return m;
}

// Returns 2 for a bad option value or fatal content, 1 when the window, the recording or the
// --screenshot picture fails, and otherwise 0. At most one of replay and record is set: RunGame
// fills them in separate branches. Both must stay valid for the whole call.
int RunScene(const Options& options, const ReplayFile* replay, const ReplayHeader* record) {
    // Taken before any setup, so the first_frame_ms figure includes loading the content and
    // opening the window.
    const auto launched = std::chrono::steady_clock::now();

    ScriptPlayer script;
    if (!options.script.empty()) {
        if (auto error = script.Load(options.script)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 2;
        }
    }
    if (options.headless && !options.screenshot.empty()) {
        std::fprintf(stderr,
                     "torvella: --screenshot needs a window; run it without --headless (under Xvfb on a server)\n");
        return 2;
    }

    Engine::DesktopPlatform::Options po;
    po.dataDir = options.dataDir;
    po.headless = options.headless;
    // A level that the content does not have is a bad option value, refused before anything opens.
    if (!options.level.empty()) {
        Engine::FolderContentSource content(po.contentDir.empty() ? Engine::Content::Root() : po.contentDir);
        if (std::string error = Zentrova::Torvella::CheckLevelOption(content, options.level); !error.empty()) {
            std::fprintf(stderr, "torvella: --level %s: %s (see --help)\n", options.level.c_str(), error.c_str());
            return 2;
        }
    }
    DesktopHost::Options ho;
    ho.headless = options.headless;
    if (!options.hostSettings.empty()) {
        if (auto error = ho.settings.LoadFile(options.hostSettings)) {
            std::fprintf(stderr, "torvella: %s\n", error->c_str());
            return 2;
        }
    }
    // These come after the rules of the settings file. The result of AddOption is not looked at
    // because ParseOptions has already tried each rule on a scratch object.
    for (const std::string& rule : options.hostAnswers) ho.settings.AddOption(rule);
    // Shared, because the callback below holds its own reference: the stream stays open for as
    // long as the host keeps the callback, even after this function's pointer is gone.
    std::shared_ptr<std::ofstream> hostLog;
    if (!options.hostLog.empty()) {
        hostLog = std::make_shared<std::ofstream>(options.hostLog, std::ios::app);
        if (!*hostLog) {
            std::fprintf(stderr, "torvella: --host-log: cannot write '%s'\n", options.hostLog.c_str());
            return 2;
        }
        // Flushed after each line, so the log is complete up to the last event even if the process
        // ends abruptly.
        ho.logLine = [hostLog](const std::string& line) { *hostLog << line << '\n' << std::flush; };
    }
    // Declared before the backend and the game so that it is destroyed after both. The window
    // posts into its lifecycle queue and the game keeps using it until it is torn down.
    Engine::DesktopPlatform platform(po);
    platform.SetPublisher(std::make_unique<DesktopPublisher>(options.cohort, options.splitTests));
    // A replay must not hang on when the host's thread answers: its answers go in the file.
    ReplayHost* replayHost = nullptr;
    if (replay || record) {
        auto host = std::make_unique<ReplayHost>(std::make_unique<DesktopHost>(std::move(ho)),
                                                 replay ? ReplayHost::Mode::PlayingBack : ReplayHost::Mode::Recording);
        // The platform takes ownership on the next line. This plain pointer lets the player or the
        // recorder below reach the same host, and it stays good because the platform outlives
        // them.
        replayHost = host.get();
        platform.SetHost(std::move(host));
    } else {
        platform.SetHost(std::make_unique<DesktopHost>(std::move(ho)));
    }
    // One game per process: the word table and the interface texts take the language asked for.
    if (!options.language.empty()) {
        // ParseOptions lets through only zh and en, so whatever is not zh here is English. Without
        // the option neither setting is touched and each keeps its own default.
        Lang::Instance().isCn = options.language == "zh";
        Engine::Localization::Main().SetLanguage(options.language == "zh" ? "Chinese" : "English");
    }

    // A replay's focus changes and the like come from the file, not from the window.
    Engine::LifecycleQueue windowLifecycleIgnored;
    // The backend outlives the scene: the renderer frees its GL objects while the context is current.
    std::unique_ptr<Engine::Backend> backend;
    // Stays null in a headless run. The code below tests it wherever something needs a real window
    // or a renderer.
    Engine::SdlBackend* window = nullptr;
    if (options.headless) {
        backend = std::make_unique<Engine::HeadlessBackend>(options.fps, options.realtime);
    } else {
        Engine::SdlBackend::Options wo;
        wo.width = options.windowWidth;
        wo.height = options.windowHeight;
        wo.fullscreen = options.fullscreen;
        wo.fps = options.fps;
        wo.fixedStep = options.fixedStep;
        wo.gles = options.gles;
        // Screenshots read a copy kept at the buffer swap: after it the back buffer is undefined.
        wo.captureFrames = !options.screenshot.empty() || !options.script.empty();
        std::string error;
        auto sdl = Engine::SdlBackend::Create(wo, &error);
        if (!sdl) {
            std::fprintf(stderr, "torvella: cannot open a window (%s); use --headless to play without one\n",
                         error.c_str());
            return 1;
        }
        // Must be read before the move on the next line, which leaves sdl empty.
        window = sdl.get();
        backend = std::move(sdl);
    }

    // With a replay, the window's events go to a queue that nothing here reads, while the
    // ReplayPlayer below is given the platform's real queue.
    if (window) window->SetLifecycleQueue(replay ? &windowLifecycleIgnored : &platform.LifecycleEvents());

    int code = 0;
    // Outlive the scene: the bot prints through a callback that counts here.
    int soakRuns = 0;
    Memory soakAt100;
    {
        // The game is built before the App, because the App needs the game's scene and input. The
        // quit callback therefore goes through this pointer, and a request made before the App
        // exists is dropped.
        Engine::App* appRef = nullptr;
        Zentrova::Torvella::GameOptions go;
        go.autoplayRuns = options.autoplay;
        go.autoplayWatchesVideos = options.autoplayWatch;
        go.level = options.level;
        go.towerBlocks = options.towerBlocks;
        go.mute = options.mute;
        go.fps = options.fps;
        go.screenWidth = options.windowWidth;
        go.screenHeight = options.windowHeight;
        // The text can be dereferenced without a check: it either passed ParseOptions or was
        // written by FormatIsoDateTimeUtc.
        if (options.now)
            go.now = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(*ParseIsoDateTime(*options.now)));
        go.requestQuit = [&appRef] {
            if (appRef) appRef->RequestQuit();
        };
        go.printLine = [&](const std::string& line) {
            std::fputs((line + "\n").c_str(), stdout);
            if (options.soak > 0) {
                // Each line the bot prints ends one run.
                Memory m = ReadMemory();
                // The figure to compare with is taken once, as run 100 ends. In a shorter soak it
                // stays 0, and the summary then reports a growth of 0.
                if (++soakRuns == 100) soakAt100 = m;
                std::fprintf(stdout, "{\"soak_run\":%d,\"peak_rss_kb\":%ld,\"rss_kb\":%ld}\n", soakRuns, m.peakKb,
                             m.currentKb);
            }
            std::fflush(stdout);
        };
        // Gives the scene its renderer before the game builds its content. A headless run has no
        // window, so no renderer is attached.
        go.beforeBuild = [window](Engine::Scene& scene) {
            if (window) window->AttachRenderer(*Engine::RenderSystem::Of(scene));
        };
        Zentrova::Torvella::Game game(platform, go);
        Engine::Scene& scene = game.scene();
        Engine::Input* input = &game.input();
        Engine::RenderSystem* render = &game.render();

        // A replay feeds its own input and times; a recording watches ours.
        std::unique_ptr<Engine::Backend> wrapped;
        // The wrapper stands on top of the real backend, which must outlive it. Screenshots below
        // still go to the backend directly. A recording that cannot be created ends the run with 1
        // instead of playing on unrecorded.
        if (replay)
            wrapped = std::make_unique<ReplayPlayer>(*replay, *backend, replayHost, &platform.LifecycleEvents());
        else if (record)
            if (!(wrapped = ReplayRecorder::Create(options.record, *record, *backend, *input, replayHost,
                                                   &platform.LifecycleEvents())))
                return 1;
        // The App sees just one backend: the wrapper when there is one, otherwise the real one.
        Engine::App app(scene, wrapped ? *wrapped : *backend, *input);
        appRef = &app;

        // Content the game cannot be played without was wrong: its lines are above.
        const Engine::ContentReport& content = Engine::ContentReport::Of(scene);
        if (content.HasFatal()) {
            std::fprintf(stderr, "torvella: %zu content error%s; the game does not start\n", content.fatal().size(),
                         content.fatal().size() == 1 ? "" : "s");
            if (window) render->DisableGraphics();
            return 2;
        }

        const double frameTime = 1.0 / options.fps;
        // Stays -1 until the first frame is done, so a run without frames prints first_frame_ms as
        // -1000.0.
        double firstFrameAt = -1;
        int maxDrawCalls = 0, maxUiDrawCalls = 0;
        Engine::UiSystem& ui = Engine::UiSystem::Of(scene);
        bool screenshotTaken = false;
        std::vector<std::string> dueShots;
        // Feeds the script up to the time the coming frame will reach, not the time already shown:
        // at 50 fps with the clock at 1.24 it passes 1.26, so a tap at 1.25 belongs to this frame.
        // In a replay the input comes from the file instead.
        app.beforeFrame = [&](uint64_t) {
            if (options.script.empty() || replay) return;
            auto due = script.Feed(*input, scene.time().unscaledTime() + frameTime, &platform.LifecycleEvents());
            // Only noted here, because the frame they should show has not been drawn yet;
            // afterFrame saves them.
            for (auto& s : due.screenshots) dueShots.push_back(s);
            for (int i = 0; i < due.surfaceResets; ++i) {
                if (window) {
                    window->ResetSurface();
                } else {
                    // Headless there is no surface; the game still hears of it.
                    platform.LifecycleEvents().Post(Engine::LifecycleEvent::SurfaceLost);
                    platform.LifecycleEvents().Post(Engine::LifecycleEvent::SurfaceRestored);
                }
            }
            if (due.quit) app.RequestQuit();
        };
        // Returning false ends the loop, true lets it go on. Audio is advanced by unscaled time,
        // so it does not follow the game's time scale.
        app.afterFrame = [&](uint64_t frame) {
            game.audio().Update(scene.time().unscaledDeltaTime());
            maxDrawCalls = std::max(maxDrawCalls, render->stats().drawCalls);
            maxUiDrawCalls = std::max(maxUiDrawCalls, ui.drawCalls());
            if (frame == 1) firstFrameAt = Seconds(std::chrono::steady_clock::now() - launched);
            // A scripted screenshot that fails is only logged; unlike the --screenshot picture, it
            // does not change the exit code.
            for (const auto& shot : dueShots)
                if (!backend->SaveScreenshot(shot)) Engine::Log::Error("Screenshot " + shot + " could not be saved");
            dueShots.clear();
            // The small margin takes up rounding in the clock: a time of 0.9999999999 counts as
            // having reached 1.0, where a plain comparison would wait one more frame.
            if (!options.screenshot.empty() && !screenshotTaken &&
                scene.time().unscaledTime() + 1e-9 >= options.screenshotAt) {
                // Set whether or not saving works, so the picture is tried just once; the run ends
                // after this frame either way.
                screenshotTaken = true;
                if (!backend->SaveScreenshot(options.screenshot)) {
                    Engine::Log::Error("Screenshot " + options.screenshot + " could not be saved");
                    code = 1;
                }
                return false;
            }
            return true;
        };
        const auto loopStart = std::chrono::steady_clock::now();
        uint64_t frames = app.Run(options.frames);
        // Measures the loop alone, without setup, for the mean frame time: 2 seconds over 120
        // frames gives 16.6667 ms.
        const double loopSeconds = Seconds(std::chrono::steady_clock::now() - loopStart);
        if (options.stats) {
            std::fprintf(stdout,
                         "{\"frames\":%llu,\"first_frame_ms\":%.1f,\"mean_frame_ms\":%.4f,\"max_draw_calls\":%d,"
                         "\"max_interface_draw_calls\":%d,\"render\":\"%s\"}\n",
                         static_cast<unsigned long long>(frames), firstFrameAt * 1000.0,
                         frames ? loopSeconds * 1000.0 / static_cast<double>(frames) : 0.0, maxDrawCalls,
                         maxUiDrawCalls, render->stats().ToString().c_str());
        }
        if (options.soak > 0) {
            // The goal: peak memory after many runs stays within a few percent of the figure after 100.
            Memory end = ReadMemory();
            // Growth relative to run 100: a peak of 200000 kB then and 206000 kB now gives 3.00
            // percent. The test for 0 avoids a division by zero after a short soak or where memory
            // cannot be read.
            double growth = soakAt100.peakKb > 0 ? 100.0 * static_cast<double>(end.peakKb - soakAt100.peakKb) /
                                                       static_cast<double>(soakAt100.peakKb)
                                                 : 0.0;
            std::fprintf(stdout,
                         "{\"soak_runs\":%d,\"peak_rss_kb_at_100\":%ld,\"peak_rss_kb\":%ld,\"rss_kb\":%ld,"
                         "\"peak_growth_after_100_percent\":%.2f}\n",
                         soakRuns, soakAt100.peakKb, end.peakKb, end.currentKb, growth);
        }
        // Has to happen while the game, and with it the render system, is still alive. Headless
        // runs attached no renderer, so they skip it.
        if (window) render->DisableGraphics();
        // The App is destroyed before the game. Clearing the pointer makes a quit request during
        // the game's teardown do nothing instead of reaching a dead App.
        appRef = nullptr;
        // The recording ends (its last line written) before the input it listens to goes.
        wrapped.reset();
    }
    return code;
}

}  // namespace

// A replay's own options, with what may differ when it is played back (where it is
// shown, where its store goes, what is measured) taken from this command line.
std::optional<Options> ReplayOptions(const Options& current, const ReplayFile& replay, std::string& error) {
    Options o;
    // The recorded arguments go through the same parser and the same checks as a command line, so
    // a replay whose options this program does not accept is refused here.
    if (auto e = ParseOptions(replay.header.args, o)) {
        error = "torvella: --replay " + current.replay + ": its options do not parse: " + *e;
        return std::nullopt;
    }
    o.replay = current.replay;
    o.record.clear();
    o.script.clear();  // its input is in the replay
    o.screenshot = current.screenshot;
    o.screenshotAt = current.screenshotAt;
    o.headless = current.headless;
    o.realtime = current.realtime;
    o.stats = current.stats;
    // Sound is off if either side asked for it; a replay of a muted game cannot be made audible
    // from the command line.
    o.mute = current.mute || o.mute;
    // Taken over even when empty, so a --data-dir in the recorded arguments is never used. RunGame
    // sees the empty value and makes a temporary folder.
    o.dataDir = current.dataDir;
    if (!current.logLevel.empty()) o.logLevel = current.logLevel;
    // Seed and clock come from the header, not from the recorded arguments, because the recording
    // may have picked them itself. The clock is written as UTC so that the time zone of this
    // machine does not shift it.
    o.seed = replay.header.seed;
    o.now = FormatIsoDateTimeUtc(replay.header.now);
    return o;
}

int RunGame(const Options& given) {
    // Recording pins everything that would differ between two runs: the seed, the clock
    // and the store the game starts from.
    Options options = given;
    std::optional<ReplayFile> replay;
    std::optional<ReplayHeader> record;
    // Lives until RunGame returns. It is declared before logFile and so destroyed after it: the
    // log in the folder is closed before the folder is removed.
    std::optional<TempDataFolder> replayFolder;
    if (!given.replay.empty()) {
        std::string error;
        replay = ReplayFile::Load(given.replay, error);
        if (!replay) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        auto o = ReplayOptions(given, *replay, error);
        if (!o) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        options = *o;
        // Without a --data-dir the replay gets a folder of its own, so the player's store is not
        // involved.
        if (options.dataDir.empty()) options.dataDir = replayFolder.emplace().path.string();
        // The recorded store has to be in place before RunScene, so that the game starts from the
        // same saves as the recorded one.
        if (!Engine::Storage::WriteSnapshot(options.dataDir, replay->header.store)) {
            std::fprintf(stderr, "torvella: --replay: the store cannot be written to %s\n", options.dataDir.c_str());
            return 1;
        }
    } else if (!given.record.empty()) {
        ReplayHeader h;
        // Keeps the arguments except --record and its value, so that playing back does not record
        // again. For example, --fps 30 --record a.bin is stored as --fps 30.
        for (size_t i = 0; i < given.args.size(); ++i) {
            if (given.args[i] == "--record") {
                ++i;
                continue;
            }
            h.args.push_back(given.args[i]);
        }
        // Without a --seed a random one is drawn and kept in the header; otherwise the run could
        // not be repeated.
        h.seed = given.seed ? *given.seed : std::random_device{}();
        h.now = given.now
                    ? *ParseIsoDateTime(*given.now)
                    : static_cast<int64_t>(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
        {
            // Taken before the game can change anything. The inner scope lets go of the store
            // before RunScene sets up the platform on the same folder.
            auto store = Engine::Storage::Open(Engine::DesktopPlatform::XdgDataFolder(given.dataDir));
            h.store = store->SnapshotBytes();
        }
        // The recorded game itself must run on the values in the header. The clock goes through
        // text and back without loss: 0 becomes 1970-01-01T00:00:00Z and is parsed to 0 again.
        options.seed = h.seed;
        options.now = FormatIsoDateTimeUtc(h.now);
        record = std::move(h);
    }

    if (!options.logLevel.empty()) {
        Engine::LogLevel level;
        // The result needs no check, since ParseOptions refuses a level that does not parse.
        Engine::Log::ParseLevel(options.logLevel, level);
        Engine::Log::SetConsoleLevel(level);
    }
    // Has to come before RunScene, because building the game may already draw random numbers.
    if (options.seed) Engine::Random::Global().Seed(*options.seed);
    // Before the store opens: a quit signal must reach a statement that is running.
    Engine::App::InstallSignalHandlers();

    // The player's log, beside the store, for bug reports.
    std::unique_ptr<Engine::LogFile> logFile;
    // Dumping the saves only prints and leaves, so it opens no log.
    if (!options.dumpSaves) {
        const std::filesystem::path folder = Engine::DesktopPlatform::XdgDataFolder(options.dataDir);
        if (!folder.empty()) {
            logFile = std::make_unique<Engine::LogFile>(folder);
            // A home folder of just "/" is left out: as a pattern it would match every slash in
            // the log.
            if (const char* home = std::getenv("HOME"); home && std::string_view(home).size() > 1)
                logFile->Redact(home, "~");
        }
    }
    if (options.dumpSaves) {
        std::unique_ptr<Engine::Storage> storage =
            Engine::Storage::Open(Engine::DesktopPlatform::XdgDataFolder(options.dataDir));
        std::fputs((storage->DumpJson() + "\n").c_str(), stdout);
        return 0;
    }
    // The pointers lead into the optionals above, which live until this call has returned.
    return RunScene(options, replay ? &*replay : nullptr, record ? &*record : nullptr);
}

}  // namespace Torvella
