#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class Fields;

class Material;
class Mesh;
class RenderIndex;
class RenderSystem;

// Draws a mesh with one material per sub-mesh (extra materials draw the last
// sub-mesh again, as the usual engine does). Renderers that share a mesh and
// a shader kind are drawn together in one instanced call, whatever their
// material's colours.
//
// sharedMaterial() is the material as assigned, possibly shared with other
// renderers; material() makes a copy for this renderer on first access and
// answers that copy from then on (until a new shared material is assigned).
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr);

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh);
    // Scales the mesh under this object's transform without scaling its
    // children: sizes of one shared unit mesh, so they all draw in one batch.
    const glm::vec3& meshScale() const { return meshScale_; }
    void SetMeshScale(const glm::vec3& scale);

    const std::shared_ptr<Material>& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy (created on first access; a default Lit
    // material when none was assigned).
    Material* material();
    // Own copies of every slot.
    std::vector<Material*> materials();
    Material* material(size_t index);  // own copy of one slot; null when out of range
    size_t materialCount() const { return materials_.size(); }

    // Hidden without being disabled (keeps bounds and physics untouched).
    bool visible() const { return visible_; }
    void SetVisible(bool visible);
    // Result of the last frame's culling: drawn by the camera. False while
    // nothing is drawn (headless, where culling does not run).
    bool isVisible() const;

    // Axis-aligned bounds in world space (mesh bounds through the transform);
    // cached until the transform or mesh changes. Empty bounds at the
    // object's position without a mesh.
    const Bounds& bounds() const;
    const glm::mat4& localToWorld() const;

    // Bumped whenever the draw data (mesh or materials) changes.
    unsigned drawVersion() const { return drawVersion_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh() const;
    void NoteChanged();

    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    mutable Bounds bounds_;
    mutable glm::mat4 matrix_{1.0f};
    mutable uint64_t cachedHierarchy_ = 0;
    mutable uint64_t cachedMesh_ = 0;
    mutable unsigned cachedMeshVersion_ = 0;
    mutable bool cacheValid_ = false;
    glm::vec3 meshScale_{1.0f};
    bool visible_ = true;
    unsigned drawVersion_ = 1;

public:
    // Slot in the renderer's list; managed by RenderSystem.
    int renderSlot = -1;
    // Where the render index keeps this renderer; managed by RenderIndex.
    struct Placement {
        RenderIndex* index = nullptr;
        int band = 0;
        int slot = -1;       // in the band's members
        int dirtySlot = -1;  // in the index's list of renderers to file again
        uint64_t meshId = 0;
    };
    Placement placement;
};

// A soft round shadow drawn on the ground under the object. groundHeight is
// the height of the surface under it (e.g. the top of the tower), when set;
// otherwise the shadow sits at the object's own height plus offset. It
// shrinks and fades as the object rises above the ground.
class BlobShadow : public Component {
public:
    float radius = 0.8f;
    float opacity = 0.35f;
    float offset = 0.02f;
    float fadeHeight = 6.0f;  // fully faded this far above the ground

    // radius, opacity, offset, fadeHeight.
    static const Fields<BlobShadow>& AuthoredFields();
    bool useGroundHeight = false;
    float groundHeight = 0.0f;

    // Centre, radius and opacity of the disc this frame (opacity 0 when it is not drawn).
    glm::vec3 ShadowCenter() const;
    float ShadowRadius() const;
    float ShadowOpacity() const;

    int renderSlot = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
