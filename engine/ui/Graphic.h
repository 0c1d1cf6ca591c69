#pragma once
#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"  // callers nearly always place the element too
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiMesh.h"

namespace Engine {

class Texture;

// What a graphic is given when its mesh is rebuilt.
struct GraphicContext {
    UiRect rect;                 // the element's rectangle in its own space
    float pixelsPerUnit = 1.0f;  // drawable pixels per canvas unit
};

// Something drawn on a canvas: a colour, whether it catches the pointer, and
// a mesh of quads in its own space that the canvas keeps until it changes.
// Subclasses fill the mesh in BuildMesh and call SetMeshDirty when what they
// draw changes.
class Graphic : public UiBehaviour {
public:
    const glm::vec4& color() const { return color_; }
    void SetColor(const glm::vec4& color);
    float alpha() const { return color_.a; }
    void SetAlpha(float alpha);

    // Whether the pointer can hit this graphic (and so be blocked by it).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // A multiplier on top of the colour, owned by the button or toggle that
    // uses this graphic to show hover and press (so colour animations and
    // press tints do not fight).
    const glm::vec4& tint() const { return tint_; }
    void SetTint(const glm::vec4& tint);

    // The texture the textured quads of this mesh sample, or null.
    virtual Texture* mainTexture() const { return nullptr; }
    // Text snaps to whole pixels when it is neither scaled nor turned.
    virtual bool snapToPixels() const { return false; }

    void SetMeshDirty();
    const UiMesh& mesh() const { return mesh_; }

protected:
    Graphic() = default;
    explicit Graphic(const glm::vec4& color) : color_(color) {}
    virtual void BuildMesh(UiMesh& mesh, const GraphicContext& context) = 0;
    // Asked once a frame: true when the mesh is out of date for a reason the
    // graphic was not told about (a font atlas that grew).
    virtual bool MeshOutdated() const { return false; }

private:
    friend class Canvas;

    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    bool raycastTarget_ = true;

    // Kept by the canvas.
    UiMesh mesh_;
    bool meshDirty_ = true;
    bool emitDirty_ = true;
    UiRect builtRect_;
    float builtScale_ = 0;
};

}  // namespace Engine
