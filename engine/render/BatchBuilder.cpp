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
        if (all_[i].instances.empty() && all_[i].mesh == nullptr) {
            all_[i].mesh = mesh;
            all_[i].meshRef = meshRef;
            all_[i].subMesh = subMesh;
            all_[i].shader = shader;
            all_[i].blend = blend;
            lastHit_ = i;
            return all_[i];
        }
    all_.push_back(Batch{mesh, meshRef, subMesh, shader, blend, {}, 0});
    lastHit_ = all_.size() - 1;
    return all_.back();
}

void BatchBuilder::Build(const std::vector<MeshRenderer*>& renderers, const Frustum& frustum,
                         const glm::vec3& cameraPosition) {
    // Batches that stayed empty for a whole frame let go of their mesh (it may be freed).
    for (Batch& b : all_) {
        if (b.instances.empty()) {
            b.mesh = nullptr;
            b.meshRef.reset();
        }
        b.instances.clear();
        b.farthest = 0;
    }
    visible_ = culled_ = 0;
    triangles_ = 0;
    for (MeshRenderer* r : renderers) {
        const Mesh* mesh = r->mesh().get();
        if (!r->visible || !mesh || mesh->indices().empty() || r->materialCount() == 0) {
            r->NoteVisible(false);
            continue;
        }
        const Bounds& bounds = r->bounds();
        if (!frustum.Intersects(bounds)) {
            r->NoteVisible(false);
            ++culled_;
            continue;
        }
        r->NoteVisible(true);
        ++visible_;
        const glm::mat4& model = r->localToWorld();
        const auto& subMeshes = mesh->subMeshes();
        const auto& mats = r->sharedMaterials();
        glm::vec3 d = bounds.center - cameraPosition;
        float dist2 = glm::dot(d, d);
        for (size_t slot = 0; slot < mats.size(); ++slot) {
            const Material* m = mats[slot].get();
            if (!m) continue;
            uint32_t sub = static_cast<uint32_t>(std::min(slot, subMeshes.size() - 1));
            Batch& b = BatchFor(r->mesh(), sub, m->shader(), m->blendMode());
            const Material::Inputs& in = m->inputs();
            InstanceData& inst = b.instances.emplace_back();
            inst.model = model;
            inst.color = in.color;
            inst.color1 = in.color1;
            inst.color2 = in.color2;
            inst.additive = in.additive;
            inst.params = glm::vec4(in.uvOffset, in.pattern, 0.0f, 0.0f);
            b.farthest = std::max(b.farthest, dist2);
            triangles_ += subMeshes[sub].indexCount / 3;
        }
    }
    order_.clear();
    for (const Batch& b : all_)
        if (!b.instances.empty() && b.blend == BlendMode::Opaque) order_.push_back(&b);
    size_t firstBlended = order_.size();
    for (const Batch& b : all_)
        if (!b.instances.empty() && b.blend != BlendMode::Opaque) order_.push_back(&b);
    std::sort(order_.begin() + static_cast<std::ptrdiff_t>(firstBlended), order_.end(),
              [](const Batch* a, const Batch* b) { return a->farthest > b->farthest; });
}

}  // namespace Engine
