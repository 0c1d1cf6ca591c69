/*
 * Builds triangle meshes for basic shapes and keeps their geometry consistent. Each shape fills a
 * Builder with vertices and indices, and Finish passes them to SetGeometry, which drops bad
 * triangles, resets the sub-meshes, recomputes the bounds and raises the version. Front faces wind
 * counter-clockwise. Vertices are repeated wherever a position needs a second normal or texture
 * coordinate, as at sharp edges and at the seam where a ring closes.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"

namespace Engine {

namespace {
// Atomic, so meshes made on different threads still get distinct ids. Counting starts at 1.
std::atomic<uint64_t> gNextMeshId{1};
constexpr float kPi = glm::pi<float>();

struct Builder {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;

    uint32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        v.push_back({p, n, uv});
        return static_cast<uint32_t>(v.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }
    // a, b, c, d counter-clockwise seen from the front.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Moves the arrays out, so a Builder serves for one mesh only.
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto m = std::make_shared<Mesh>(std::move(name));
        m->SetGeometry(std::move(v), std::move(i));
        return m;
    }
};

// One face of a box: normal n, in-plane axes a and b with a x b = n.
struct BoxFace {
    glm::vec3 n, a, b;
};
// Because a x b = n, stepping along a and then b runs counter-clockwise seen from outside, and one
// index pattern fits all six faces.
constexpr BoxFace kBoxFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// The absolute value is needed because some face axes point in a negative direction while half
// sizes are positive.
float Along(const glm::vec3& axis, const glm::vec3& h) {
    return std::abs(glm::dot(axis, h));
}

// Sample positions across one axis of a face, from -h to h. With a bevel the
// rounded strips get `segments` steps of even angle and the flat middle one span.
std::vector<float> AxisSamples(float h, float r, int segments) {
    if (r <= 0 || segments <= 0) return {-h, h};
    std::vector<float> out;
    // For h = 1, r = 0.25 and two segments, inner is 0.75 and the positive samples are 0.75, about
    // 0.854 and 1. The tangent spaces them so that they land at 0, 22.5 and 45 degrees once
    // BuildBox rounds them.
    float inner = h - r;
    // Projection of the face point onto the rounded edge covers 0..45 degrees per face.
    for (int k = segments; k >= 0; --k) out.push_back(-(inner + r * std::tan(kPi * 0.25f * k / segments)));
    for (int k = 0; k <= segments; ++k) out.push_back(inner + r * std::tan(kPi * 0.25f * k / segments));
    if (inner <= 1e-6f) {
        // Fully rounded side: the two middle samples coincide; drop one.
        out.erase(out.begin() + segments + 1);
    }
    return out;
}

// Lays a grid of samples on each face of a sharp box and then pulls the points onto the rounded
// surface. No component of size may be zero, since the texture coordinates divide by the face
// extents.
std::shared_ptr<Mesh> BuildBox(const glm::vec3& size, float r, int segments, std::string name) {
    glm::vec3 h = glm::abs(size) * 0.5f;
    float maxR = std::min({h.x, h.y, h.z});
    // A radius beyond half the shortest side would turn the inner box inside out.
    r = std::clamp(r, 0.0f, maxR);
    if (r <= 1e-5f) segments = 0;
    glm::vec3 inner = h - glm::vec3(r);
    Builder b;
    for (const BoxFace& f : kBoxFaces) {
        float ha = Along(f.a, h), hb = Along(f.b, h), hn = Along(f.n, h);
        std::vector<float> us = AxisSamples(ha, segments ? r : 0.0f, segments);
        std::vector<float> vs = AxisSamples(hb, segments ? r : 0.0f, segments);
        uint32_t base = static_cast<uint32_t>(b.v.size());
        for (float v : vs)
            for (float u : us) {
                glm::vec3 p = f.n * hn + f.a * u + f.b * v;
                glm::vec3 n = f.n;
                if (segments) {
                    // The nearest point of the inner box is the centre of rounding, and the vertex
                    // goes r away from it. With h = 1 and r = 0.25, the face point (1, 0.854, 0)
                    // has the centre (0.75, 0.75, 0) and so a normal tilted by 22.5 degrees.
                    // Neighbouring faces meet at 45 degrees with equal positions and normals, so
                    // the edge shades smoothly although they share no vertices.
                    glm::vec3 in = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - in;
                    float len = glm::length(d);
                    n = len > 1e-7f ? d / len : f.n;
                    p = in + n * r;
                }
                // Taken from the flat sample position, so each face spans 0 to 1 with its bevel
                // included.
                glm::vec2 uv((u + ha) / (2 * ha), (v + hb) / (2 * hb));
                b.Add(p, n, uv);
            }
        uint32_t nu = static_cast<uint32_t>(us.size());
        for (uint32_t y = 0; y + 1 < vs.size(); ++y)
            for (uint32_t x = 0; x + 1 < nu; ++x) {
                // Rows hold nu vertices, so i0 + nu is the neighbour one step along b. base skips
                // the vertices of earlier faces.
                uint32_t i0 = base + y * nu + x;
                b.Quad(i0, i0 + 1, i0 + nu + 1, i0 + nu);
            }
    }
    return b.Finish(std::move(name));
}

// Rings of a lat-long surface, top to bottom; each ring has segments + 1
// vertices (seam duplicated). Faces between consecutive rings.
void StitchRings(Builder& b, uint32_t first, int rings, int segments) {
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With four segments the stride is 5, so ring 1, segment 2 starts at index 7 and the
            // vertex below it is 12.
            uint32_t a = first + r * stride + s;
            uint32_t c = a + stride;
            // Seen from outside with the ring running towards +phi: a, a+1 above; c, c+1 below.
            const Vertex& va = b.v[a];
            const Vertex& va1 = b.v[a + 1];
            const Vertex& vc = b.v[c];
            const Vertex& vc1 = b.v[c + 1];
            // At a pole the whole ring shrinks to one point, so the triangle that uses two of its
            // vertices would have no area and is left out. The other triangle of the cell still
            // closes the surface.
            bool topPole = glm::distance(va.position, va1.position) < 1e-7f;
            bool bottomPole = glm::distance(vc.position, vc1.position) < 1e-7f;
            if (!topPole) b.Tri(a, c + 1, a + 1);
            if (!bottomPole) b.Tri(a, c, c + 1);
            (void)vc;
        }
}
}  // namespace

Mesh::Mesh() : Mesh("Mesh") {}

Mesh::Mesh(std::string name) : name_(std::move(name)), id_(gNextMeshId++) {}

// Replaces everything, including sub-meshes set earlier, so SetSubMeshes has to come after this
// call.
void Mesh::SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
    size_t dropped = 0;
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    // Takes complete triples only; one or two indices left over at the end count below as one
    // dropped triangle.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    if (indices.size() % 3) ++dropped;
    if (dropped)
        Log::Warning("Mesh \"" + name_ + "\": dropped " + std::to_string(dropped) +
                     " triangle(s) with indices past its vertices");
    // The index checks above read the size of vertices, so the move has to wait until they are
    // done.
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    subMeshes_ = {SubMesh{0, static_cast<uint32_t>(indices_.size())}};
    RecomputeBounds();
    ++version_;
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
    std::vector<SubMesh> ok;
    for (const SubMesh& s : subMeshes) {
        // Adding in 64 bits keeps a huge start from wrapping round to a small sum that would pass
        // the test. A count that is not a multiple of 3 would cut a triangle.
        if (s.indexStart + static_cast<uint64_t>(s.indexCount) > indices_.size() || s.indexCount % 3) {
            Log::Warning("Mesh \"" + name_ + "\": ignored a sub-mesh outside its indices");
            continue;
        }
        ok.push_back(s);
    }
    // With no usable entry the mesh falls back to one sub-mesh over all its indices, so the list
    // is not left empty.
    if (ok.empty()) ok.push_back(SubMesh{0, static_cast<uint32_t>(indices_.size())});
    subMeshes_ = std::move(ok);
    ++version_;
}

void Mesh::RecomputeBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from the first vertex, not from zero, keeps the origin out of the bounds of a mesh
    // that lies away from it.
    glm::vec3 mn = vertices_[0].position, mx = mn;
    for (const Vertex& v : vertices_) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
    bounds_.SetMinMax(mn, mx);
}

std::shared_ptr<Mesh> Mesh::BevelledBox(const glm::vec3& size, float bevelRadius, int segments) {
    // At 16 segments a face has at most 34 x 34 = 1156 vertices, or 6936 for the box, which the
    // upper limit makes the ceiling.
    return BuildBox(size, bevelRadius, std::clamp(segments, 1, 16), "BevelledBox");
}

std::shared_ptr<Mesh> Mesh::Cube(const glm::vec3& size) {
    return BuildBox(size, 0.0f, 0, "Cube");
}

std::shared_ptr<Mesh> Mesh::UvSphere(float radius, int lon, int lat) {
    // Fewer than three columns or two bands would enclose no volume.
    lon = std::max(lon, 3);
    lat = std::max(lat, 2);
    Builder b;
    for (int r = 0; r <= lat; ++r) {
        float theta = kPi * r / lat;
        for (int s = 0; s <= lon; ++s) {
            float phi = 2 * kPi * s / lon;
            // phi runs clockwise seen from above so rings wind counter-clockwise from outside.
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
            // On a sphere round the origin the normal is also the unit position. The column at s =
            // lon repeats the place of column 0 with u = 1, so the texture does not run backwards
            // across the last cell.
            b.Add(n * radius, n, glm::vec2(static_cast<float>(s) / lon, 1.0f - static_cast<float>(r) / lat));
        }
    }
    StitchRings(b, 0, lat + 1, lon);
    return b.Finish("UvSphere");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    segments = std::max(segments, 4);
    radius = std::max(radius, 1e-4f);
    // height includes both caps. When it is no more than twice the radius, the straight part
    // shrinks to zero and the shape is a sphere of the given radius, taller than asked.
    float half = std::max(height * 0.5f - radius, 0.0f);  // half length of the straight part
    int capRings = std::max(segments / 4, 2);
    Builder b;
    int rings = 0;
    float total = 2 * (half + radius);
    // Each cap writes its own equator ring, one at +half and one at -half, and the band stitched
    // between them is the straight wall. Twelve segments give three bands per cap and eight rings
    // in all, running from top to bottom as StitchRings expects.
    for (int cap = 0; cap < 2; ++cap) {
        for (int r = 0; r <= capRings; ++r) {
            // Top cap from the pole to the equator, then the bottom cap from its equator to its pole.
            float theta = (cap == 0 ? 0.0f : kPi * 0.5f) + kPi * 0.5f * r / capRings;
            float yOff = cap == 0 ? half : -half;
            for (int s = 0; s <= segments; ++s) {
                float phi = 2 * kPi * s / segments;
                glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
                glm::vec3 p = n * radius + glm::vec3(0, yOff, 0);
                // v follows the height: with radius 0.5 and height 2, a point at y = 0.5 gets (0.5
                // + 1) / 2 = 0.75.
                b.Add(p, n, glm::vec2(static_cast<float>(s) / segments, (p.y + total * 0.5f) / total));
            }
            ++rings;
        }
    }
    StitchRings(b, 0, rings, segments);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments, float rimWidth, float rimDepth) {
    segments = std::max(segments, 3);
    radius = std::max(radius, 1e-4f);
    float hh = height * 0.5f;
    rimWidth = std::clamp(rimWidth, 0.0f, radius * 0.9f);
    // The recesses on the two faces can never meet: at height 0.2 each is at most 0.09 deep, which
    // leaves 0.02 between the floors. height must not be negative, or the upper limit would fall
    // below the lower one.
    rimDepth = std::clamp(rimDepth, 0.0f, hh * 0.9f);
    // A rim needs both a width and a depth; with either at zero the caps are plain discs.
    bool rim = rimWidth > 0 && rimDepth > 0;
    Builder b;
    auto dir = [&](int s) {
        float phi = 2 * kPi * s / segments;
        return glm::vec3(std::cos(phi), 0.0f, -std::sin(phi));
    };
    // Side wall.
    uint32_t side = static_cast<uint32_t>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        glm::vec3 d = dir(s);
        float u = static_cast<float>(s) / segments;
        b.Add(d * radius + glm::vec3(0, hh, 0), d, {u, 1});
        b.Add(d * radius - glm::vec3(0, hh, 0), d, {u, 0});
    }
    for (int s = 0; s < segments; ++s) {
        // Top and bottom vertices alternate, so each step round the wall moves on by two indices.
        uint32_t t0 = side + 2 * s, b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
        b.Quad(b0, b1, t1, t0);
    }
    // Caps: an annulus ring (outer r0 to inner r1) or a disc, facing up (sign 1) or down (-1).
    auto ring = [&](float y, float r0, float r1, float sign) {
        glm::vec3 n(0, sign, 0);
        uint32_t base = static_cast<uint32_t>(b.v.size());
        for (int s = 0; s <= segments; ++s) {
            glm::vec3 d = dir(s);
            // The cap is mapped flat, with the outer edge on a circle of radius 0.5 round (0.5,
            // 0.5). Scaling by r0 / radius makes ring and disc agree where they meet: at 0.8 of
            // the radius both give 0.4.
            b.Add(d * r0 + glm::vec3(0, y, 0), n, glm::vec2(0.5f) + glm::vec2(d.x, d.z) * 0.5f * (r0 / radius));
            b.Add(d * r1 + glm::vec3(0, y, 0), n, glm::vec2(0.5f) + glm::vec2(d.x, d.z) * 0.5f * (r1 / radius));
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t o0 = base + 2 * s, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
            // The downward cap is seen from below, which mirrors the order of the vertices, so the
            // winding is reversed.
            if (sign > 0)
                b.Quad(o0, o1, i1, i0);
            else
                b.Quad(o0, i0, i1, o1);
        }
    };
    auto disc = [&](float y, float r, float sign) {
        glm::vec3 n(0, sign, 0);
        uint32_t centre = b.Add(glm::vec3(0, y, 0), n, glm::vec2(0.5f));
        uint32_t base = static_cast<uint32_t>(b.v.size());
        for (int s = 0; s <= segments; ++s) {
            glm::vec3 d = dir(s);
            b.Add(d * r + glm::vec3(0, y, 0), n, glm::vec2(0.5f) + glm::vec2(d.x, d.z) * 0.5f * (r / radius));
        }
        for (int s = 0; s < segments; ++s) {
            if (sign > 0)
                b.Tri(centre, base + s, base + s + 1);
            else
                b.Tri(centre, base + s + 1, base + s);
        }
    };
    // Inner wall of a recess, facing the axis.
    auto wall = [&](float yTop, float yBottom, float r) {
        uint32_t base = static_cast<uint32_t>(b.v.size());
        for (int s = 0; s <= segments; ++s) {
            glm::vec3 d = dir(s);
            float u = static_cast<float>(s) / segments;
            b.Add(d * r + glm::vec3(0, yTop, 0), -d, {u, 1});
            b.Add(d * r + glm::vec3(0, yBottom, 0), -d, {u, 0});
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t t0 = base + 2 * s, b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
            // Opposite winding to the side wall, since this one is seen from the axis.
            b.Quad(b0, t0, t1, b1);
        }
    };
    if (rim) {
        float inner = radius - rimWidth;
        ring(hh, radius, inner, 1);
        wall(hh, hh - rimDepth, inner);
        disc(hh - rimDepth, inner, 1);
        // The lower recess mirrors the upper one: its floor lies above the rim, so the floor
        // height is passed to wall as yTop.
        ring(-hh, radius, inner, -1);
        wall(-hh + rimDepth, -hh, inner);
        disc(-hh + rimDepth, inner, -1);
    } else {
        disc(hh, radius, 1);
        disc(-hh, radius, -1);
    }
    return b.Finish(rim ? "Coin" : "Cylinder");
}

std::shared_ptr<Mesh> Mesh::Plane(const glm::vec2& size, int subdivisions) {
    // At the limit the grid has 257 x 257 = 66049 vertices, more than 16-bit indices can reach, so
    // the indices have to stay 32-bit.
    subdivisions = std::clamp(subdivisions, 1, 256);
    Builder b;
    glm::vec2 h = glm::abs(size) * 0.5f;
    uint32_t n = static_cast<uint32_t>(subdivisions + 1);
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            float u = static_cast<float>(x) / subdivisions, v = static_cast<float>(z) / subdivisions;
            // v grows towards -Z so (x, v) wind counter-clockwise seen from above.
            b.Add(glm::vec3(-h.x + 2 * h.x * u, 0, h.y - 2 * h.y * v), {0, 1, 0}, {u, v});
        }
    for (uint32_t z = 0; z + 1 < n; ++z)
        for (uint32_t x = 0; x + 1 < n; ++x) {
            uint32_t i0 = z * n + x;
            // The four corners run along +X and then towards -Z, so the face points up.
            b.Quad(i0, i0 + 1, i0 + n + 1, i0 + n);
        }
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(const glm::vec2& size) {
    Builder b;
    glm::vec2 h = glm::abs(size) * 0.5f;
    glm::vec3 n(0, 0, -1);
    // Seen from -Z, +X is to the left; u still runs left to right for the viewer.
    uint32_t a = b.Add({h.x, -h.y, 0}, n, {0, 0});
    uint32_t c = b.Add({-h.x, -h.y, 0}, n, {1, 0});
    uint32_t d = b.Add({-h.x, h.y, 0}, n, {1, 1});
    uint32_t e = b.Add({h.x, h.y, 0}, n, {0, 1});
    // For the viewer the corners run bottom left, bottom right, top right, top left.
    b.Quad(a, c, d, e);
    return b.Finish("Quad");
}

std::shared_ptr<Mesh> Mesh::Torus(float major, float minor, int majorSegments, int minorSegments) {
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    Builder b;
    for (int i = 0; i <= majorSegments; ++i) {
        float phi = 2 * kPi * i / majorSegments;
        // Points from the axis to the centre of the tube at this step.
        glm::vec3 d(std::cos(phi), 0, -std::sin(phi));
        for (int j = 0; j <= minorSegments; ++j) {
            float theta = 2 * kPi * j / minorSegments;
            // theta starts at the outer edge and rises over the top: with major 2 and minor 0.5,
            // theta 0 lies 2.5 from the axis and half a turn lies 1.5 from it. A minor radius
            // above the major one would make the tube cut through itself.
            glm::vec3 n = d * std::cos(theta) + glm::vec3(0, std::sin(theta), 0);
            b.Add(d * major + n * minor, n,
                  {static_cast<float>(i) / majorSegments, static_cast<float>(j) / minorSegments});
        }
    }
    uint32_t stride = static_cast<uint32_t>(minorSegments + 1);
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j) {
            // c is the same point of the tube one major step on. Both directions repeat their
            // first vertex at the end, so the indices need no wrapping back to zero.
            uint32_t a = i * stride + j, c = a + stride;
            b.Quad(a, c, c + 1, a + 1);
        }
    return b.Finish("Torus");
}

}  // namespace Engine
