#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/render/Frustum.h"
#include "engine/render/Material.h"

namespace Engine {

class Mesh;
class MeshRenderer;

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
// and blend mode.
struct Batch {
    const Mesh* mesh = nullptr;
    std::shared_ptr<const Mesh> meshRef;  // keeps the mesh alive while the batch refers to it
    uint32_t subMesh = 0;
    ShaderKind shader = ShaderKind::Lit;
    BlendMode blend = BlendMode::Opaque;
    std::vector<InstanceData> instances;
    float farthest = 0;  // largest squared distance of an instance from the camera, for sorting
};

// Culls renderers against a frustum and groups what is left into batches.
// No GL: the renderer uploads the result, tests and benchmarks inspect it.
// Batches are kept between frames so their storage is reused.
class BatchBuilder {
public:
    void Build(const std::vector<MeshRenderer*>& renderers, const Frustum& frustum, const glm::vec3& cameraPosition);

    // Only batches with instances this frame, opaque first, then blended far to near.
    const std::vector<const Batch*>& batches() const { return order_; }
    int visibleRenderers() const { return visible_; }
    int culledRenderers() const { return culled_; }
    size_t triangles() const { return triangles_; }

private:
    Batch& BatchFor(const std::shared_ptr<Mesh>& mesh, uint32_t subMesh, ShaderKind shader, BlendMode blend);

    std::vector<Batch> all_;
    std::vector<const Batch*> order_;
    size_t lastHit_ = 0;
    int visible_ = 0;
    int culled_ = 0;
    size_t triangles_ = 0;
};

}  // namespace Engine
