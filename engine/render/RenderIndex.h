#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Bounds.h"

namespace Engine {

struct Frustum;
class Material;
class Mesh;
class MeshRenderer;
class Transform;

// Where the drawable renderers are, kept up to date by what changes rather than
// by looking at every renderer each frame.
//
// Each renderer that can be drawn is filed, with its world bounds and matrix, in
// a horizontal band of the world (by the height of its bounds' centre); bands
// are gathered in groups. A frame visits only the groups and bands whose bounds
// meet the camera's view volume and tests their renderers one by one, so a tall
// tower costs what the camera sees.
//
// A renderer is filed again only when something about it changed: its own
// transform or a parent's (the index watches those transforms), its mesh, mesh
// scale, materials or visibility (the renderer says so), or its mesh's geometry
// (the few meshes in use are compared by version each frame).
class RenderIndex {
public:
    static constexpr float kBandHeight = 4.0f;
    static constexpr int kBandsPerGroup = 16;

    // What drawing a filed renderer needs, kept together so that a frame reads
    // the band's members and the materials and nothing else of the renderer.
    struct Member {
        struct Slot {
            const Material* material = nullptr;
            uint32_t subMesh = 0;
            uint32_t triangles = 0;
        };
        static constexpr int kSlots = 2;

        MeshRenderer* renderer = nullptr;
        Bounds bounds;
        glm::mat4 model{1.0f};
        const Mesh* mesh = nullptr;
        Slot slots[kSlots];
        int slotCount = 0;  // materials set, null ones left out; -1: more than kSlots, read the renderer
        mutable uint64_t visibleFrame = 0;  // last Visit that found it (kept here, not in the renderer)
    };

    RenderIndex();
    ~RenderIndex();  // stops watching every transform
    RenderIndex(const RenderIndex&) = delete;
    RenderIndex& operator=(const RenderIndex&) = delete;

    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    // Files the renderer again at the next Refresh.
    void MarkDirty(MeshRenderer& r);

    // Files again what changed since the last call; `all` are every renderer
    // added (searched only when a mesh's geometry changed). Returns how many
    // renderers were filed again.
    int Refresh(const std::vector<MeshRenderer*>& all);

    // The filed renderers whose bounds meet the frustum, lowest band first;
    // they answer isVisible() until the next call. The pointers stay valid
    // until the next Refresh or Remove.
    void Visit(const Frustum& frustum, std::vector<const Member*>& out);
    // No camera: nothing is visible.
    void VisitNothing() { ++frame_; }

    // Renderers that can be drawn (visible, with a mesh and materials).
    int filed() const { return filed_; }
    // Renderers added.
    int size() const { return added_; }
    int bandsTested() const { return bandsTested_; }
    // Answers whether the renderer was among the last Visit's results.
    bool WasVisible(const MeshRenderer& r) const;

    static int BandOf(float y);

private:
    struct Watch;
    struct Band {
        std::vector<Member> members;
        Bounds bounds;
        bool stale = false;
    };
    struct Group {
        Bounds bounds;
        int members = 0;
        bool stale = false;
    };
    struct MeshUse {
        std::shared_ptr<const Mesh> mesh;
        unsigned version = 0;
        int users = 0;
    };

    Watch* WatchOf(Transform& t, bool create);
    void ReleaseIfUnused(Watch* w);
    void OnWatchChanged(Watch& w);
    void MarkChangedBranches();
    void WatchRenderer(MeshRenderer& r);
    void UnwatchRenderer(MeshRenderer& r);

    void File(MeshRenderer& r);
    void Unfile(MeshRenderer& r);
    Band& BandAt(int key);
    void MarkStale(int key);
    const glm::mat4& WorldOf(const Transform& t);
    void UseMesh(MeshRenderer& r);
    void DropMesh(MeshRenderer& r);

    std::vector<std::unique_ptr<Watch>> watches_;
    std::vector<std::unique_ptr<Watch>> spare_;
    std::vector<Watch*> changed_;  // watched transforms that changed since the last Refresh
    std::vector<Transform*> stack_;
    std::vector<MeshRenderer*> dirty_;
    std::vector<Band> bands_;
    std::vector<Group> groups_;
    std::vector<int> staleBands_;
    std::vector<int> staleGroups_;
    std::unordered_map<uint64_t, MeshUse> meshes_;
    std::array<std::pair<const Transform*, glm::mat4>, 8> parents_{};  // world matrices of recent parents
    size_t nextParent_ = 0;
    int base_ = 0;  // band key of bands_[0], a multiple of kBandsPerGroup
    int filed_ = 0;
    int added_ = 0;
    int bandsTested_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace Engine
