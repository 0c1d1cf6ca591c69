#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/BatchBuilder.h"
#include "engine/render/PreviewRenderer.h"
#include "engine/render/RenderSettings.h"

namespace Engine {

class BlobShadow;
class Camera;
class GameObject;
class GlRenderer;
class MeshRenderer;
class ParticleSystem;
class Scene;
class TextMesh;
class Texture;
class TrailRenderer;

// What one frame drew. Headless everything stays 0: nothing is prepared
// unless asked for (PrepareHeadless), and nothing is drawn.
struct RenderStats {
    int drawCalls = 0;
    size_t triangles = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int batches = 0;
    int particles = 0;
    int refiled = 0;            // renderers filed again in the index because something about them changed
    int cellsTested = 0;        // band groups and bands whose bounds were tested against the view
    int uploadedInstances = 0;  // mesh instances sent to the GPU (those that differ from what it had)

    // "draw calls 12, triangles 3400, visible 40, culled 960, batches 3, particles 25, refiled 2,
    //  cells 9, uploaded 1"
    std::string ToString() const;
};

// The scene's renderer. Add it once at set-up (headless too: it keeps the
// render settings and the culling state gameplay reads):
//   auto* render = scene.AddSystem<Engine::RenderSystem>(scene);
// With a GL context (EnableGraphics, done by the window backend) it draws, in
// order: sky gradient, opaque lit meshes (instanced, culled, fogged), blended
// meshes, blob shadows, particles, trails, text meshes, then the overlay
// passes (depth test off, alpha blending on, culling off). Every particle
// system is one draw together, and so are every trail and every text mesh.
//
// Preparing a frame costs what changed and what the camera sees: renderers
// live in a RenderIndex that files them by height and watches their
// transforms; the builder groups what the index finds in view into batches;
// the GL side keeps the instances on the GPU and sends only those that
// differ. Headless none of this runs (no index, no watches) unless a test or
// benchmark asks for it with PrepareHeadless.
class RenderSystem : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;

    static RenderSystem* Of(const Scene& scene);

    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    const RenderStats& stats() const { return stats_; }
    // The camera of the last frame (the scene's main camera), or null.
    Camera* camera() const { return camera_; }

    // The interface layer draws here, after the scene, in drawable pixels.
    // Returns an id for RemoveOverlayPass.
    int AddOverlayPass(std::function<void(int drawableWidth, int drawableHeight)> pass);
    void RemoveOverlayPass(int id);

    // Draws the mesh renderers under `subject` into `target` (previews of figures for the
    // menus), at this frame's render stage before the scene, framed and lit by `view`.
    // The subject's own activity and its parents' do not matter (a subject kept inactive,
    // out of the scene's sight, is drawn all the same); inactive objects and hidden
    // renderers under it are left out. `done` then hears whether anything was drawn:
    // false headless, when the subject has gone or has nothing to draw.
    void RenderPreview(GameObject& subject, const PreviewView& view, std::shared_ptr<Texture> target,
                       std::function<void(bool drawn)> done = {});
    size_t pendingPreviews() const { return previews_.size(); }

    // A GL 3.3 core context is current; drawableSize answers the framebuffer size.
    void EnableGraphics(std::function<glm::ivec2()> drawableSize);
    void DisableGraphics();  // frees GL resources while the context is still current
    bool graphicsEnabled() const { return gl_ != nullptr; }
    // Culling and batching without a GL context (benchmarks and tests that measure or inspect them).
    void PrepareHeadless(bool on);
    bool preparing() const { return index_ != nullptr; }

    // Culling and batching of the last frame.
    const BatchBuilder& batchBuilder() const { return builder_; }
    // Null while nothing is prepared.
    const RenderIndex* index() const { return index_.get(); }

    void OnRender() override;
    void OnSceneTeardown() override;

    // Registration (components call these when enabled and disabled).
    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    void Add(TextMesh* t);
    void Remove(TextMesh* t);
    void Add(TrailRenderer* t);
    void Remove(TrailRenderer* t);
    void Add(BlobShadow* b);
    void Remove(BlobShadow* b);

    const std::vector<MeshRenderer*>& meshRenderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    // Share of their authored particles the scene's systems emit (a calmer picture for
    // players who ask for less motion); 0.05..1, 1 by default.
    float particleDensity() const { return particleDensity_; }
    void SetParticleDensity(float density);
    const std::vector<TextMesh*>& textMeshes() const { return texts_; }
    const std::vector<TrailRenderer*>& trails() const { return trailList_; }
    const std::vector<BlobShadow*>& blobShadows() const { return shadows_; }

private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T* item);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T* item);
    void UpdatePreparing();
    void StopIndex();

    Scene& scene_;
    RenderSettings settings_;
    RenderStats stats_;
    Camera* camera_ = nullptr;
    BatchBuilder builder_;
    std::unique_ptr<RenderIndex> index_;
    std::vector<const RenderIndex::Member*> visible_;
    bool prepareHeadless_ = false;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    float particleDensity_ = 1.0f;
    std::vector<TextMesh*> texts_;
    std::vector<TrailRenderer*> trailList_;
    std::vector<BlobShadow*> shadows_;
    std::vector<std::pair<int, std::function<void(int, int)>>> overlays_;
    int nextOverlayId_ = 1;
    std::function<glm::ivec2()> drawableSize_;
    std::unique_ptr<GlRenderer> gl_;
    int releaseListener_ = 0;

    struct PreviewRequest {
        Weak<GameObject> subject;
        PreviewView view;
        std::shared_ptr<Texture> target;
        std::function<void(bool)> done;
    };
    void ServePreviews();
    std::vector<PreviewRequest> previews_;
    std::unique_ptr<PreviewRenderer> preview_;
};

}  // namespace Engine
