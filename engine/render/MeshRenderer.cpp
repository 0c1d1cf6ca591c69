/*
 * Holds what a renderer draws and derives its world matrix and bounds from it on demand. Setters
 * store the new state and pass through NoteChanged, which marks the renderer dirty in the render
 * index; changes to mesh or materials also raise drawVersion_. Refresh rebuilds the cached matrix
 * and bounds when they are next read. Enabling and disabling add and remove the component in the
 * scene's RenderSystem. BlobShadow caches nothing: its disc is worked out from the transform at
 * each call.
 */
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderIndex.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {
// sharedMaterial() returns a reference, so the empty case needs a null pointer object that
// outlives the call.
const std::shared_ptr<Material> kNoMaterial;
}

// A null material leaves zero slots, not one empty slot. materials_ and instanced_ must keep the
// same length, since material(index) checks only the first.
MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh_(std::move(mesh)) {
    if (material) {
        materials_.push_back(std::move(material));
        instanced_.push_back(false);
    }
}

void MeshRenderer::NoteChanged() {
    if (placement.index) placement.index->MarkDirty(*this);
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    cacheValid_ = false;
    ++drawVersion_;
    NoteChanged();
}

// drawVersion_ stays as it is, because scale alters the matrix and bounds but not the mesh or
// materials.
void MeshRenderer::SetMeshScale(const glm::vec3& scale) {
    if (scale == meshScale_) return;
    meshScale_ = scale;
    cacheValid_ = false;
    NoteChanged();
}

void MeshRenderer::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    NoteChanged();
}

bool MeshRenderer::isVisible() const {
    return placement.index && placement.index->WasVisible(*this);
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
    return materials_.empty() ? kNoMaterial : materials_[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        instanced_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        instanced_[0] = false;
    }
    ++drawVersion_;
    NoteChanged();
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Newly assigned materials count as shared again, so the next material(i) makes a fresh copy.
    instanced_.assign(materials_.size(), false);
    ++drawVersion_;
    NoteChanged();
}

Material* MeshRenderer::material(size_t index) {
    if (index >= materials_.size()) return nullptr;
    // The first access swaps the slot for a copy, or a Lit material if it was empty; later calls
    // return the same pointer without raising the version. The slot keeps ownership.
    if (!instanced_[index]) {
        materials_[index] = materials_[index] ? materials_[index]->Clone() : Material::Create(ShaderKind::Lit);
        instanced_[index] = true;
        ++drawVersion_;
        NoteChanged();
    }
    return materials_[index].get();
}

Material* MeshRenderer::material() {
    if (materials_.empty()) {
        materials_.push_back(nullptr);
        instanced_.push_back(false);
    }
    return material(0);
}

std::vector<Material*> MeshRenderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < materials_.size(); ++i) out.push_back(material(i));
    return out;
}

void MeshRenderer::Refresh() const {
    const Transform& t = transform();
    uint64_t hv = t.hierarchyVersion();
    uint64_t meshId = mesh_ ? mesh_->id() : 0;
    unsigned meshVersion = mesh_ ? mesh_->version() : 0;
    // Mesh scale has no version of its own, so SetMeshScale must clear cacheValid_ to force a
    // rebuild.
    if (cacheValid_ && hv == cachedHierarchy_ && meshId == cachedMesh_ && meshVersion == cachedMeshVersion_) return;
    matrix_ = t.LocalToWorld();
    // Multiplied on the right, the scale acts on the mesh before the object's own transform.
    if (meshScale_ != glm::vec3(1.0f)) matrix_ = glm::scale(matrix_, meshScale_);
    // Column 3 of the matrix is the translation, which gives zero-size bounds at the object
    // without a mesh.
    bounds_ = mesh_ ? mesh_->bounds().Transformed(matrix_) : Bounds(glm::vec3(matrix_[3]), glm::vec3(0.0f));
    cachedHierarchy_ = hv;
    cachedMesh_ = meshId;
    cachedMeshVersion_ = meshVersion;
    cacheValid_ = true;
}

const Bounds& MeshRenderer::bounds() const {
    Refresh();
    return bounds_;
}

const glm::mat4& MeshRenderer::localToWorld() const {
    Refresh();
    return matrix_;
}

void MeshRenderer::OnEnable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Add(this);
}

void MeshRenderer::OnDisable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Remove(this);
}

glm::vec3 BlobShadow::ShadowCenter() const {
    glm::vec3 p = transform().position();
    if (useGroundHeight) p.y = groundHeight;
    p.y += offset;
    return p;
}

float BlobShadow::ShadowRadius() const {
    // Root mean square of the two horizontal scales: 2 and 2 give 2, 1 and 7 give 5.
    float s = glm::length(glm::vec2(transform().lossyScale().x, transform().lossyScale().z)) / 1.41421356f;
    float r = radius * s;
    if (!useGroundHeight || fadeHeight <= 0) return r;
    float above = std::max(0.0f, transform().position().y - groundHeight);
    // Shrinks to 60% at fadeHeight and no further. Radius 0.8 at 3 above the ground with
    // fadeHeight 6 gives 0.8 * (1 - 0.4 * 0.5) = 0.64.
    return r * (1.0f - 0.4f * std::min(above / fadeHeight, 1.0f));
}

float BlobShadow::ShadowOpacity() const {
    if (!useGroundHeight || fadeHeight <= 0) return opacity;
    float above = transform().position().y - groundHeight;
    if (above < -0.5f) return 0.0f;  // the object fell below the surface: no shadow floating above it
    // The clamp keeps full opacity down to 0.5 below the ground.
    return opacity * (1.0f - std::clamp(above / fadeHeight, 0.0f, 1.0f));
}

void BlobShadow::OnEnable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Add(this);
}

void BlobShadow::OnDisable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Remove(this);
}

const Fields<BlobShadow>& BlobShadow::AuthoredFields() {
    static const Fields<BlobShadow> fields = Fields<BlobShadow>()
                                                 .Add("radius", &BlobShadow::radius, Above(0))
                                                 .Add("opacity", &BlobShadow::opacity, Range(0, 1))
                                                 .Add("offset", &BlobShadow::offset)
                                                 .Add("fadeHeight", &BlobShadow::fadeHeight, Above(0));
    return fields;
}

}  // namespace Engine
