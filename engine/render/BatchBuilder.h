#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderIndex.h"

namespace Engine {

class Mesh;

// Per-instance inputs of the lit and unlit programs (one draw per batch).
struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 color1{1.0f};
    glm::vec4 color2{1.0f};
    glm::vec4 additive{0.0f};
    glm::vec4 params{0.0f};  // x: "_UVOffset", y: "_Pattern"
};

// Everything drawn with one instanced call: same mesh, sub-mesh, shader kind
// and blend mode. Its instances are one run of the builder's instance list.
struct Batch {
    const Mesh* mesh = nullptr;
    std::shared_ptr<const Mesh> meshRef;  // keeps the mesh alive while the batch refers to it
    uint32_t subMesh = 0;
    ShaderKind shader = ShaderKind::Lit;
    BlendMode blend = BlendMode::Opaque;
    size_t first = 0;  // in BatchBuilder::instances()
    std::span<const InstanceData> instances;
    float farthest = 0;  // largest squared distance of an instance from the camera, for sorting
    size_t count = 0;    // instances this frame
    size_t fill = 0;     // next one to write while the list is laid out
};

// Groups the renderers the camera sees into batches, laid out one after the
// other in a single instance list that the GL renderer keeps on the GPU (it
// sends only the instances that differ from what it sent before). No GL here:
// tests and benchmarks inspect the result. Batches are kept between frames so
// their storage is reused.
class BatchBuilder {
public:
    // `visible` as the render index found them for this frame.
    void Build(const std::vector<const RenderIndex::Member*>& visible, const glm::vec3& cameraPosition);

    // Only batches with instances this frame, opaque first, then blended far to near.
    const std::vector<const Batch*>& batches() const { return order_; }
    // Every batch's instances, batch after batch in the order of batches().
    const std::vector<InstanceData>& instances() const { return instances_; }
    size_t triangles() const { return triangles_; }

private:
    // Index in all_ of the batch for these inputs (made, or taken over from an unused one, when new).
    size_t BatchFor(const RenderIndex::Member& member, uint32_t subMesh, ShaderKind shader, BlendMode blend);

    struct Entry {
        const RenderIndex::Member* member;
        const Material* material;
        size_t batch;
    };
    std::vector<Batch> all_;
    std::vector<Entry> entries_;
    std::vector<const Batch*> order_;
    std::vector<Batch*> work_;
    std::vector<InstanceData> instances_;
    size_t lastHit_ = 0;
    size_t triangles_ = 0;
};

}  // namespace Engine
