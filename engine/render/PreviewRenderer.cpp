/*
 * Draws a set of mesh renderers into an off-screen GL target and copies the averaged result into a
 * texture's pixels. Render gathers one instance record and one Draw per usable material slot while
 * it unites the renderers' bounds, which PreviewCamera::Frame turns into a camera. Impl owns the
 * GL objects: Target makes or reuses the framebuffer, Upload keeps a buffer set per mesh, and
 * PointInstance aims the vertex attributes at one record before each draw. The pixels are then
 * read back, flipped and downsampled on the CPU. The GL objects belong to one context generation,
 * and both Render and the destructor leave them alone once that generation has passed.
 */
#include "engine/render/PreviewRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/BatchBuilder.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

// Approximates sRGB decoding with a 2.2 power, so 0.5 becomes about 0.22; alpha is dropped.
// Negative channels are clamped first because a fractional power of a negative number is NaN.
glm::vec3 Linear(const glm::vec4& c) {
    return glm::pow(glm::max(glm::vec3(c), glm::vec3(0.0f)), glm::vec3(2.2f));
}

// Drawn at twice the texture's size and averaged down: smooth edges without a
// multisampled target, and no dark fringe where the figure meets the transparent
// background (the average is weighted by coverage).
constexpr int kSupersample = 2;

}  // namespace

