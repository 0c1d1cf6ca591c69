/*
 * Draws one frame with OpenGL: clear, sky, instanced mesh batches, blob shadows, particles,
 * trails, text, then the overlay passes. Impl holds the GL objects, the cached mesh buffers and
 * the CPU vectors that Render refills. Order matters, since solid meshes write the depth that the
 * later, blended passes test against without writing it. Changed instances are sent before the
 * batches draw from them, and each batch uploads its mesh if needed and points its attributes at
 * its own slice. The GL names belong to the context generation Impl was built in; once that
 * changes, Render and the destructor do nothing.
 */
#include "engine/render/GlRenderer.h"

#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace Engine {

namespace {

// A linked program, or id 0 when building it failed; the draws test id first, so a broken shader
// drops only its own pass. Loc returns -1 in that case, a location glUniform calls ignore, and
// otherwise asks GL by name on each call.
struct Program {
    GLuint id = 0;
    GLint Loc(const char* name) const { return id ? glGetUniformLocation(id, name) : -1; }
};

// kCommon goes in front of the fragment body only; BuildGlProgram then adds the version lines
// before both stages, so none of these sources may carry their own.
Program Link(const char* vertex, const char* fragmentBody, const char* what) {
    std::string frag = std::string(GlShaders::kCommon) + fragmentBody;
    Program p;
    p.id = BuildGlProgram(vertex, frag, what);
    return p;
}

// Raises the colour to the power 2.2, an approximate sRGB to linear step, so 0.5 becomes about
// 0.218. Negative channels are cut to 0 first because pow is undefined for them, and alpha is
// dropped.
glm::vec3 Linear(const glm::vec4& c) {
    return glm::pow(glm::max(glm::vec3(c), glm::vec3(0.0f)), glm::vec3(2.2f));
}

struct ShadowInstance {
    glm::vec4 centerRadius;
    float opacity;
};
// Read straight from the buffer by attributes 1 to 3 of particleVao. posSize.w is half the world
// size, because the shared quad's corners run from -1 to 1.
struct ParticleInstance {
    glm::vec4 posSize;
    glm::vec4 color;
    glm::vec3 rotSoftAdd;  // rotation, softness, 1 for additive
};
// Vertex shared by trails and text, which use the same buffer, VAO and vertex shader; the fragment
// shader and the meaning of uv and aux differ.
struct ColorVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    glm::vec4 color;
    float aux = 0;  // text: which atlas of the draw; trail: 1 for additive
};
constexpr int kTextAtlases = 8;  // texture units the text program samples

// Sends to the bound array buffer only what differs from what it holds (`held`
// mirrors it): runs of changed elements, close runs merged. Returns how many
// elements were sent.
template <class T>
size_t UploadChanged(const std::vector<T>& now, std::vector<T>& held, size_t& capacity) {
    const size_t n = now.size();
    if (n == 0) return 0;
    // Growing makes new storage, which drops the old contents, so everything is sent again. Half
    // as much spare room keeps slow growth from reallocating each time: 100 elements reserve 150.
    if (n > capacity) {
        capacity = n + n / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(T)), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(T)), now.data());
        held = now;
        return n;
    }
    constexpr size_t kGap = 8;  // unchanged elements worth sending to save a call
    size_t sent = 0, i = 0;
    // Elements past the old count have nothing to compare with and count as changed. Since held
    // shrinks along with now, a list that goes from 10 to 6 and back to 10 sends elements 6 to 9
    // again.
    const size_t same = std::min(n, held.size());
    while (i < n) {
        if (i < same && std::memcmp(&now[i], &held[i], sizeof(T)) == 0) {
            ++i;
            continue;
        }
        // Extends the run past unchanged elements until kGap of them follow in a row; end stays
        // just behind the last changed one. With changes at 3 and 9, the five between are sent
        // too, as one call for 3 to 9. With changes at 3 and 12, eight lie between and two calls
        // go out.
        size_t begin = i, end = i + 1, quiet = 0;
        for (size_t j = end; j < n && quiet < kGap; ++j) {
            if (j < same && std::memcmp(&now[j], &held[j], sizeof(T)) == 0) {
                ++quiet;
            } else {
                quiet = 0;
                end = j + 1;
            }
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(begin * sizeof(T)),
                        static_cast<GLsizeiptr>((end - begin) * sizeof(T)), &now[begin]);
        sent += end - begin;
        i = end;
    }
    held.assign(now.begin(), now.end());
    return sent;
}

}  // namespace

