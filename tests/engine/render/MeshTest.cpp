/*
 * Checks the mesh builders and the bookkeeping of Mesh itself. A single parameterised test runs
 * over a table of builders and asks the same of each: valid indices, unit normals, triangles
 * facing outwards and the expected bounds. The remaining tests cover the shape of a bevelled
 * corner, ids and versions, and what SetGeometry does with bad indices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace {

using Engine::Mesh;

// One row of the table below. The mesh is built through a function, so it is made inside the test
// and not while the tests are being registered.
struct BuilderCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> build;
    glm::vec3 size;  // expected extent of the bounds
};

class MeshBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

// Every builder: well-formed indices, unit normals, outward winding, bounds of the asked size.
TEST_P(MeshBuilderTest, GeometryIsWellFormed) {
    const BuilderCase& c = GetParam();
    auto mesh = c.build();
    ASSERT_GT(mesh->vertexCount(), 3u);
    ASSERT_GT(mesh->triangleCount(), 0u);
    ASSERT_EQ(mesh->indices().size() % 3, 0u);
    // These have to be ASSERTs and come first: the winding loop below reads three indices at a
    // time and looks up vertices with no range check of its own.
    for (uint32_t i : mesh->indices()) ASSERT_LT(i, mesh->vertexCount());
    for (const auto& v : mesh->vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << c.name;

    // Triangles wind counter-clockwise seen from outside: their face normal agrees
    // with the vertex normals (degenerate slivers carry no direction).
    const auto& vs = mesh->vertices();
    const auto& is = mesh->indices();
    int wrong = 0;
    for (size_t t = 0; t < is.size(); t += 3) {
        const auto &a = vs[is[t]], &b = vs[is[t + 1]], &d = vs[is[t + 2]];
        // The cross product of two edges points to the side from which the corners run
        // counter-clockwise. Swapping two corners would flip it.
        glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        // Rounded shapes can have triangles whose corners meet, as at a pole. Their cross product
        // is close to zero and its direction means nothing.
        if (glm::length(face) < 1e-9f) continue;
        if (glm::dot(face, a.normal + b.normal + d.normal) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.name << ": triangles facing inwards";

    glm::vec3 size = mesh->bounds().size();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-4f) << c.name << " axis " << k;
    EXPECT_NEAR(glm::length(mesh->bounds().center), 0.0f, 1e-4f) << c.name;
}

// The last member of each row is the full extent on each axis. For the torus, radius 0.5 plus tube
// 0.1 gives 1.2 across, and the tube alone gives 0.2 in height. The capsule's 2.0 includes its
// round ends. The row names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Builders, MeshBuilderTest,
    ::testing::Values(BuilderCase{"Cube",
                                  [] {
                                      return Mesh::Cube({2, 1, 3});
                                  },
                                  {2, 1, 3}},
                      BuilderCase{"BevelledBox",
                                  [] {
                                      return Mesh::BevelledBox({5, 1, 3}, 0.2f, 3);
                                  },
                                  {5, 1, 3}},
                      BuilderCase{"BevelledBoxOneSegment",
                                  [] {
                                      return Mesh::BevelledBox({1, 1, 1}, 0.1f, 1);
                                  },
                                  {1, 1, 1}},
                      // A radius past half the thinnest side is clamped: fully rounded, still the asked size.
                      BuilderCase{"BevelledBoxClamped",
                                  [] {
                                      // The thinnest side is 1, so the radius of 3 comes down to
                                      // 0.5.
                                      return Mesh::BevelledBox({4, 1, 2}, 3.0f, 4);
                                  },
                                  {4, 1, 2}},
                      BuilderCase{"BevelledBoxZeroRadius",
                                  [] {
                                      return Mesh::BevelledBox({2, 2, 2}, 0.0f, 3);
                                  },
                                  {2, 2, 2}},
                      BuilderCase{"UvSphere", [] { return Mesh::UvSphere(0.5f, 24, 16); }, {1, 1, 1}},
                      BuilderCase{"Capsule", [] { return Mesh::Capsule(0.5f, 2.0f, 16); }, {1, 2, 1}},
                      BuilderCase{"Cylinder", [] { return Mesh::Cylinder(0.5f, 1.0f, 24); }, {1, 1, 1}},
                      BuilderCase{
                          "Coin", [] { return Mesh::Cylinder(0.6f, 0.2f, 32, 0.1f, 0.05f); }, {1.2f, 0.2f, 1.2f}},
                      BuilderCase{"Plane",
                                  [] {
                                      // Lies flat in x and z, so its bounds have no height.
                                      return Mesh::Plane({10, 4}, 3);
                                  },
                                  {10, 0, 4}},
                      BuilderCase{"Quad",
                                  [] {
                                      // Stands in x and y, unlike the plane, so the zero extent is
                                      // in z.
                                      return Mesh::Quad({2, 1});
                                  },
                                  {2, 1, 0}},
                      BuilderCase{"Torus", [] { return Mesh::Torus(0.5f, 0.1f, 24, 8); }, {1.2f, 0.2f, 1.2f}}),
    [](const auto& info) { return info.param.name; });

TEST(MeshTest, BevelRoundsTheCornersButKeepsTheFacesFlat) {
    auto box = Mesh::BevelledBox({2, 2, 2}, 0.25f, 3);
    float farthest = 0;
    int onTopFace = 0;
    for (const auto& v : box->vertices()) {
        farthest = std::max(farthest, glm::length(v.position));
        // Picks the vertices at the full height of 1; those on the rounded edges lie lower.
        if (std::abs(v.position.y - 1.0f) < 1e-5f) {
            ++onTopFace;
            EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);  // the flat top has one normal
        }
    }
    // A sharp corner sits at sqrt(3); the rounded one is pulled in.
    float rounded = std::sqrt(3.0f) * 0.75f + 0.25f;
    // Each corner is part of a ball of radius 0.25 centred at 0.75 on every axis. The farthest
    // point is sqrt(3) * 0.75 + 0.25, about 1.549, against 1.732 for a sharp corner.
    EXPECT_NEAR(farthest, rounded, 1e-3f);
    EXPECT_GE(onTopFace, 4);
}

TEST(MeshTest, IdsAreUniqueAndEditsBumpTheVersion) {
    auto a = Mesh::Cube();
    auto b = Mesh::Cube();
    EXPECT_NE(a->id(), b->id());
    unsigned before = a->version();
    // Both cubes have the same geometry, so the version has to change on the call itself and not
    // only when the data differs.
    a->SetGeometry(b->vertices(), b->indices());
    EXPECT_NE(a->version(), before);
}

TEST(MeshTest, IndicesPastTheVerticesAreDroppedWithAWarning) {
    Engine::LogCapture log;
    Mesh m("bad");
    std::vector<Engine::Vertex> v(3);
    v[1].position = {1, 0, 0};
    v[2].position = {0, 1, 0};
    // Eight indices for three vertices. The first triangle is good, the second names vertex 7 and
    // is dropped whole, and the last two indices do not make a triangle. Both problems together
    // give one warning.
    m.SetGeometry(v, {0, 1, 2, 0, 1, 7, 2, 1});
    EXPECT_EQ(m.indices(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m.subMeshes().size(), 1u);
    // The submesh has to shrink to the indices that were kept, or a draw would run past the end of
    // them.
    EXPECT_EQ(m.subMeshes()[0].indexCount, 3u);
    EXPECT_TRUE(log.Contains("\"bad\""));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

}  // namespace