// Places the eye on a line from the box's centre, far enough back for the box to fit the field of
// view, then builds the matrices by hand to match the scene's handedness. Bounds may be flat or a
// single point.
PreviewCamera PreviewCamera::Frame(const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                                   const glm::quat& subjectRotation, const PreviewView& view, float aspect) {
    PreviewCamera c;
    // Zero, negative and NaN aspects all fail the comparison and fall back to a square image.
    aspect = aspect > 0.0f ? aspect : 1.0f;
    const glm::vec3 center = (boundsMin + boundsMax) * 0.5f;
    // The floor keeps the distance above zero for a point-sized subject; otherwise eye and target
    // would coincide and normalising the view direction would give NaN.
    const glm::vec3 half = glm::max((boundsMax - boundsMin) * 0.5f, glm::vec3(1e-3f));
    const float yaw = glm::radians(view.yaw), pitch = glm::radians(view.pitch);
    // From the subject's front (+Z), turned by yaw and raised by pitch.
    glm::vec3 local{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    glm::vec3 dir = glm::normalize(subjectRotation * local);
    // The clamp keeps the tangent finite and above zero, since the distance is divided by it.
    const float fov = glm::radians(std::clamp(view.fieldOfView, 5.0f, 120.0f));
    const float tanHalf = std::tan(fov * 0.5f);
    // Fit the taller of the two: the box's height, or its widest side over the aspect.
    const float across = std::max(half.x, half.z);
    // With half extents (1, 2, 1) and margin 1, a square image fits the height, 2; at aspect 0.25
    // the width needs 1 / 0.25 = 4 and wins.
    const float fit = std::max(half.y, across / aspect) * std::max(view.margin, 0.1f);
    // The first term is the distance at which a half extent of `fit` fills half the view. Adding
    // `across` measures it from about the front of the box instead of its centre, because nearer
    // parts look larger.
    const float distance = fit / tanHalf + across;
    c.target = center;
    c.eye = center + dir * distance;

    // The scene's convention: the camera looks along +Z with +X to its right.
    const glm::vec3 forward = glm::normalize(c.target - c.eye);
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    // Looking almost straight up or down, the cross product with +Y shrinks towards zero length
    // and cannot be normalised, so +Z takes over as the up hint.
    if (std::abs(glm::dot(forward, up)) > 0.999f) up = {0.0f, 0.0f, 1.0f};
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 trueUp = glm::cross(forward, right);
    glm::mat4 world(1.0f);
    world[0] = glm::vec4(right, 0.0f);
    world[1] = glm::vec4(trueUp, 0.0f);
    world[2] = glm::vec4(forward, 0.0f);
    world[3] = glm::vec4(c.eye, 1.0f);
    // glm::perspective by default expects the view to look along -Z, while this camera looks along
    // +Z. Negating Z bridges the two, and it also mirrors the triangle winding, which is why
    // Render treats clockwise faces as front faces.
    const glm::mat4 viewMatrix = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
    const float radius = glm::length(half);
    // `radius` reaches the box's corners, so the planes lie up to two radii either side of the
    // centre. The near plane must stay above zero or the projection breaks down.
    const float nearPlane = std::max(distance - radius * 2.0f, 0.01f);
    const float farPlane = distance + radius * 2.0f;
    c.viewProjection = glm::perspective(fov, aspect, nearPlane, farPlane) * viewMatrix;
    return c;
}

struct PreviewRenderer::Impl {
    // GL names mean nothing in another context, so the generation they were made in is kept and
    // compared before they are used or deleted.
    uint64_t generation = Graphics::ContextGeneration();
    GLuint program = 0;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    GLuint instanceVbo = 0;
    // The buffers of one mesh, with the mesh version they were last filled from.
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        unsigned version = 0;
    };
    // Keyed by mesh id; entries stay until the destructor deletes their buffers.
    std::unordered_map<uint64_t, MeshGpu> meshes;
    // Rebuilt by each Render, which uploads it whole; Draw::instance is an index into it.
    std::vector<InstanceData> instances;
    std::vector<uint8_t> readback;
    // Limits the log to one message, since a failing target is tried again on each Render.
    bool failedOnce = false;

    Impl() {
        // The version line comes with the profile (desktop or ES), added by BuildGlProgram.
        const std::string frag = std::string(GlShaders::kCommon) + GlShaders::kLitFragment;
        program = BuildGlProgram(GlShaders::kMeshVertex, frag, "preview");
        glGenBuffers(1, &instanceVbo);
    }

    // After a context change the old names could match live objects of the new context, so nothing
    // is deleted then.
    ~Impl() {
        if (!Graphics::Available() || generation != Graphics::ContextGeneration()) return;
        for (auto& [id, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        FreeTarget();
        glDeleteBuffers(1, &instanceVbo);
        if (program) glDeleteProgram(program);
    }

    // Zeroing the names and the size makes repeated calls harmless and forces the next Target call
    // to build afresh.
    void FreeTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }

    // Makes the framebuffer usable at w by h, rebuilding it only when the size differs. A rebuild
    // leaves framebuffer 0 bound, so the caller binds `fbo` itself.
    bool Target(int w, int h) {
        if (fbo && w == width && h == height) return true;
        FreeTarget();
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 is allocated, and the default minifying filter would expect mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            if (!failedOnce) Log::Error("Preview: the off-screen target cannot be made; previews stay empty");
            failedOnce = true;
            // Dropping the half-made target sets `fbo` back to 0, so the early return above cannot
            // hand it out later.
            FreeTarget();
            return false;
        }
        width = w;
        height = h;
        return true;
    }

    // Returns the mesh's buffers, refilling them only when the mesh's version has moved on. The
    // vertex array is bound only on the refilling path, so the caller has to bind it either way.
    MeshGpu& Upload(const Mesh& mesh) {
        MeshGpu& g = meshes[mesh.id()];
        if (g.vao && g.version == mesh.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        // Bound first because the vertex array records the index buffer and the attribute pointers
        // set after it.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                     mesh.indices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // Locations 3 to 11 advance once per instance. Their pointers are left to PointInstance,
        // as they change with each draw.
        for (GLuint a = 3; a <= 11; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        g.version = mesh.version();
        return g;
    }

    // Offsets the per-instance pointers to record `index`, so that a draw of a single instance
    // reads that record: index 2 starts at twice the stride. It writes to whichever vertex array
    // is bound, so the mesh's own must be bound first.
    void PointInstance(size_t index) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t stride = sizeof(InstanceData);
        const size_t base = index * stride;
        // A mat4 attribute takes four locations, one per column: 3, 4, 5 and 6.
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        auto at = [&](GLuint loc, size_t offset) {
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offset));
        };
        at(7, offsetof(InstanceData, color));
        at(8, offsetof(InstanceData, color1));
        at(9, offsetof(InstanceData, color2));
        at(10, offsetof(InstanceData, additive));
        at(11, offsetof(InstanceData, params));
    }
};

