#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"

namespace {

using namespace Engine;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// A virtual X display of our own for the length of one test.
class Xvfb {
public:
    Xvfb() {
        if (!OnPath("Xvfb")) {
            why_ = "Xvfb is not installed (apt-get install xvfb)";
            return;
        }
        // The server picks a free display itself and writes its number when it is ready:
        // tests started at once never race for a number.
        int ready[2];
        if (pipe(ready) != 0) {
            why_ = "no pipe for Xvfb";
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "720x1280x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        if (pid > 0) {
            char c = 0;
            // Blocks until the server is up (or gone: then the pipe closes).
            while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        }
        close(ready[0]);
        if (pid <= 0 || number.empty()) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            why_ = "Xvfb did not start";
            return;
        }
        pid_ = pid;
        display_ = ":" + number;
        const char* old = std::getenv("DISPLAY");
        if (old) oldDisplay_ = old;
        hadDisplay_ = old != nullptr;
        setenv("DISPLAY", display_.c_str(), 1);
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        if (hadDisplay_)
            setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string display_, oldDisplay_, why_;
    bool hadDisplay_ = false;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    glm::vec3 At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

Image Load(const std::string& path) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
    if (data) {
        img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 4);
        stbi_image_free(data);
    }
    return img;
}

// Sky, fog and a few lit blocks in a real window, saved and read back.
class ScreenshotRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.ok()) GTEST_SKIP() << xvfb.why();
        SdlBackend::Options o;
        o.width = 270;
        o.height = 480;
        o.fps = 0;
        o.captureFrames = true;
        std::string error;
        backend = SdlBackend::Create(o, &error);
        ASSERT_NE(backend, nullptr) << error;
        input = scene.AddSystem<Input>();
        render = scene.AddSystem<RenderSystem>(scene);
        backend->AttachRenderer(*render);
        ASSERT_TRUE(render->graphicsEnabled());
        dir = std::filesystem::temp_directory_path() / ("torvella_shot_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The window goes before the display it lives on, and before the scene (GL objects go first).
        backend.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    glm::ivec2 Pixel(const glm::vec3& world) const {
        glm::vec3 s = camera->WorldToScreenPoint(world);
        glm::vec2 scale = glm::vec2(backend->DrawableSize()) / glm::vec2(backend->WindowSize());
        return glm::ivec2(s.x * scale.x, s.y * scale.y);
    }
    void Frame() {
        backend->PumpEvents(*input);
        scene.Frame(1.0 / 60);
    }

    Xvfb xvfb;  // first in, last out
    std::unique_ptr<SdlBackend> backend;
    Scene scene;
    Input* input = nullptr;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    std::filesystem::path dir;
};

