#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"

namespace Engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// Triangle mesh in CPU memory, with its local bounds. The renderer uploads it
// on first use and again whenever version() changes. Share it between
// renderers through std::shared_ptr: one mesh, one batch.
class Mesh {
public:
    struct SubMesh {
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
    };

    Mesh();
    explicit Mesh(std::string name);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Replaces the geometry (one sub-mesh over all indices) and recomputes bounds.
    // Indices that point past the vertices are dropped with a warning.
    void SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
    void SetSubMeshes(std::vector<SubMesh> subMeshes);

    const Bounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return indices_.size() / 3; }
    size_t vertexCount() const { return vertices_.size(); }
    // Unique for the life of the process (never reused, unlike an address).
    uint64_t id() const { return id_; }
    unsigned version() const { return version_; }

    // Procedural builders. Sizes are full extents, centred on the origin.
    // A box with rounded edges and corners; bevelRadius is clamped to half the
    // smallest side, segments is the number of steps around each rounded edge.
    static std::shared_ptr<Mesh> BevelledBox(const glm::vec3& size, float bevelRadius, int segments = 3);
    static std::shared_ptr<Mesh> Cube(const glm::vec3& size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> UvSphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
    // Along Y; height is the full height including the caps.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16);
    // Along Y. With rimWidth > 0 the caps are recessed by rimDepth inside a
    // raised rim of that width (a coin).
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24,
                                          float rimWidth = 0.0f, float rimDepth = 0.0f);
    // Horizontal (XZ), facing +Y.
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(10.0f), int subdivisions = 1);
    // Vertical (XY), facing -Z (towards a camera on the -Z side looking at +Z).
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));
    // In the XZ plane around Y.
    static std::shared_ptr<Mesh> Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 32,
                                       int minorSegments = 12);

private:
    void RecomputeBounds();

    std::string name_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    uint64_t id_;
    unsigned version_ = 0;
};

}  // namespace Engine
