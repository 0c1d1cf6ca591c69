#include "engine/render/BatchBuilder.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

Batch& BatchBuilder::BatchFor(const std::shared_ptr<Mesh>& meshRef, uint32_t subMesh, ShaderKind shader,
                              BlendMode blend) {
    const Mesh* mesh = meshRef.get();
    auto matches = [&](const Batch& b) {
        return b.mesh == mesh && b.subMesh == subMesh && b.shader == shader && b.blend == blend;
    };
    // Towers are long runs of the same block: the last batch usually matches.
    if (lastHit_ < all_.size() && matches(all_[lastHit_])) return all_[lastHit_];
    for (size_t i = 0; i < all_.size(); ++i)
        if (matches(all_[i])) {
            lastHit_ = i;
            return all_[i];
        }
    // Reuse a batch left empty last frame before growing the list.
    for (size_t i = 0; i < all_.size(); ++i)
        if (all_[i].pending.empty() && all_[i].mesh == nullptr) {
            Batch& b = all_[i];
            b.mesh = mesh;
            b.meshRef = meshRef;
            b.subMesh = subMesh;
            b.shader = shader;
            b.blend = blend;
            lastHit_ = i;
            return b;
        }
    Batch& b = all_.emplace_back();
    b.mesh = mesh;
    b.meshRef = meshRef;
    b.subMesh = subMesh;
    b.shader = shader;
    b.blend = blend;
    lastHit_ = all_.size() - 1;
    return b;
}

void BatchBuilder::Build(const std::vector<const RenderIndex::Member*>& visible, const glm::vec3& cameraPosition) {
    // Batches that stayed empty for a whole frame let go of their mesh (it may be freed).
    for (Batch& b : all_) {
        if (b.instances.empty() && b.pending.empty()) {
            b.mesh = nullptr;
            b.meshRef.reset();
        }
        b.pending.clear();
        b.instances = {};
        b.farthest = 0;
    }
    triangles_ = 0;
    for (const RenderIndex::Member* member : visible) {
        MeshRenderer* r = member->renderer;
        const std::shared_ptr<Mesh>& mesh = r->mesh();
        const auto& subMeshes = mesh->subMeshes();
        const auto& mats = r->sharedMaterials();
        glm::vec3 d = member->bounds.center - cameraPosition;
        float dist2 = glm::dot(d, d);
        for (size_t slot = 0; slot < mats.size(); ++slot) {
            const Material* m = mats[slot].get();
            if (!m) continue;
            uint32_t sub = static_cast<uint32_t>(std::min(slot, subMeshes.size() - 1));
            Batch& b = BatchFor(mesh, sub, m->shader(), m->blendMode());
            const Material::Inputs& in = m->inputs();
            InstanceData& inst = b.pending.emplace_back();
            inst.model = member->model;
            inst.color = in.color;
            inst.color1 = in.color1;
            inst.color2 = in.color2;
            inst.additive = in.additive;
            inst.params = glm::vec4(in.uvOffset, in.pattern, 0.0f, 0.0f);
            b.farthest = std::max(b.farthest, dist2);
            triangles_ += subMeshes[sub].indexCount / 3;
        }
    }
    std::vector<Batch*>& work = work_;
    work.clear();
    for (Batch& b : all_)
        if (!b.pending.empty() && b.blend == BlendMode::Opaque) work.push_back(&b);
    size_t firstBlended = work.size();
    for (Batch& b : all_)
        if (!b.pending.empty() && b.blend != BlendMode::Opaque) work.push_back(&b);
    std::sort(work.begin() + static_cast<std::ptrdiff_t>(firstBlended), work.end(),
              [](const Batch* a, const Batch* b) { return a->farthest > b->farthest; });
    // One list, batch after batch, so the GL side can keep it and send only what changed.
    size_t total = 0;
    for (const Batch* b : work) total += b->pending.size();
    instances_.resize(total);
    size_t at = 0;
    for (Batch* b : work) {
        b->first = at;
        std::copy(b->pending.begin(), b->pending.end(), instances_.begin() + static_cast<std::ptrdiff_t>(at));
        b->instances = std::span<const InstanceData>(instances_.data() + at, b->pending.size());
        at += b->pending.size();
    }
    order_.assign(work.begin(), work.end());
}

}  // namespace Engine