struct GlRenderer::Impl {
    uint64_t generation = Graphics::ContextGeneration();
    Program mesh, sky, shadow, particle, text, trail;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    GLuint quadVbo = 0;  // a unit quad's corners, for shadows and particles
    GLuint shadowVao = 0, shadowVbo = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint colorVao = 0, colorVbo = 0;
    // Buffers for one mesh, kept in `meshes` under the mesh's id. version tells whether the
    // contents are out of date, lastFrame when they were last asked for, which EvictStale uses.
    struct MeshGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        unsigned version = 0;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<uint64_t, MeshGpu> meshes;
    uint64_t frame = 0;
    std::vector<InstanceData> heldInstances;  // what instanceVbo holds
    size_t instanceCapacity = 0;
    std::vector<ShadowInstance> shadows;
    std::vector<ParticleInstance> particles;
    std::vector<ColorVertex> colorVerts;
    bool failedOnce = false;

    Impl() {
        mesh = Link(GlShaders::kMeshVertex, GlShaders::kLitFragment, "mesh");
        sky = Link(GlShaders::kSkyVertex, GlShaders::kSkyFragment, "sky");
        shadow = Link(GlShaders::kShadowVertex, GlShaders::kShadowFragment, "shadow");
        particle = Link(GlShaders::kParticleVertex, GlShaders::kParticleFragment, "particle");
        text = Link(GlShaders::kColorVertex, GlShaders::kTextFragment, "text");
        trail = Link(GlShaders::kColorVertex, GlShaders::kTrailFragment, "trail");
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);

        const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

