/*
 * Holds the GLSL for meshes, sky, flat round shadows, particles, text and trails as raw strings.
 * Each vertex stage passes varyings of the same names to its fragment stage, and kColorVertex
 * serves two of them, text and trails. The six fragment stages call helpers such as FogKeep or
 * Dither without defining them, so kCommon has to stand before them in the compiled source. The
 * attribute locations are a contract with the vertex and instance buffers: moving one means
 * changing the buffer layout as well.
 */
#pragma once

namespace Engine::GlShaders {

// GLSL sources of the scene programs, written to compile as 3.30 core and as ES 3.00
// (BuildGlProgram puts the version line first). Colours arrive as authored (sRGB);
// lighting runs in linear space and fog mixes in display space, so a fully
// fogged block matches the sky colour it melts into exactly.

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iColor1;
layout(location = 9) in vec4 iColor2;
layout(location = 10) in vec4 iAdditive;
layout(location = 11) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec2 uBoundsY;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out float vHeight;
out vec4 vColor;
out vec4 vColor1;
out vec4 vColor2;
out vec4 vAdditive;
out vec4 vParams;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 wp = model * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv;
    float span = max(uBoundsY.y - uBoundsY.x, 1e-4);
    vHeight = clamp((uBoundsY.y - aPos.y) / span, 0.0, 1.0);
    vColor = iColor;
    vColor1 = iColor1;
    vColor2 = iColor2;
    vAdditive = iAdditive;
    vParams = iParams;
    gl_Position = uViewProj * wp;
}
)";

// FogKeep answers the share of its own colour a point keeps: with fog from 20 to 60, a point at
// distance 50 keeps (60 - 50) / 40 = 0.25. The 1e-3 floor avoids a division by zero when start and
// end coincide. The colour helpers clamp at zero because pow of a negative base is undefined in
// GLSL. Dither shifts a colour by at most half an 8-bit step.
inline constexpr const char* kCommon = R"(
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec3 uFog;  // start, end, enabled
vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
float FogKeep(vec3 worldPos) {
    if (uFog.z < 0.5) return 1.0;
    float d = distance(uCameraPos, worldPos);
    return clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
}
// Breaks up banding in the smooth gradients.
float Dither(vec2 p) { return (fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))) - 0.5) / 255.0; }
)";

// vHeight is 0 at the top of the mesh, so vColor1 colours the top and vColor2 the bottom. The
// wrapped light reaches slightly past the edge of shade: a dot product of 0.4 gives 0.6 / 1.2 =
// 0.5, and it falls to zero only at -0.2. uLightDir must have unit length, as it is not normalised
// here. The additive colour joins after the lighting, in display space, and the fog mix comes
// after it so that a flash fades with distance too. Unlit draws skip only the lighting block.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in float vHeight;
in vec4 vColor;
in vec4 vColor1;
in vec4 vColor2;
in vec4 vAdditive;
in vec4 vParams;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;  // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uRim;
uniform int uLit;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vColor.rgb * mix(vColor1.rgb, vColor2.rgb, smoothstep(0.0, 1.0, vHeight));
    // Soft diagonal bands drifting with _UVOffset.
    float band = 0.5 + 0.5 * sin(6.2831853 * (2.0 * (vUv.x + vUv.y) + vParams.x));
    albedo *= 1.0 - 0.07 * clamp(vParams.y, 0.0, 1.0) * band;
    vec3 color;
    if (uLit == 1) {
        vec3 base = ToLinear(albedo);
        vec3 v = normalize(uCameraPos - vWorldPos);
        float wrap = clamp((dot(n, uLightDir) + 0.2) / 1.2, 0.0, 1.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * uRim;
        color = ToDisplay(base * (ambient + uLightColor * wrap) + rim * (uLightColor * 0.5 + ambient * 0.5));
    } else {
        color = albedo;
    }
    color += vAdditive.rgb;
    color = mix(uFogColor.rgb, color, FogKeep(vWorldPos));
    fragColor = vec4(color + Dither(gl_FragCoord.xy), vColor.a);
}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), which
// together cover the whole clip square. Setting z equal to w puts the sky on the far plane. The
// unprojected point is a world position, so the eye is subtracted to leave a direction.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    // One triangle that covers the screen. The view ray is linear across the
    // screen for a perspective camera, so it is worked out per vertex only.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The ray is normalised per pixel because interpolation does not keep its length. h is then the
// sine of the elevation, so the top colour is reached at 0.65, about 40 degrees up, and the bottom
// colour at 0.45, about 27 degrees down. Both branches give the horizon colour at h = 0, which
// leaves no seam.
inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    float h = normalize(vRay).y;
    vec3 c = h >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(smoothstep(0.0, 0.65, h), 0.8))
                      : mix(uHorizon.rgb, uBottom.rgb, smoothstep(0.0, 0.45, -h));
    fragColor = vec4(c + Dither(gl_FragCoord.xy), 1.0);
}
)";

