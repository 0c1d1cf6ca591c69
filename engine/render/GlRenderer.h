#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class Camera;
class Mesh;
class RenderSystem;
struct RenderStats;

// The GL drawing of RenderSystem (3.3 core or ES 3.0). Created only when a context is
// current; every GL object it makes is freed in its destructor (which must
// run while the context is still current).
class GlRenderer {
public:
    struct FrameInput {
        RenderSystem& system;
        Camera* camera;
        glm::ivec2 drawableSize;
        const std::vector<std::pair<int, std::function<void(int, int)>>>& overlays;
    };

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(const FrameInput& in, RenderStats& stats);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