TEST_F(ScreenshotRender, SkyFogAndLitBlocksReachThePng) {
    RenderSettings& s = render->settings();
    s.fogColor = {0.2f, 0.8f, 0.3f, 1.0f};  // unlike anything else in the picture
    s.fogStartDistance = 20;
    s.fogEndDistance = 40;
    auto* cam = scene.CreateObject("Camera");
    camera = cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 2, -12});

    auto mat = Material::Create(ShaderKind::Lit, "Block");
    mat->SetColor("_Color1", {0.95f, 0.45f, 0.35f, 1});
    auto mesh = Mesh::BevelledBox({3, 1, 2}, 0.15f);
    const glm::vec3 nearPos(0, 1, 0), farPos(0, 12, 60);  // 12 and about 72 units away
    for (glm::vec3 p : {nearPos, farPos, glm::vec3(0, 0, 0), glm::vec3(0, 2, 0)}) {
        auto* o = scene.CreateObject("Block");
        o->transform().SetPosition(p);
        o->AddComponent<MeshRenderer>(mesh, mat);
    }
    auto* farBig = scene.CreateObject("Far");
    farBig->transform().SetPosition(farPos);
    farBig->transform().SetLocalScale({8, 8, 1});
    farBig->AddComponent<MeshRenderer>(mesh, mat);

    bool overlayRan = false;
    glm::ivec2 overlaySize(0);
    render->AddOverlayPass([&](int w, int h) {
        overlayRan = true;
        overlaySize = {w, h};
        // A magenta square in the bottom-left corner, over the scene.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 16, 16);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });

    for (int i = 0; i < 3; ++i) {
        Frame();
        if (i < 2) backend->EndFrame();
    }
    EXPECT_GT(render->stats().drawCalls, 1);
    EXPECT_EQ(render->stats().batches, 1);  // one mesh, one shader: one instanced draw
    EXPECT_TRUE(overlayRan);
    EXPECT_EQ(overlaySize, backend->DrawableSize());

    std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    ASSERT_TRUE(backend->SaveScreenshot(before));
    backend->EndFrame();
    ASSERT_TRUE(backend->SaveScreenshot(after));  // from the copy kept at the swap

    Image img = Load(before);
    ASSERT_EQ(glm::ivec2(img.w, img.h), backend->DrawableSize());

    // Not blank: many distinct colours, not one value.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.px.size(); i += 4)
        colours.insert((img.px[i] >> 3) << 10 | (img.px[i + 1] >> 3) << 5 | (img.px[i + 2] >> 3));
    EXPECT_GT(colours.size(), 30u);

    // The sky at the top is bluish; the near block is warm and lit; the far one is lost in the fog.
    glm::vec3 sky = img.At(img.w / 2, 2);
    EXPECT_GT(sky.b, sky.r);
    glm::ivec2 n = Pixel(nearPos + glm::vec3(0, 0, -1));
    glm::vec3 block = img.At(n.x, n.y);
    EXPECT_GT(block.r, block.b + 0.2f) << "near block pixel at " << n.x << "," << n.y;
    glm::ivec2 f = Pixel(farPos + glm::vec3(0, 0, -0.5f));
    glm::vec3 fogged = img.At(f.x, f.y);
    EXPECT_LT(glm::distance(fogged, glm::vec3(s.fogColor)), 0.05f) << "far block pixel at " << f.x << "," << f.y;
    EXPECT_GT(glm::distance(block, glm::vec3(s.fogColor)), 0.3f);

    // The overlay is on top and rows are the right way up (GL reads bottom to top).
    glm::vec3 corner = img.At(4, img.h - 4);
    EXPECT_GT(corner.r, 0.95f);
    EXPECT_LT(corner.g, 0.05f);
    EXPECT_GT(glm::distance(img.At(4, 4), glm::vec3(1, 0, 1)), 0.5f);  // the top left is still sky

    Image kept = Load(after);
    ASSERT_EQ(kept.px.size(), img.px.size());
    EXPECT_LT(glm::distance(kept.At(4, kept.h - 4), glm::vec3(1, 0, 1)), 0.05f);
    EXPECT_LT(glm::distance(kept.At(n.x, n.y), block), 0.05f);
}

TEST_F(ScreenshotRender, ParticlesAndTextDrawWithoutErrors) {
    auto* cam = scene.CreateObject("Camera");
    camera = cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    auto* burst = scene.CreateObject("Burst")->AddComponent<ParticleSystem>();
    burst->startSpeed = 0.0f;
    burst->radius = 0;
    burst->startSize = 3.0f;
    burst->blend = BlendMode::Alpha;
    burst->startColor = ColorRange(glm::vec4(1, 1, 0, 1));
    burst->Emit(1);
    auto* text = scene.CreateObject("+N");
    text->transform().SetPosition({0, 3, 0});
    auto* tm = text->AddComponent<TextMesh>();
    tm->text = "+5 完美";
    tm->color = {1, 0, 0, 1};
    tm->shadow = false;
    Frame();
    std::string path = (dir / "fx.png").string();
    ASSERT_TRUE(backend->SaveScreenshot(path));
    Image img = Load(path);
    ASSERT_GT(img.w, 0);
    // The particle is a yellow disc at the centre.
    glm::vec3 centre = img.At(img.w / 2, img.h / 2);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_GT(centre.g, 0.9f);
    EXPECT_LT(centre.b, 0.2f);
    // Some red text pixels above it, if a font is installed.
    if (tm->GetLayout()) {
        int red = 0;
        for (int y = 0; y < img.h / 2; ++y)
            for (int x = 0; x < img.w; ++x) {
                glm::vec3 c = img.At(x, y);
                red += c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
            }
        EXPECT_GT(red, 50);
    }
    EXPECT_EQ(render->stats().drawCalls, 3);  // sky, particles, text
}

// Every particle system shares one draw, every text mesh another, whatever
// their blend modes and font sizes; instances that did not change are not sent again.
TEST_F(ScreenshotRender, EffectsShareDrawsAndRestingBlocksStayOnTheGpu) {
    auto* cam = scene.CreateObject("Camera");
    camera = cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -14});
    auto mesh = Mesh::BevelledBox({3, 1, 2}, 0.15f);
    auto mat = Material::Create(ShaderKind::Lit, "Block");
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 200; ++i) {
        auto* o = scene.CreateObject("Block");
        o->transform().SetPosition({0, -3.0f - static_cast<float>(i), 4});
        o->AddComponent<MeshRenderer>(mesh, mat);
        blocks.push_back(o);
    }
    for (int i = 0; i < 12; ++i) {
        auto* p = scene.CreateObject("Burst")->AddComponent<ParticleSystem>();
        p->transform().SetPosition({-3.0f + 0.5f * static_cast<float>(i), -1.5f, 0});
        p->startSpeed = 0.0f;
        p->radius = 0;
        p->startSize = 0.4f;
        p->blend = i % 2 ? BlendMode::Additive : BlendMode::Alpha;
        p->Emit(3);
    }
    // Three sizes (three glyph atlases), each in its own colour and place.
    const glm::vec4 colours[3] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    TextMesh* texts[3] = {};
    for (int i = 0; i < 6; ++i) {
        auto* o = scene.CreateObject("Label");
        o->transform().SetPosition(
            {-2.5f + 2.5f * static_cast<float>(i % 3), 2.0f + 1.5f * static_cast<float>(i / 3), 0});
        auto* t = o->AddComponent<TextMesh>();
        t->text = "88";
        t->fontSize = 32 + 16 * (i % 3);
        t->characterSize = 1.6f / static_cast<float>(t->fontSize);
        t->color = colours[i % 3];
        t->shadow = false;
        texts[i % 3] = t;
    }
    Frame();
    const bool fonts = texts[0]->GetLayout() != nullptr;
    // Sky, the blocks, every particle, every text.
    EXPECT_EQ(render->stats().drawCalls, fonts ? 4 : 3);
    EXPECT_EQ(render->stats().particles, 36);
    const int visible = render->stats().visibleRenderers;
    ASSERT_GT(visible, 3);
    EXPECT_EQ(render->stats().uploadedInstances, visible);

    std::string path = (dir / "effects.png").string();
    ASSERT_TRUE(backend->SaveScreenshot(path));
    Image img = Load(path);
    ASSERT_GT(img.w, 0);
    if (fonts) {
        // Each size's glyphs come from its own atlas: every colour shows.
        int seen[3] = {0, 0, 0};
        for (int y = 0; y < img.h / 2; ++y)
            for (int x = 0; x < img.w; ++x) {
                glm::vec3 c = img.At(x, y);
                for (int k = 0; k < 3; ++k) seen[k] += glm::distance(c, glm::vec3(colours[k])) < 0.25f;
            }
        for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 20) << "text colour " << k;
    }
    backend->EndFrame();

    Frame();
    EXPECT_EQ(render->stats().uploadedInstances, 0);  // nothing moved
    blocks[0]->transform().SetPosition({0.2f, -3, 4});
    Frame();
    EXPECT_EQ(render->stats().uploadedInstances, 1);
    EXPECT_EQ(render->stats().visibleRenderers, visible);
}

}  // namespace
