#pragma once

namespace Zentrova::Torvella::FX {

// Tween properties the effect templates animate besides the transform ones:
// "textMeshAlpha" (a scene text's and its shadow's opacity, 0..1),
// "textMeshColor" (rgba) and "materialAlpha" (the opacity of the object's own
// copy of its mesh material, for rings that fade as they spread). Called
// before templates are read; registering again is harmless.
class EffectTweens {
public:
    static void Register();
};

}  // namespace Zentrova::Torvella::FX
