#include "engine/render/BatchBuilder.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

size_t BatchBuilder::BatchFor(const RenderIndex::Member& member, uint32_t subMesh, ShaderKind shader, BlendMode blend) {
    const Mesh* mesh = member.mesh;
    auto matches = [&](const Batch& b) {
        return b.mesh == mesh && b.subMesh == subMesh && b.shader == shader && b.blend == blend;
    };
    // Towers are long runs of the same block: the last batch usually matches.
    if (lastHit_ < all_.size() && matches(all_[lastHit_])) return lastHit_;
    for (size_t i = 0; i < all_.size(); ++i)
        if (matches(all_[i])) return lastHit_ = i;
    // Reuse a batch left empty last frame before growing the list.
    size_t i = 0;
    while (i < all_.size() && (all_[i].mesh != nullptr || all_[i].count > 0)) ++i;
    if (i == all_.size()) all_.emplace_back();
    Batch& b = all_[i];
    b.mesh = mesh;
    b.meshRef = member.renderer->mesh();
    b.subMesh = subMesh;
    b.shader = shader;
    b.blend = blend;
    return lastHit_ = i;
}

void BatchBuilder::Build(const std::vector<const RenderIndex::Member*>& visible, const glm::vec3& cameraPosition) {
    // Batches that stayed empty for a whole frame let go of their mesh (it may be freed).
    for (Batch& b : all_) {
        if (b.count == 0) {
            b.mesh = nullptr;
            b.meshRef.reset();
        }
        b.count = 0;
        b.instances = {};
        b.farthest = 0;
    }
    // Which batch each instance goes to, counted first so that each is written once, in place.
    triangles_ = 0;
    entries_.clear();
    auto add = [&](const RenderIndex::Member& member, const Material* m, uint32_t sub, uint32_t triangles,
                   float dist2) {
        size_t bi = BatchFor(member, sub, m->shader(), m->blendMode());
        Batch& b = all_[bi];
        ++b.count;
        b.farthest = std::max(b.farthest, dist2);
        triangles_ += triangles;
        entries_.push_back({&member, m, bi});
    };
    for (const RenderIndex::Member* member : visible) {
        glm::vec3 d = member->bounds.center - cameraPosition;
        float dist2 = glm::dot(d, d);
        if (member->slotCount >= 0) {
            for (int k = 0; k < member->slotCount; ++k) {
                const RenderIndex::Member::Slot& slot = member->slots[k];
                add(*member, slot.material, slot.subMesh, slot.triangles, dist2);
            }
            continue;
        }
        // Many materials: read them from the renderer.
        const auto& subMeshes = member->mesh->subMeshes();
        const auto& mats = member->renderer->sharedMaterials();
        for (size_t slot = 0; slot < mats.size(); ++slot) {
            if (!mats[slot]) continue;
            uint32_t sub = static_cast<uint32_t>(std::min(slot, subMeshes.size() - 1));
            add(*member, mats[slot].get(), sub, subMeshes[sub].indexCount / 3, dist2);
        }
    }
    work_.clear();
    for (Batch& b : all_)
        if (b.count > 0 && b.blend == BlendMode::Opaque) work_.push_back(&b);
    size_t firstBlended = work_.size();
    for (Batch& b : all_)
        if (b.count > 0 && b.blend != BlendMode::Opaque) work_.push_back(&b);
    std::sort(work_.begin() + static_cast<std::ptrdiff_t>(firstBlended), work_.end(),
              [](const Batch* a, const Batch* b) { return a->farthest > b->farthest; });
    // One list, batch after batch, so the GL side can keep it and send only what changed.
    size_t at = 0;
    for (Batch* b : work_) {
        b->first = at;
        b->fill = at;
        at += b->count;
    }
    instances_.resize(at);
    for (const Entry& e : entries_) {
        const Material::Inputs& in = e.material->inputs();
        InstanceData& inst = instances_[all_[e.batch].fill++];
        inst.model = e.member->model;
        inst.color = in.color;
        inst.color1 = in.color1;
        inst.color2 = in.color2;
        inst.additive = in.additive;
        inst.params = glm::vec4(in.uvOffset, in.pattern, 0.0f, 0.0f);
    }
    for (Batch* b : work_) b->instances = std::span<const InstanceData>(instances_.data() + b->first, b->count);
    order_.assign(work_.begin(), work_.end());
}

}  // namespace Engine