// The quad lies flat in the XZ plane at the height of its centre. The unscaled corner goes on as
// vLocal, so a length of 1 marks the rim whatever the radius in w.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterRadius;
layout(location = 2) in float iOpacity;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vOpacity;
out vec3 vWorldPos;
void main() {
    vec3 wp = iCenterRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iCenterRadius.w;
    vLocal = aCorner;
    vOpacity = iOpacity;
    vWorldPos = wp;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// Opacity falls smoothly from the centre: halfway out it is 0.5 to the power 1.6, about 0.33 of
// vOpacity, and beyond the rim it is zero, which hides the corners of the quad. Fog lowers the
// alpha instead of mixing the colour, so a distant shadow vanishes. The colour is not
// premultiplied, so this needs ordinary alpha blending.
inline constexpr const char* kShadowFragment = R"(
in vec2 vLocal;
in float vOpacity;
in vec3 vWorldPos;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a = vOpacity * pow(1.0 - smoothstep(0.0, 1.0, r), 1.6);
    a *= FogKeep(vWorldPos);
    fragColor = vec4(0.10, 0.10, 0.22, a);
}
)";

// The corner is turned in the plane of the quad before it is laid along uRight and uUp: a quarter
// turn takes (1,0) to (0,1). vLocal stays unrotated, since the fragment stage uses only its
// length.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec3 iRotSoft;  // rotation, softness, 1 for additive
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
out float vSoft;
out float vAdditive;
out vec3 vWorldPos;
void main() {
    float c = cos(iRotSoft.x), s = sin(iRotSoft.x);
    vec2 q = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iPosSize.w;
    vec3 wp = iPosSize.xyz + uRight * q.x + uUp * q.y;
    vLocal = aCorner;
    vColor = iColor;
    vSoft = iRotSoft.y;
    vAdditive = iRotSoft.z;
    vWorldPos = wp;
    gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// Premultiplied output (blend ONE, ONE_MINUS_SRC_ALPHA): an additive particle
// adds its light and covers nothing, an alpha one covers by its alpha, so both
// kinds share one draw.
inline constexpr const char* kParticleFragment = R"(
in vec2 vLocal;
in vec4 vColor;
in float vSoft;
in float vAdditive;
in vec3 vWorldPos;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float edge = 1.0 - smoothstep(1.0 - max(vSoft, 0.02), 1.0, r);
    float a = vColor.a * edge;
    if (a <= 0.002) discard;
    float keep = FogKeep(vWorldPos);
    if (vAdditive > 0.5) fragColor = vec4(vColor.rgb * a * keep, 0.0);
    else fragColor = vec4(mix(uFogColor.rgb, vColor.rgb, keep) * a, a);
}
)";

// Positions are already in world space, so there is no model matrix. vAux is flat to keep it
// constant across a triangle, as it selects a case and must not blend. The text stage picks its
// atlas through a chain of ifs because these GLSL versions index sampler arrays only by constant
// expressions.
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aAux;  // text: which atlas; trail: 1 for additive
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out float vAux;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vAux = aAux;
    vWorldPos = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Texts of up to eight glyph atlases (one per font size) share one draw; each
// glyph says which atlas it comes from. The atlases have no mipmaps, so level 0
// is what texture() would read.
inline constexpr const char* kTextFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vAux;
in vec3 vWorldPos;
uniform sampler2D uAtlas[8];
out vec4 fragColor;
float AtlasAlpha(vec2 uv) {
    int i = int(vAux + 0.5);
    if (i == 0) return textureLod(uAtlas[0], uv, 0.0).a;
    if (i == 1) return textureLod(uAtlas[1], uv, 0.0).a;
    if (i == 2) return textureLod(uAtlas[2], uv, 0.0).a;
    if (i == 3) return textureLod(uAtlas[3], uv, 0.0).a;
    if (i == 4) return textureLod(uAtlas[4], uv, 0.0).a;
    if (i == 5) return textureLod(uAtlas[5], uv, 0.0).a;
    if (i == 6) return textureLod(uAtlas[6], uv, 0.0).a;
    return textureLod(uAtlas[7], uv, 0.0).a;
}
void main() {
    float a = AtlasAlpha(vUv) * vColor.a;
    if (a <= 0.002) discard;
    fragColor = vec4(mix(uFogColor.rgb, vColor.rgb, FogKeep(vWorldPos)), a);
}
)";

// Premultiplied like the particles, so every trail is in one draw.
inline constexpr const char* kTrailFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vAux;
in vec3 vWorldPos;
out vec4 fragColor;
void main() {
    // v runs -1..1 across the ribbon: soften its edges.
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, abs(vUv.y)));
    float keep = FogKeep(vWorldPos);
    if (vAux > 0.5) fragColor = vec4(vColor.rgb * a * keep, 0.0);
    else fragColor = vec4(mix(uFogColor.rgb, vColor.rgb, keep) * a, a);
}
)";

}  // namespace Engine::GlShaders
