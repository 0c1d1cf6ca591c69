/*
 * Starts the game in a square window, lets it run for some frames, frames the figure up close and
 * saves one captured picture at several sizes. The work happens in the App's afterFrame callback,
 * which changes the scene at frame 40, waits for the new view to be drawn and then reads the
 * pixels and ends the loop. A platform without a data folder keeps the run apart from the player's
 * saves.
 */
#include "app/IconMaker.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/App.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "game/Game.h"
#include "game/audio/AudioBootstrap.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/Player.h"

namespace Torvella {

namespace {
// The desktop, but keeping nothing: making the icon must not touch the player's store.
class IconPlatform : public Engine::DesktopPlatform {
public:
    using DesktopPlatform::DesktopPlatform;
    std::optional<std::filesystem::path> DataFolder() override { return std::nullopt; }
};

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
// Twice the largest icon, so even the 256 pixel one is made from a picture with more detail than
// it can hold.
constexpr int kRenderSize = 512;
}  // namespace

int MakeIcons(const Options& options) {
    std::error_code ec;
    // An error is not reported here; a folder that could not be made shows up when the files are
    // written, which sets the exit code to 1.
    std::filesystem::create_directories(options.iconDir, ec);
    Engine::SdlBackend::Options wo;
    wo.width = wo.height = kRenderSize;
    wo.captureFrames = true;
    std::string error;
    auto window = Engine::SdlBackend::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr, "torvella: --icon needs a window (%s); run it under Xvfb on a server\n", error.c_str());
        return 1;
    }
    IconPlatform platform(Engine::DesktopPlatform::Options{});
    Zentrova::Torvella::GameOptions go;
    go.mute = true;
    go.screenWidth = go.screenHeight = kRenderSize;
    // The window must be attached before the game builds its content, as in a normal windowed run.
    go.beforeBuild = [&](Engine::Scene& scene) { window->AttachRenderer(*Engine::RenderSystem::Of(scene)); };
    int code = 0;
    {
        // The inner scope destroys the App and the game before the window that they draw to.
        Zentrova::Torvella::Game game(platform, go);
        Engine::Scene& scene = game.scene();
        Engine::App app(scene, *window, game.input());
        // A few frames for the figure and its theme; then the close-up, drawn twice so
        // the copy kept at the swap is the framed one.
        constexpr uint64_t kFrame = 40;
        // Up to frame 40 the game just runs. The view is changed after frame 40, frames 41 and 42
        // are drawn with it, and frame 42 is read.
        app.afterFrame = [&](uint64_t frame) {
            game.audio().Update(0.0f);
            if (frame == kFrame) {
                // Hides the interface by switching off the root objects that carry a canvas, so
                // that only the scene is in the picture.
                for (Engine::GameObject* root : scene.Roots())
                    if (root->GetComponent<Engine::Canvas>()) root->SetActive(false);
                // Otherwise the follow script could move the camera away from the close-up in the
                // two frames that are still to come.
                if (auto* follow = Zentrova::Torvella::Gameplay::CameraFollow::instance.get()) follow->SetEnabled(false);
                auto* figure = Zentrova::Torvella::Gameplay::Player::Instance.get();
                Engine::Camera* camera = Engine::Camera::Main(scene);
                if (!figure || !camera) {
                    Engine::Log::Error("No figure or camera to make the icon from");
                    code = 1;
                    return false;
                }
                // Aims above the figure's origin. For a figure at (0, 0, 0) the target is (0,
                // 0.62, 0) and the camera stands at (0.45, 0.92, -2.2), about 2.27 units away. The
                // position is set first because LookAt turns the camera from where it stands.
                const glm::vec3 at = figure->transform().position() + glm::vec3(0.0f, 0.62f, 0.0f);
                camera->transform().SetPosition(at + glm::vec3(0.45f, 0.3f, -2.2f));
                camera->transform().LookAt(at);
            }
            if (frame < kFrame + 2) return true;
            Engine::RgbaImage shot;
            if (!window->ReadPixels(shot.pixels, shot.width, shot.height)) {
                Engine::Log::Error("The icon frame could not be read");
                code = 1;
                return false;
            }
            // All sizes come from the same picture. One that cannot be written sets the exit code
            // to 1, but the others are still tried.
            for (int size : kSizes) {
                const std::string path =
                    (std::filesystem::path(options.iconDir) / ("torvella-" + std::to_string(size) + ".png")).string();
                if (!Engine::WritePng(path, Engine::SquareIcon(shot, size, 0.18f))) code = 1;
            }
            return false;
        };
        // The callback ends this run: at frame 42, or already at frame 40 when the figure or the
        // camera is missing.
        app.Run(0);
        Engine::RenderSystem::Of(scene)->DisableGraphics();
    }
    return code;
}

}  // namespace Torvella