PreviewRenderer::PreviewRenderer() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
PreviewRenderer::~PreviewRenderer() = default;

// Writes into the existing storage of `out`, which must already hold width * height * 4 bytes; on
// a false return the pixels are untouched. The viewport, culling, winding and program it sets are
// not restored, so a later pass has to set its own.
bool PreviewRenderer::Render(const std::vector<const MeshRenderer*>& renderers, const PreviewView& view,
                             const glm::quat& subjectRotation, Texture& out) {
    Impl& g = *impl_;
    if (!g.program || !Graphics::Available() || g.generation != Graphics::ContextGeneration()) return false;

    // Refers to its record by index, because the instance vector may reallocate while it grows.
    struct Draw {
        const Mesh* mesh;
        uint32_t subMesh;
        bool lit;
        size_t instance;
    };
    std::vector<Draw> draws;
    g.instances.clear();
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const MeshRenderer* r : renderers) {
        const Mesh* mesh = r->mesh().get();
        if (!mesh || mesh->indices().empty() || mesh->subMeshes().empty()) continue;
        const Bounds& b = r->bounds();
        // The first mesh seeds the box; starting from the zero vectors would stretch it to the
        // world origin.
        lo = any ? glm::min(lo, b.min()) : b.min();
        hi = any ? glm::max(hi, b.max()) : b.max();
        any = true;
        const auto& mats = r->sharedMaterials();
        for (size_t slot = 0; slot < mats.size(); ++slot) {
            const Material* m = mats[slot].get();
            if (!m || (m->shader() != ShaderKind::Lit && m->shader() != ShaderKind::Unlit)) continue;
            const Material::Inputs& in = m->inputs();
            InstanceData inst;
            inst.model = r->localToWorld();
            if (view.silhouette) {
                inst.color = *view.silhouette;
                inst.color1 = inst.color2 = glm::vec4(1.0f);
                inst.params = glm::vec4(0.0f);
            } else {
                inst.color = in.color;
                inst.color1 = in.color1;
                inst.color2 = in.color2;
                inst.additive = in.additive;
                inst.params = glm::vec4(in.uvOffset, in.pattern, 0.0f, 0.0f);
            }
            // Materials beyond the last submesh draw that submesh again: slot 3 of a mesh with two
            // submeshes uses submesh 1.
            const uint32_t sub = static_cast<uint32_t>(std::min(slot, mesh->subMeshes().size() - 1));
            // A silhouette is drawn unlit whatever the material says, so that its colour stays
            // flat.
            draws.push_back({mesh, sub, !view.silhouette && m->shader() == ShaderKind::Lit, g.instances.size()});
            g.instances.push_back(inst);
        }
    }
    if (!any || draws.empty()) return false;

    const int w = out.width() * kSupersample, h = out.height() * kSupersample;
    if (!g.Target(w, h)) return false;
    const PreviewCamera cam =
        PreviewCamera::Frame(lo, hi, subjectRotation, view, static_cast<float>(out.width()) / out.height());

    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, w, h);
    // The scissor test and the write masks also limit glClear, so settings left by an earlier pass
    // could leave old pixels behind.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Zero alpha marks the background; the averaging below reads alpha as coverage.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the mirrored view, as in the scene pass

    glUseProgram(g.program);
    auto loc = [&](const char* name) { return glGetUniformLocation(g.program, name); };
    glUniform3fv(loc("uCameraPos"), 1, &cam.eye.x);
    const glm::vec4 noFog(0.0f);
    glUniform4fv(loc("uFogColor"), 1, &noFog.x);
    glUniform3f(loc("uFog"), 0.0f, 1.0f, 0.0f);
    glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, &cam.viewProjection[0][0]);
    // The uniform points towards the light, the opposite of the way it travels. A zero direction
    // cannot be normalised and is replaced by straight down, giving (0, 1, 0) here.
    const glm::vec3 toLight =
        -glm::normalize(glm::length(view.lightDirection) > 0 ? view.lightDirection : glm::vec3(0, -1, 0));
    const glm::vec3 light = Linear(view.lightColor) * view.lightIntensity;
    const glm::vec3 ambSky = Linear(view.ambientSkyColor), ambGround = Linear(view.ambientGroundColor);
    glUniform3fv(loc("uLightDir"), 1, &toLight.x);
    glUniform3fv(loc("uLightColor"), 1, &light.x);
    glUniform3fv(loc("uAmbientSky"), 1, &ambSky.x);
    glUniform3fv(loc("uAmbientGround"), 1, &ambGround.x);
    glUniform1f(loc("uRim"), view.rimStrength);
    const GLint locLit = loc("uLit"), locBounds = loc("uBoundsY");

    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.instances.size() * sizeof(InstanceData)),
                 g.instances.data(), GL_STREAM_DRAW);
    for (const Draw& d : draws) {
        // Upload may bind the mesh's own vertex buffer, so PointInstance binds the instance buffer
        // again afterwards.
        Impl::MeshGpu& mg = g.Upload(*d.mesh);
        glBindVertexArray(mg.vao);
        g.PointInstance(d.instance);
        glUniform1i(locLit, d.lit ? 1 : 0);
        const Bounds& mb = d.mesh->bounds();
        glUniform2f(locBounds, mb.min().y, mb.max().y);
        const Mesh::SubMesh& sm = d.mesh->subMeshes()[d.subMesh];
        // The start is passed as a byte offset: index 36 lies at byte 144.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(sm.indexStart) * sizeof(uint32_t)), 1);
    }
    // Unbound so that later index buffer bindings do not alter the last mesh's vertex array.
    glBindVertexArray(0);

    g.readback.resize(static_cast<size_t>(w) * h * 4);
    // RGBA rows are multiples of four bytes, so this alignment adds no padding and the rows lie w
    // * 4 bytes apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, g.readback.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // GL rows run bottom to top, the texture's top to bottom.
    std::vector<uint8_t>& px = out.pixels();
    const int ow = out.width(), oh = out.height();
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            float r = 0, gr = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSupersample; ++sy)
                for (int sx = 0; sx < kSupersample; ++sx) {
                    // For an output 64 high, h is 128: output row 0 reads source rows 127 and 126.
                    const int srcY = h - 1 - (y * kSupersample + sy);
                    const uint8_t* p =
                        &g.readback[(static_cast<size_t>(srcY) * w + static_cast<size_t>(x * kSupersample + sx)) * 4];
                    // With two samples of red 200 at full alpha and two empty ones, r is 400 and a
                    // is 2, so red stays 200 and alpha comes out as 128. A plain average would
                    // darken the red to 100.
                    const float pa = p[3] / 255.0f;
                    r += p[0] * pa;
                    gr += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                }
            uint8_t* o = &px[(static_cast<size_t>(y) * ow + x) * 4];
            // With no coverage there is no colour to recover, and the divisions below would be by
            // zero.
            if (a <= 0.0f) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            o[0] = static_cast<uint8_t>(std::clamp(r / a, 0.0f, 255.0f));
            o[1] = static_cast<uint8_t>(std::clamp(gr / a, 0.0f, 255.0f));
            o[2] = static_cast<uint8_t>(std::clamp(b / a, 0.0f, 255.0f));
            o[3] = static_cast<uint8_t>(std::clamp(a / (kSupersample * kSupersample) * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
    out.MarkDirty();
    return true;
}

}  // namespace Engine
