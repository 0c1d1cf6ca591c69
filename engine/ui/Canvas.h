#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask;
class RectTransform;
class SafeAreaFitter;
class Selectable;
class Text;
class Texture;
class Transform;
class UiSystem;

// The screen an interface is laid out for.
struct UiScreen {
    glm::vec2 window{540.0f, 960.0f};             // window pixels (pointer coordinates)
    glm::vec2 drawable{540.0f, 960.0f};           // framebuffer pixels
    UiRect safeArea{{0.0f, 0.0f}, {1.0f, 1.0f}};  // fraction of the screen, y up
    bool operator==(const UiScreen&) const = default;
};

// How a ray cast treats groups.
enum class RaycastRule {
    Events,         // as pointer events are delivered: only blocksRaycasts matters
    PointerOverUi,  // the game's tap test: also skip non-interactable and fully faded groups
};

// A screen-space interface drawn over the scene. Its children (objects with
// a RectTransform) are laid out in canvas units scaled from a reference
// resolution of 1080 x 1920, matching width and height half and half, so a
// screen designed once fits phones and desktop windows alike.
//
// The canvas keeps its layout and geometry between frames and redoes only
// what changed: components tell it when they change, and once a frame it
// checks the hierarchy (children, activity, transform versions) for changes
// nobody announced. At rest a frame costs that one walk and allocates nothing.
//
// Canvases are drawn in order of sortingOrder (then creation); within a
// canvas in hierarchy order, children over their parents. A Canvas below
// another canvas is part of that one.
class Canvas : public UiBehaviour {
public:
    enum Dirty : unsigned {
        kDirtyStructure = 1,
        kDirtyLayout = 2,
        kDirtyGroups = 4,
        kDirtyGeometry = 8,
        kDirtyMatrices = 16,
        kDirtyAll = 31,
    };
    struct Batch {
        Texture* texture = nullptr;  // null: no textured quad in it
        uint32_t firstQuad = 0;
        uint32_t quadCount = 0;
    };

    glm::vec2 referenceResolution() const { return reference_; }
    Canvas& SetReferenceResolution(glm::vec2 resolution);
    // 0 scales by width, 1 by height, 0.5 by both equally.
    float matchWidthOrHeight() const { return match_; }
    Canvas& SetMatchWidthOrHeight(float match);
    int sortingOrder() const { return sortingOrder_; }
    Canvas& SetSortingOrder(int order);

    // Drawable pixels per canvas unit, and the canvas size in units.
    float scaleFactor() const { return scale_; }
    glm::vec2 size() const { return size_; }
    const UiScreen& screen() const { return screen_; }
    static float ScaleFor(glm::vec2 drawable, glm::vec2 reference, float match);

    // Window pixels (origin top left) to canvas units (origin bottom left) and back.
    glm::vec2 ScreenToCanvas(glm::vec2 windowPixels) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;

    // The outermost enabled Canvas on `t` or above it, or null.
    static Canvas* FindRootCanvas(const Transform& t);
    bool isRootCanvas() const;

    void MarkDirty(unsigned flags) { dirty_ |= flags; }
    unsigned dirtyFlags() const { return dirty_; }
    // Brings everything up to date for `screen`: checks the hierarchy for
    // unannounced changes when `scan`, and rebuilds geometry when `geometry`.
    void Update(const UiScreen& screen, bool scan, bool geometry);
    // Lays out now if something changed (for reads of rects between frames).
    void EnsureLayout();
    bool IsLaidOut(const RectTransform& rect) const;

    // The topmost raycast target under a point in canvas units, or null.
    Graphic* Raycast(glm::vec2 canvasPoint, RaycastRule rule = RaycastRule::Events) const;

    // Geometry for the renderer: quads (four vertices each) in canvas units.
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    // Changes whenever the vertices do.
    uint64_t geometryVersion() const { return geometryVersion_; }
    // Elements (objects) on this canvas, itself included, as last laid out.
    size_t elementCount() const { return nodes_.size(); }

    // Pose of an element with its pivot at `pivotPosition` in its parent's
    // space: the Transform's local position, rotation and scale on top.
    static glm::mat3 ElementMatrix(glm::vec2 pivotPosition, const Transform& transform);

protected:
    void Awake() override;
    void OnUiEnable() override;
    void OnUiDisable() override;

private:
    friend class CanvasLayoutContext;

    struct Node {
        Transform* transform = nullptr;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        Text* text = nullptr;
        CanvasGroup* group = nullptr;
        LayoutGroup* layoutGroup = nullptr;
        LayoutElement* layoutElement = nullptr;
        ContentSizeFitter* fitter = nullptr;
        RectMask* mask = nullptr;
        SafeAreaFitter* safeArea = nullptr;
        Selectable* selectable = nullptr;
        int parent = -1;
        uint32_t end = 0;  // one past the last node of this subtree
        uint32_t layoutChildFirst = 0, layoutChildCount = 0;
        unsigned transformVersion = 0;
        bool activeSelf = true;
        // Laid out.
        glm::vec2 size{0.0f}, pivot{0.5f}, localPos{0.0f};
        glm::mat3 toCanvas{1.0f};
        UiRect clip{glm::vec2(-1e9f), glm::vec2(1e9f)};       // what clips this node
        UiRect childClip{glm::vec2(-1e9f), glm::vec2(1e9f)};  // what clips its children
        float alpha = 1.0f;
        bool interactable = true, blocks = true;
        // Geometry.
        uint32_t firstVertex = 0, vertexCount = 0;
        bool emit = true;
    };

    void Rebuild();
    void AddNode(Transform& t, int parent);
    bool Matches(Transform& t, size_t& cursor);
    void Layout();
    void LayoutAxis(uint32_t index, int axis);
    void NodeSizes(uint32_t index, int axis, float& min, float& preferred, float& flexible) const;
    void UpdateGroups();
    void UpdateMatrices();
    void UpdateGeometry();
    void EmitNode(Node& node);
    void RebuildBatches();

    glm::vec2 reference_{1080.0f, 1920.0f};
    float match_ = 0.5f;
    int sortingOrder_ = 0;

    UiSystem* system_ = nullptr;
    UiScreen screen_;
    float scale_ = 0.5f;
    glm::vec2 size_{1080.0f, 1920.0f};
    unsigned dirty_ = kDirtyAll;
    bool inUpdate_ = false;
    bool repack_ = true;
    unsigned layoutStamp_ = 0;
    std::vector<Node> nodes_;
    std::vector<uint32_t> layoutChildren_;
    std::vector<Selectable*> groupChanged_;
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    uint64_t geometryVersion_ = 0;
};

}  // namespace Engine
