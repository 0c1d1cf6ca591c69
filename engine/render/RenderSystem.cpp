/*
 * Keeps the scene's drawable components in one list per type and turns them into a frame.
 * Components join and leave through Add and Remove, and mesh renderers are also passed to a
 * spatial index while one exists. That index lives only while graphics are enabled or headless
 * preparing is on, and UpdatePreparing creates or drops it when either changes. Each OnRender
 * serves queued previews, picks the camera, refreshes the index, collects what is in view, builds
 * batches and, with GL and a drawable of non-zero size, draws them. The index holds on to the
 * renderers it was given, so it is stopped before their list is cleared.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PreviewRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace Engine {

std::string RenderStats::ToString() const {
    return "draw calls " + std::to_string(drawCalls) + ", triangles " + std::to_string(triangles) + ", visible " +
           std::to_string(visibleRenderers) + ", culled " + std::to_string(culledRenderers) + ", batches " +
           std::to_string(batches) + ", particles " + std::to_string(particles) + ", refiled " +
           std::to_string(refiled) + ", cells " + std::to_string(cellsTested) + ", uploaded " +
           std::to_string(uploadedInstances);
}

RenderSystem::RenderSystem(Scene& scene) : scene_(scene) {
    // Components enabled before the renderer existed join now.
    for (GameObject* root : scene.Roots()) {
        for (auto* c : root->GetComponentsInChildren<MeshRenderer>())
            if (c->isActiveAndEnabled()) Add(c);
        for (auto* c : root->GetComponentsInChildren<ParticleSystem>())
            if (c->isActiveAndEnabled()) Add(c);
        for (auto* c : root->GetComponentsInChildren<TextMesh>())
            if (c->isActiveAndEnabled()) Add(c);
        for (auto* c : root->GetComponentsInChildren<TrailRenderer>())
            if (c->isActiveAndEnabled()) Add(c);
        for (auto* c : root->GetComponentsInChildren<BlobShadow>())
            if (c->isActiveAndEnabled()) Add(c);
    }
}

RenderSystem::~RenderSystem() {
    // This drops the index too, unless headless preparing is on, in which case the StopIndex call
    // below does it. Both need renderers_ still filled.
    DisableGraphics();
    StopIndex();
    // Components can outlive this system, so their slots go back to -1, the value that means
    // unregistered.
    for (auto* c : renderers_) c->renderSlot = -1;
    for (auto* c : particles_) c->renderSlot = -1;
    for (auto* c : texts_) c->renderSlot = -1;
    for (auto* c : trailList_) c->renderSlot = -1;
    for (auto* c : shadows_) c->renderSlot = -1;
}

RenderSystem* RenderSystem::Of(const Scene& scene) {
    return scene.GetSystem<RenderSystem>();
}

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T* item) {
    // A slot number alone proves nothing, since it may be left from a list that was cleared. Only
    // an entry that points back to the item counts as registered, which makes adding twice
    // harmless.
    if (item->renderSlot >= 0 && static_cast<size_t>(item->renderSlot) < list.size() && list[item->renderSlot] == item)
        return;
    item->renderSlot = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T* item) {
    int slot = item->renderSlot;
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[slot] != item) return;
    // Swap with the last: removal in O(1), order does not matter for drawing.
    list[slot] = list.back();
    list[slot]->renderSlot = slot;
    list.pop_back();
    // This comes last because the item may itself be the last entry, and then the line that
    // renumbers the moved entry has just written its old slot back. With A, B, C in slots 0 to 2,
    // removing A puts C in slot 0, shortens the list to two and leaves A at -1.
    item->renderSlot = -1;
}

void RenderSystem::Add(MeshRenderer* r) {
    AddTo(renderers_, r);
    if (index_) index_->Add(*r);
}
void RenderSystem::Remove(MeshRenderer* r) {
    if (index_) index_->Remove(*r);
    RemoveFrom(renderers_, r);
}
void RenderSystem::Add(ParticleSystem* p) {
    AddTo(particles_, p);
}
void RenderSystem::Remove(ParticleSystem* p) {
    RemoveFrom(particles_, p);
}
void RenderSystem::Add(TextMesh* t) {
    AddTo(texts_, t);
}
void RenderSystem::Remove(TextMesh* t) {
    RemoveFrom(texts_, t);
}
void RenderSystem::Add(TrailRenderer* t) {
    AddTo(trailList_, t);
}
void RenderSystem::Remove(TrailRenderer* t) {
    RemoveFrom(trailList_, t);
}
void RenderSystem::Add(BlobShadow* b) {
    AddTo(shadows_, b);
}
void RenderSystem::Remove(BlobShadow* b) {
    RemoveFrom(shadows_, b);
}

int RenderSystem::AddOverlayPass(std::function<void(int, int)> pass) {
    // Ids start at 1 and only go up, so a removed pass's id is not handed out again. Passes stay
    // in the order they were added.
    int id = nextOverlayId_++;
    overlays_.emplace_back(id, std::move(pass));
    return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
    std::erase_if(overlays_, [id](const auto& p) { return p.first == id; });
}

void RenderSystem::EnableGraphics(std::function<glm::ivec2()> drawableSize) {
    if (!Graphics::Available()) {
        Log::Warning("RenderSystem: no GL context is current; drawing stays off");
        return;
    }
    // A repeated call replaces the size callback but keeps the existing GL renderer and release
    // listener.
    drawableSize_ = std::move(drawableSize);
    if (!gl_) gl_ = std::make_unique<GlRenderer>();
    if (!releaseListener_) releaseListener_ = Graphics::AddReleaseListener([this] { DisableGraphics(); });
    UpdatePreparing();
}

void RenderSystem::SetParticleDensity(float density) {
    // A NaN would pass through clamp unchanged, so any non-finite value becomes full density.
    // Finite ones are clamped: 0 gives 0.05 and 3 gives 1.
    particleDensity_ = std::isfinite(density) ? std::clamp(density, 0.05f, 1.0f) : 1.0f;
}

void RenderSystem::DisableGraphics() {
    preview_.reset();
    gl_.reset();
    drawableSize_ = nullptr;
    // The id is zeroed afterwards, so a second call, such as the destructor's after a context
    // release, skips this step.
    if (releaseListener_) Graphics::RemoveReleaseListener(releaseListener_);
    releaseListener_ = 0;
    UpdatePreparing();
}

void RenderSystem::PrepareHeadless(bool on) {
    prepareHeadless_ = on;
    UpdatePreparing();
}

void RenderSystem::UpdatePreparing() {
    const bool want = gl_ != nullptr || prepareHeadless_;
    // Nothing is rebuilt when the index already matches what is wanted. Enabling graphics while
    // headless preparing is on therefore keeps the current index.
    if (want == (index_ != nullptr)) return;
    if (!want) {
        StopIndex();
        return;
    }
    index_ = std::make_unique<RenderIndex>();
    // A new index starts empty, so the renderers registered while there was none are added here.
    for (MeshRenderer* r : renderers_) index_->Add(*r);
}

void RenderSystem::StopIndex() {
    // These pointers lead into members owned by the index, so they must go before it does.
    visible_.clear();
    if (!index_) return;
    // Every renderer lets go of it (hidden ones too, which it does not file) and every
    // watched transform is released.
    for (MeshRenderer* r : renderers_) index_->Remove(*r);
    index_.reset();
}

void RenderSystem::RenderPreview(GameObject& subject, const PreviewView& view, std::shared_ptr<Texture> target,
                                 std::function<void(bool)> done) {
    // Without a target the request fails at once, inside this call. Otherwise the answer comes
    // from ServePreviews in a later OnRender.
    if (!target) {
        if (done) done(false);
        return;
    }
    previews_.push_back({Weak<GameObject>(&subject), view, std::move(target), std::move(done)});
}

namespace {
// The subject's renderers: its own whatever its activity, then down through active children.
void CollectPreview(GameObject& o, std::vector<const MeshRenderer*>& out) {
    // Tests enabled() rather than isActiveAndEnabled(), because the subject may be kept inactive
    // and still has to be drawn.
    for (MeshRenderer* r : o.GetComponents<MeshRenderer>())
        if (r->enabled() && r->visible()) out.push_back(r);
    // An inactive child cuts off its whole branch, including active objects below it.
    for (Transform* child : o.transform().children())
        if (child->gameObject().activeSelf()) CollectPreview(child->gameObject(), out);
}
}  // namespace

void RenderSystem::ServePreviews() {
    if (previews_.empty()) return;
    // A done handler may ask for another preview: that one waits for the next frame.
    std::vector<PreviewRequest> now;
    now.swap(previews_);
    // Created on first use and only with GL. Headless it stays null, so each request is answered
    // with false.
    if (gl_ && !preview_) preview_ = std::make_unique<PreviewRenderer>();
    std::vector<const MeshRenderer*> renderers;
    for (PreviewRequest& p : now) {
        bool drawn = false;
        // The subject is held weakly and looked up only now, so one destroyed while waiting gives
        // null and counts as not drawn.
        GameObject* subject = p.subject.Get();
        if (subject && preview_) {
            renderers.clear();
            CollectPreview(*subject, renderers);
            drawn = preview_->Render(renderers, p.view, subject->transform().rotation(), *p.target);
        }
        if (p.done) p.done(drawn);
    }
}

void RenderSystem::OnSceneTeardown() {
    previews_.clear();
    // Must run before renderers_ is cleared, because it walks that list to detach each renderer
    // from the index. Slots are not reset here; a later Remove finds its slot outside the empty
    // list and leaves it alone.
    StopIndex();
    renderers_.clear();
    particles_.clear();
    texts_.clear();
    trailList_.clear();
    shadows_.clear();
    camera_ = nullptr;
}

void RenderSystem::OnRender() {
    ServePreviews();
    stats_ = RenderStats{};
    camera_ = Camera::Main(scene_);
    if (camera_) {
        // Screen points are window pixels: the input system knows the window; without one, the drawable.
        if (auto* input = scene_.GetSystem<Input>())
            camera_->SetScreenSize(input->screenSize());
        else if (drawableSize_)
            camera_->SetScreenSize(glm::vec2(drawableSize_()));
    }
    // Headless nothing is culled or batched: nobody would look at it.
    if (!index_) return;
    for (ParticleSystem* p : particles_) stats_.particles += p->particleCount();
    // Refresh comes before Visit so that culling uses current bounds. It also ends the validity of
    // last frame's member pointers, which are cleared right after.
    stats_.refiled = index_->Refresh(renderers_);
    visible_.clear();
    if (camera_) {
        index_->Visit(camera_->GetFrustum(), visible_);
        builder_.Build(visible_, camera_->transform().position());
    } else {
        // Moves the index on by a frame, so renderers seen in the last Visit stop counting as
        // visible.
        index_->VisitNothing();
        builder_.Build(visible_, glm::vec3(0.0f));
    }
    stats_.visibleRenderers = static_cast<int>(visible_.size());
    // Counts only filed renderers, so hidden ones or those without a mesh are not reported as
    // culled. With 1000 filed and 40 in view, 960 are culled.
    stats_.culledRenderers = index_->filed() - stats_.visibleRenderers;
    stats_.cellsTested = index_->bandsTested();
    stats_.batches = static_cast<int>(builder_.batches().size());
    // Headless preparing ends here, with the culling and batching figures filled in and the
    // drawing ones still 0.
    if (!gl_ || !drawableSize_) return;
    glm::ivec2 size = drawableSize_();
    if (size.x <= 0 || size.y <= 0) return;
    GlRenderer::FrameInput in{*this, camera_, size, overlays_};
    gl_->Render(in, stats_);
}

}  // namespace Engine
