#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Engine {

class Mesh;
class MeshRenderer;
class Texture;

// How a preview looks at its subject: from in front of it (its own +Z), a little round
// and a little above, framed to fit, under a light of its own so a portrait looks the
// same whatever the scene's theme is at the time.
struct PreviewView {
    float yaw = 22.0f;   // degrees round from the subject's front, towards its right (+X)
    float pitch = 9.0f;  // degrees above
    float fieldOfView = 26.0f;
    float margin = 1.06f;  // room around the framed bounds (1: touching the edges)
    // Every surface drawn flat in this colour (a locked figure's silhouette).
    std::optional<glm::vec4> silhouette;
    // The studio light (sRGB colours; the direction the light travels).
    glm::vec3 lightDirection{-0.4f, -0.75f, 0.55f};
    glm::vec4 lightColor{1.0f, 0.96f, 0.88f, 1.0f};
    float lightIntensity = 0.95f;
    glm::vec4 ambientSkyColor{0.66f, 0.70f, 0.84f, 1.0f};
    glm::vec4 ambientGroundColor{0.50f, 0.46f, 0.52f, 1.0f};
    float rimStrength = 0.3f;
};

// Where the camera of a preview stands and what it sees, worked out from the subject's
// bounds (no GL: tests check the framing).
struct PreviewCamera {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    glm::mat4 viewProjection{1.0f};
    // Frames `bounds` (world space) seen from `view` relative to `subjectRotation`, for
    // an image of that aspect (width / height).
    static PreviewCamera Frame(const glm::vec3& boundsMin, const glm::vec3& boundsMax, const glm::quat& subjectRotation,
                               const PreviewView& view, float aspect);
};

// The GL side of RenderSystem::RenderPreview: draws mesh renderers into an off-screen
// target at twice the texture's size and reads it back, averaged down, into the
// texture's pixels (transparent where nothing was drawn). Made only while a context is
// current; frees its GL objects in its destructor, which must run while that context is
// still current.
class PreviewRenderer {
public:
    PreviewRenderer();
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // False when nothing could be drawn (no program, an empty subject).
    bool Render(const std::vector<const MeshRenderer*>& renderers, const PreviewView& view,
                const glm::quat& subjectRotation, Texture& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