        glGenVertexArrays(1, &shadowVao);
        glGenBuffers(1, &shadowVbo);
        glBindVertexArray(shadowVao);
        // glVertexAttribPointer records the buffer bound at that moment in the VAO, so each buffer
        // must be bound before its own pointers: the quad for attribute 0, then the instances.
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance), nullptr);
        // A divisor of 1 moves the attribute on once per instance; without it each of the six
        // corners would read a different shadow.
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                              reinterpret_cast<void*>(offsetof(ShadowInstance, opacity)));
        glVertexAttribDivisor(2, 1);

        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glEnableVertexAttribArray(0);
        // Corners -1..1 scaled to a unit quad in the shader through size.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
        glVertexAttribDivisor(2, 1);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(offsetof(ParticleInstance, rotSoftAdd)));
        glVertexAttribDivisor(3, 1);

        glGenVertexArrays(1, &colorVao);
        glGenBuffers(1, &colorVbo);
        glBindVertexArray(colorVao);
        glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                              reinterpret_cast<void*>(offsetof(ColorVertex, aux)));
        glBindVertexArray(0);
    }

    ~Impl() {
        // Names from a context that is gone must not be deleted in another one.
        if (!Graphics::Available() || generation != Graphics::ContextGeneration()) return;
        for (auto& [id, m] : meshes) FreeMesh(m);
        for (Program* p : {&mesh, &sky, &shadow, &particle, &text, &trail})
            if (p->id) glDeleteProgram(p->id);
        GLuint vaos[] = {emptyVao, shadowVao, particleVao, colorVao};
        glDeleteVertexArrays(4, vaos);
        GLuint bufs[] = {instanceVbo, quadVbo, shadowVbo, particleVbo, colorVbo};
        glDeleteBuffers(5, bufs);
    }

    // Leaves the names in m as they were, so the caller has to drop the entry: EvictStale erases
    // it, and the destructor is about to destroy the map.
    static void FreeMesh(MeshGpu& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }

    // Returns the GPU copy of the mesh, filling it only when it is new or its version differs from
    // the one sent last. The early return binds nothing, so the caller has to bind the VAO itself.
    // The reference stays valid while other meshes are added, as unordered_map does not move its
    // elements.
    MeshGpu& Upload(const Mesh& mesh) {
        MeshGpu& g = meshes[mesh.id()];
        // Marked even when nothing is uploaded, or EvictStale would free a mesh that is drawn
        // every frame but never changes.
        g.lastFrame = frame;
        if (g.vao && g.version == mesh.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        // The element buffer binding is stored in the bound VAO, so later draws need only the VAO.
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
        // Attributes 3 to 11 are per instance. Only their enable flag and divisor are set here;
        // the pointers come from PointInstances, which must run before the mesh is drawn.
        for (GLuint a = 3; a <= 11; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        g.version = mesh.version();
        return g;
    }

    // Points the instance attributes of the bound VAO at one batch's slice of the instance buffer.
    void PointInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t stride = sizeof(InstanceData);
        // The draw call used has no first-instance argument, so the start is put into the
        // pointers: a batch with first 10 begins 10 * stride bytes in.
        size_t base = first * stride;
        // A mat4 attribute takes four consecutive locations, one per column, hence 3 to 6.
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

    // Makes p current before setting uniforms, because glUniform writes to the current program;
    // callers can go on with their own uniforms afterwards. Fog packs start, end and an on/off
    // flag into one vector.
    void SetCommon(const Program& p, const glm::vec3& camPos, const RenderSettings& s) {
        glUseProgram(p.id);
        glUniform3fv(p.Loc("uCameraPos"), 1, &camPos.x);
        glUniform4fv(p.Loc("uFogColor"), 1, &s.fogColor.x);
        glUniform3f(p.Loc("uFog"), s.fogStartDistance, s.fogEndDistance, s.fog ? 1.0f : 0.0f);
    }

    // Looks at the cache on every 120th frame and frees entries not asked for in more than 240
    // frames. A mesh last drawn in frame 100 is kept at 240 (140 frames) and freed at 360 (260
    // frames). One that returns later is uploaded again, since its entry is gone.
    void EvictStale() {
        // A mesh unused for a few seconds is most likely gone: free its buffers.
        if (frame % 120 != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastFrame > 240) {
                FreeMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::Render(const FrameInput& in, RenderStats& stats) {
    if (!Graphics::Available() || impl_->generation != Graphics::ContextGeneration()) return;
    Impl& g = *impl_;
    ++g.frame;
    RenderSystem& rs = in.system;
    const RenderSettings& s = rs.settings();
    const int w = in.drawableSize.x, h = in.drawableSize.y;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box and the colour and depth masks, so settings left by an overlay
    // pass or the last frame could keep part of the old picture standing.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(s.fogColor.r, s.fogColor.g, s.fogColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera* cam = in.camera;
    // With no camera the frame is the fog colour with the interface on top.
    if (cam) {
        glm::mat4 viewProj = cam->ViewProjectionMatrix();
        glm::vec3 camPos = cam->transform().position();

        // Sky.
        if (g.sky.id) {
            // With the depth test off GL writes no depth either, so the sky leaves the cleared
            // depth untouched and cannot hide what is drawn later.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glUseProgram(g.sky.id);
            glm::mat4 inv = glm::inverse(viewProj);
            glUniformMatrix4fv(g.sky.Loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
            glUniform3fv(g.sky.Loc("uEye"), 1, &camPos.x);
            glm::vec4 top = s.SkyTop(), hor = s.SkyHorizon(), bot = s.SkyBottom();
            glUniform4fv(g.sky.Loc("uTop"), 1, &top.x);
            glUniform4fv(g.sky.Loc("uHorizon"), 1, &hor.x);
            glUniform4fv(g.sky.Loc("uBottom"), 1, &bot.x);
            glBindVertexArray(g.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats.drawCalls;
            stats.triangles += 1;
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view is mirrored (left-handed scene): outward faces arrive clockwise.
        glFrontFace(GL_CW);

        // Meshes: the instance buffer stays on the GPU; only instances that changed are sent. One draw per batch.
        const auto& batches = rs.batchBuilder().batches();
        const auto& instances = rs.batchBuilder().instances();
        if (!instances.empty() && g.mesh.id) {
            // Sent once, before the loop, as every batch draws from this buffer. It has to be
            // bound here because UploadChanged writes to whatever is bound.
            glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
            stats.uploadedInstances = static_cast<int>(UploadChanged(instances, g.heldInstances, g.instanceCapacity));
            g.SetCommon(g.mesh, camPos, s);
            glUniformMatrix4fv(g.mesh.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            // Points from the surface to the light, so the light's direction is negated. A zero
            // direction cannot be normalised and counts as straight down, giving (0, 1, 0).
            glm::vec3 toLight =
                -glm::normalize(glm::length(s.lightDirection) > 0 ? s.lightDirection : glm::vec3(0, -1, 0));
            // Intensity multiplies the linear colour; applied before Linear it would be raised to
            // 2.2 as well, and 2 would act like about 4.6.
            glm::vec3 light = Linear(s.lightColor) * s.lightIntensity;
            glm::vec3 ambSky = Linear(s.ambientSkyColor), ambGround = Linear(s.ambientGroundColor);
            glUniform3fv(g.mesh.Loc("uLightDir"), 1, &toLight.x);
            glUniform3fv(g.mesh.Loc("uLightColor"), 1, &light.x);
            glUniform3fv(g.mesh.Loc("uAmbientSky"), 1, &ambSky.x);
            glUniform3fv(g.mesh.Loc("uAmbientGround"), 1, &ambGround.x);
            glUniform1f(g.mesh.Loc("uRim"), s.rimStrength);
            GLint locLit = g.mesh.Loc("uLit"), locBounds = g.mesh.Loc("uBoundsY");
            bool blendedStarted = false;
            for (size_t i = 0; i < batches.size(); ++i) {
                const Batch& b = *batches[i];
                if (b.shader != ShaderKind::Lit && b.shader != ShaderKind::Unlit) continue;
                // Relies on opaque batches coming first: the first blended one stops depth writes
                // and starts blending for the rest of the loop, so surfaces behind it still show
                // through.
                if (b.blend != BlendMode::Opaque && !blendedStarted) {
                    blendedStarted = true;
                    glDepthMask(GL_FALSE);
                    glEnable(GL_BLEND);
                }
                if (b.blend == BlendMode::Opaque) {
                    glDisable(GL_BLEND);
                } else if (b.blend == BlendMode::Additive) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                } else {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
                // The order counts: Upload may fill the buffers, the bind covers its early return,
                // and PointInstances writes its pointers into the VAO bound here.
                Impl::MeshGpu& mg = g.Upload(*b.mesh);
                glBindVertexArray(mg.vao);
                g.PointInstances(b.first);
                glUniform1i(locLit, b.shader == ShaderKind::Lit ? 1 : 0);
                const Bounds& mb = b.mesh->bounds();
                glUniform2f(locBounds, mb.min().y, mb.max().y);
                // An index past the end falls back to the last submesh: index 3 of a mesh with two
                // draws number 1. The mesh needs at least one submesh for this.
                const Mesh::SubMesh& sm =
                    b.mesh->subMeshes()[std::min<size_t>(b.subMesh, b.mesh->subMeshes().size() - 1)];
                // The offset into the index buffer is in bytes, so an indexStart of 36 becomes
                // 144. The instance count goes with b.first: together they must name a contiguous
                // run of instances().
                glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                        reinterpret_cast<void*>(static_cast<size_t>(sm.indexStart) * sizeof(uint32_t)),
                                        static_cast<GLsizei>(b.instances.size()));
                ++stats.drawCalls;
                stats.triangles += static_cast<size_t>(sm.indexCount / 3) * b.instances.size();
            }
        }

        // From here on the blended passes test depth but do not write it: solid meshes hide them,
        // but they do not hide each other. Set again because the batch loop may have been skipped
        // or have ended in another blend mode. Culling goes off so that quads and ribbons show
        // whichever way they face.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        // Blob shadows, slightly pulled towards the camera so they never fight the surface below.
        g.shadows.clear();
        for (BlobShadow* b : rs.blobShadows()) {
            float a = b->ShadowOpacity();
            if (a <= 0.001f) continue;
            glm::vec3 c = b->ShadowCenter();
            g.shadows.push_back({glm::vec4(c, b->ShadowRadius()), a});
        }
        if (!g.shadows.empty() && g.shadow.id) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-2.0f, -2.0f);
            g.SetCommon(g.shadow, camPos, s);
            glUniformMatrix4fv(g.shadow.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            glBindBuffer(GL_ARRAY_BUFFER, g.shadowVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.shadows.size() * sizeof(ShadowInstance)),
                         g.shadows.data(), GL_STREAM_DRAW);
            glBindVertexArray(g.shadowVao);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.shadows.size()));
            // Turned off again, or particles, trails and text would be pulled forward too.
            glDisable(GL_POLYGON_OFFSET_FILL);
            ++stats.drawCalls;
            stats.triangles += 2 * g.shadows.size();
        }

        glm::vec3 camRight = cam->transform().right(), camUp = cam->transform().up();
        glm::vec3 camFwd = cam->transform().forward();

        // Particles of every system in one draw (premultiplied, so additive and alpha ones mix): far
        // systems first, and within an alpha-blended system far particles first.
        std::vector<std::pair<float, ParticleSystem*>> systems;
        // Depth is the distance along the view direction, not the straight line to the camera, and
        // is negative behind it.
        for (ParticleSystem* p : rs.particleSystems())
            if (p->particleCount() > 0) systems.emplace_back(glm::dot(p->transform().position() - camPos, camFwd), p);
        std::stable_sort(systems.begin(), systems.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        g.particles.clear();
        for (auto& [depth, p] : systems) {
            const size_t from = g.particles.size();
            // Particles are square: the larger of the x and y scale applies, and at least 1e-4. A
            // size of 2 with scale 3 gives a half size of 3, so the quad is 6 wide.
            float scale = std::max({p->transform().lossyScale().x, p->transform().lossyScale().y, 1e-4f});
            float soft = std::clamp(p->softness, 0.0f, 1.0f);
            bool additive = p->blend == BlendMode::Additive;
            for (const auto& q : p->particles())
                g.particles.push_back({glm::vec4(p->WorldPosition(q), q.size * 0.5f * scale), q.color,
                                       glm::vec3(q.rotation, soft, additive ? 1.0f : 0.0f)});
            // Adding gives the same sum in any order, so only alpha-blended particles need
            // sorting. Just this system's part is sorted; two systems that overlap are still
            // ordered as wholes.
            if (!additive)
                std::sort(g.particles.begin() + static_cast<std::ptrdiff_t>(from), g.particles.end(),
                          [&](const auto& a, const auto& b) {
                              return glm::dot(glm::vec3(a.posSize) - camPos, camFwd) >
                                     glm::dot(glm::vec3(b.posSize) - camPos, camFwd);
                          });
        }
        if (!g.particles.empty() && g.particle.id) {
            g.SetCommon(g.particle, camPos, s);
            glUniformMatrix4fv(g.particle.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            glUniform3fv(g.particle.Loc("uRight"), 1, &camRight.x);
            glUniform3fv(g.particle.Loc("uUp"), 1, &camUp.x);
            // The source is added as it is and the background scaled by 1 - alpha. An output alpha
            // of 0 therefore adds light and one of 1 covers, which lets both kinds share a draw.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(g.particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.particles.size() * sizeof(ParticleInstance)),
                         g.particles.data(), GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.particles.size()));
            ++stats.drawCalls;
            stats.triangles += 2 * g.particles.size();
        }

        // Trails: camera-facing ribbons, all in one draw (premultiplied like the particles).
        g.colorVerts.clear();
        for (TrailRenderer* t : rs.trails()) {
            // A copy, so that the live head can be added without touching the trail's own points.
            // The head has age 0 and joins the ribbon to the object's present position.
            std::vector<TrailRenderer::Point> pts = t->points();
            if (t->emitting) pts.push_back({t->transform().position(), 0.0f});
            if (pts.size() < 2) continue;
            const float additive = t->blend == BlendMode::Additive ? 1.0f : 0.0f;
            float life = std::max(t->time, 1e-3f);
            auto edge = [&](size_t i, float& width, glm::vec3& side, glm::vec4& color) {
                // Neighbours on both sides give the direction, and an end point stands in for its
                // missing neighbour. Both segments that meet at a point thus compute the same
                // edge, so the ribbon has no cracks.
                glm::vec3 prev = pts[i > 0 ? i - 1 : i].position, next = pts[i + 1 < pts.size() ? i + 1 : i].position;
                glm::vec3 tangent = next - prev;
                glm::vec3 toCam = camPos - pts[i].position;
                side = glm::cross(tangent, toCam);
                float len = glm::length(side);
                // The cross product vanishes when the neighbours coincide or the trail runs
                // straight at the camera; the camera's right then gives a usable side.
                side = len > 1e-6f ? side / len : camRight;
                float age = std::clamp(pts[i].age / life, 0.0f, 1.0f);
                width = t->WidthAt(age);
                color = t->ColorAt(age);
            };
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                float w0, w1;
                glm::vec3 s0, s1;
                glm::vec4 c0, c1;
                edge(i, w0, s0, c0);
                edge(i + 1, w1, s1, c1);
                glm::vec3 a0 = pts[i].position + s0 * w0 * 0.5f, b0 = pts[i].position - s0 * w0 * 0.5f;
                glm::vec3 a1 = pts[i + 1].position + s1 * w1 * 0.5f, b1 = pts[i + 1].position - s1 * w1 * 0.5f;
                // Two triangles per segment, a0 b0 b1 and a0 b1 a1, so five points give 24
                // vertices. uv.x runs from 0 to 1 along each segment and uv.y from 1 to -1 across
                // it.
                g.colorVerts.insert(g.colorVerts.end(), {{a0, {0, 1}, c0, additive},
                                                         {b0, {0, -1}, c0, additive},
                                                         {b1, {1, -1}, c1, additive},
                                                         {a0, {0, 1}, c0, additive},
                                                         {b1, {1, -1}, c1, additive},
                                                         {a1, {1, 1}, c1, additive}});
            }
        }
        if (!g.colorVerts.empty() && g.trail.id) {
            g.SetCommon(g.trail, camPos, s);
            glUniformMatrix4fv(g.trail.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(g.colorVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.colorVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.colorVerts.size() * sizeof(ColorVertex)),
                         g.colorVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.colorVerts.size()));
            ++stats.drawCalls;
            stats.triangles += g.colorVerts.size() / 3;
        }

        // Text meshes, far to near, in one draw for up to eight glyph atlases (one per font size).
        std::vector<std::pair<float, TextMesh*>> texts;
        for (TextMesh* t : rs.textMeshes())
            if (!t->text.empty()) texts.emplace_back(glm::dot(t->transform().position() - camPos, camFwd), t);
        std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (!texts.empty() && g.text.id) {
            g.SetCommon(g.text, camPos, s);
            glUniformMatrix4fv(g.text.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            // Sampler k reads texture unit k, the same numbering flush binds by and aux carries.
            const GLint units[kTextAtlases] = {0, 1, 2, 3, 4, 5, 6, 7};
            glUniform1iv(g.text.Loc("uAtlas"), kTextAtlases, units);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(g.colorVao);
            std::vector<Font*> atlases;
            // The trails used this vector too, and their vertices remain in it even after drawing.
            g.colorVerts.clear();
            // Draws the texts gathered so far and empties both lists, so atlas numbers start at 0
            // again. It runs when a ninth atlas is needed and once at the end; drawing in list
            // order keeps the far-to-near sorting.
            auto flush = [&] {
                if (g.colorVerts.empty()) return;
                // Upload first: a texture's upload binds it on whatever unit is active.
                GLuint handles[kTextAtlases] = {};
                for (size_t k = 0; k < atlases.size(); ++k) handles[k] = atlases[k]->atlas().GlHandle();
                for (size_t k = 0; k < atlases.size(); ++k) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(k));
                    glBindTexture(GL_TEXTURE_2D, handles[k]);
                }
                // Leaves unit 0 active for later code that binds a texture without choosing a
                // unit.
                glActiveTexture(GL_TEXTURE0);
                glBindBuffer(GL_ARRAY_BUFFER, g.colorVbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.colorVerts.size() * sizeof(ColorVertex)),
                             g.colorVerts.data(), GL_STREAM_DRAW);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.colorVerts.size()));
                ++stats.drawCalls;
                stats.triangles += g.colorVerts.size() / 3;
                g.colorVerts.clear();
                atlases.clear();
            };
            for (auto& [depth, t] : texts) {
                const Font::Layout* layout = t->GetLayout();
                Font* font = t->ResolveFont();
                // Texts with no glyphs must leave before their atlas is listed: flush returns
                // early when there are no vertices and would then keep a full atlas list.
                if (!layout || !font || layout->glyphs.empty()) continue;
                auto known = std::find(atlases.begin(), atlases.end(), font);
                if (known == atlases.end()) {
                    // With eight atlases in use, a ninth font draws the first batch and becomes
                    // atlas 0 of the next one.
                    if (atlases.size() == kTextAtlases) flush();
                    atlases.push_back(font);
                    // push_back may move the storage, and flush empties the list, so the old
                    // iterator is no longer usable.
                    known = atlases.end() - 1;
                }
                const float atlas = static_cast<float>(known - atlases.begin());
                const Transform& tr = t->transform();
                glm::vec3 scale = tr.lossyScale();
                glm::vec3 right = (t->billboard ? camRight : tr.right()) * scale.x;
                glm::vec3 up = (t->billboard ? camUp : tr.up()) * scale.y;
                glm::vec3 origin = tr.position();
                glm::vec2 anchor = t->AnchorOffset();
                float cs = t->characterSize;
                auto addCopy = [&](glm::vec2 pixelOffset, const glm::vec4& color) {
                    for (const auto& q : layout->glyphs) {
                        glm::vec2 p0 = q.position + pixelOffset, p1 = p0 + q.size;
                        auto at = [&](float px, float py) {
                            // Layout pixels run down while the up axis runs up, hence the minus.
                            // With characterSize 0.1, anchor 0 and scale 1, pixel (20, 10) lands 2
                            // right of and 1 below the origin. The anchor is not multiplied by cs,
                            // so it must already be in scaled units.
                            return origin + right * (anchor.x + px * cs) + up * (anchor.y - py * cs);
                        };
                        glm::vec3 tl = at(p0.x, p0.y), tr2 = at(p1.x, p0.y), bl = at(p0.x, p1.y), br = at(p1.x, p1.y);
                        g.colorVerts.insert(g.colorVerts.end(), {{tl, q.uvMin, color, atlas},
                                                                 {bl, {q.uvMin.x, q.uvMax.y}, color, atlas},
                                                                 {br, q.uvMax, color, atlas},
                                                                 {tl, q.uvMin, color, atlas},
                                                                 {br, q.uvMax, color, atlas},
                                                                 {tr2, {q.uvMax.x, q.uvMin.y}, color, atlas}});
                    }
                };
                // The shadow's quads come first in the buffer, and triangles blend in the order
                // given, so the text lies over it. Fading the text fades its shadow: shadow alpha
                // 0.5 at text alpha 0.5 gives 0.25.
                if (t->shadow) {
                    glm::vec4 sc = t->shadowColor;
                    sc.a *= t->color.a;
                    addCopy(t->shadowOffset, sc);
                }
                addCopy(glm::vec2(0.0f), t->color);
            }
            flush();
        }
    }

    // The interface on top, in drawable pixels.
    glFrontFace(GL_CCW);
    // Set with or without a camera, so the first pass starts from the same state in both cases.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    glUseProgram(0);
    // A pass may add or remove passes: run the list as it was.
    auto passes = in.overlays;
    for (const auto& [id, pass] : passes) {
        // A pass may have changed the viewport, so each one gets the full size again.
        glViewport(0, 0, w, h);
        pass(w, h);
    }
    glBindVertexArray(0);
    g.EvictStale();
    Graphics::NoteFrameDrawn();

    GLenum err = glGetError();
    // Logged once per renderer so a lasting error does not fill the log. glGetError reports errors
    // raised since it was last read, so the cause may also lie in an overlay pass or outside
    // Render.
    if (err != GL_NO_ERROR && !g.failedOnce) {
        g.failedOnce = true;
        Log::Error("Renderer: GL error " + std::to_string(err) + " during the frame");
    }
}

}  // namespace Engine
