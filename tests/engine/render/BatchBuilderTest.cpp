#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/BatchBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace Engine;

// A tower of blocks in front of a camera, as the game builds it. Headless, so
// the renderer is asked to prepare frames anyway.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        render = scene.AddSystem<RenderSystem>(scene);
        render->PrepareHeadless(true);
        auto* camObj = scene.CreateObject("Camera");
        camera = camObj->AddComponent<Camera>();
        camObj->transform().SetPosition({0, 5, -30});
        tower = scene.CreateObject("Tower");
    }
    MeshRenderer* Block(float y, std::shared_ptr<Mesh> mesh = nullptr, std::shared_ptr<Material> mat = nullptr) {
        auto* o = scene.CreateObject("Block", &tower->transform());
        o->transform().SetLocalPosition({0, y, 0});
        return o->AddComponent<MeshRenderer>(mesh ? mesh : blockMesh, mat ? mat : blockMat);
    }
    const Batch* Only() {
        const auto& b = render->batchBuilder().batches();
        return b.size() == 1 ? b[0] : nullptr;
    }

    Scene scene;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    GameObject* tower = nullptr;
    std::shared_ptr<Mesh> blockMesh = Mesh::BevelledBox({5, 1, 3}, 0.15f);
    std::shared_ptr<Material> blockMat = Material::Create(ShaderKind::Lit, "Block");
};

TEST_F(BatchTest, AThousandBlocksOfOneMeshAndShaderAreOneBatch) {
    camera->transform().SetPosition({0, 500, -1500});  // far enough back to see them all
    camera->farClipPlane = 5000;
    for (int i = 0; i < 1000; ++i) {
        MeshRenderer* r = Block(static_cast<float>(i));
        // Per-renderer copies with their own colours still batch.
        if (i % 3 == 0) r->material()->SetColor("_ColorAdditive", {0.1f * (i % 7), 0, 0, 0});
    }
    scene.Frame(1.0 / 60);
    const Batch* b = Only();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->instances.size(), 1000u);
    EXPECT_EQ(b->mesh, blockMesh.get());
    EXPECT_EQ(render->stats().visibleRenderers, 1000);
    EXPECT_EQ(render->stats().batches, 1);
    EXPECT_EQ(render->stats().drawCalls, 0);  // headless: nothing drawn
    EXPECT_EQ(render->batchBuilder().triangles(), 1000 * blockMesh->triangleCount());
}

TEST_F(BatchTest, BatchesSplitByMeshShaderAndBlend) {
    auto unlit = Material::Create(ShaderKind::Unlit, "Glow");
    auto glass = Material::Create(ShaderKind::Lit, "Glass");
    glass->SetBlendMode(BlendMode::Alpha);
    Block(0);
    Block(1);
    Block(2, Mesh::Cube());
    Block(3, nullptr, unlit);
    Block(4, nullptr, glass);
    scene.Frame(1.0 / 60);
    const auto& batches = render->batchBuilder().batches();
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0]->instances.size() + batches[1]->instances.size() + batches[2]->instances.size(), 4u);
    EXPECT_EQ(batches.back()->blend, BlendMode::Alpha);  // blended after every opaque batch
}

TEST_F(BatchTest, InstancesCarryTheBlockInputs) {
    MeshRenderer* r = Block(2);
    blockMat->SetFloat("_UVOffset", 0.4f);
    blockMat->SetColor("_Color1", {1, 0, 0, 1});
    r->material()->SetColor("_ColorAdditive", {0.5f, 0.5f, 0.5f, 0.5f});
    scene.Frame(1.0 / 60);
    ASSERT_NE(Only(), nullptr);
    const InstanceData& in = Only()->instances[0];
    EXPECT_EQ(in.additive, glm::vec4(0.5f));
    EXPECT_EQ(in.params.x, 0.4f);  // the copy was made after the offset was set
    EXPECT_EQ(in.color1, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(glm::vec3(in.model[3]), glm::vec3(0, 2, 0));

    // The flash fades: the next frame carries the new value.
    r->material()->SetColor("_ColorAdditive", glm::vec4(0.0f));
    scene.Frame(1.0 / 60);
    EXPECT_EQ(Only()->instances[0].additive, glm::vec4(0.0f));
}

TEST_F(BatchTest, WhatTheCameraCannotSeeIsCulledAndHiddenOnesAreSkipped) {
    MeshRenderer* near = Block(0);
    MeshRenderer* above = Block(200);  // far above the view
    MeshRenderer* hidden = Block(1);
    hidden->SetVisible(false);
    MeshRenderer* off = Block(2);
    off->SetEnabled(false);
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(near->isVisible());
    EXPECT_FALSE(above->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(render->stats().visibleRenderers, 1);
    EXPECT_EQ(render->stats().culledRenderers, 1);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->instances.size(), 1u);

    // Moving the camera up brings the high block in and leaves the low one out.
    camera->transform().SetPosition({0, 200, -30});
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(above->isVisible());
    EXPECT_FALSE(near->isVisible());
}

TEST_F(BatchTest, BoundsFollowAParentThatMoves) {
    MeshRenderer* r = Block(0);
    EXPECT_EQ(r->bounds().center, glm::vec3(0, 0, 0));
    EXPECT_EQ(r->bounds().size(), glm::vec3(5, 1, 3));
    // The cache is keyed on the whole hierarchy: moving only the tower moves the block.
    tower->transform().SetPosition({0, 10, 0});
    EXPECT_EQ(r->bounds().center, glm::vec3(0, 10, 0));
    tower->transform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_NEAR(r->bounds().size().x, 3.0f, 1e-4f);
    EXPECT_NEAR(r->bounds().size().z, 5.0f, 1e-4f);
    r->transform().SetLocalScale({2, 1, 1});
    EXPECT_NEAR(r->bounds().size().z, 10.0f, 1e-4f);
    r->SetMesh(Mesh::Cube({1, 1, 1}));
    EXPECT_NEAR(r->bounds().size().z, 2.0f, 1e-4f);
}

// The cached bounds once missed a move to another parent whose change count was one
// more than the old parent's (the counts summed to the same key): the block stayed
// drawn, and culled, where it had been.
TEST_F(BatchTest, BoundsFollowAMoveToAnotherParent) {
    GameObject* a = scene.CreateObject("A");
    GameObject* b = scene.CreateObject("B");
    b->transform().SetPosition({50, 0, 0});
    while (a->transform().version() != b->transform().version() + 1) a->transform().SetPosition({0, 0, 0});
    auto* o = scene.CreateObject("Block", &a->transform());
    MeshRenderer* r = o->AddComponent<MeshRenderer>(blockMesh, blockMat);
    EXPECT_EQ(r->bounds().center, glm::vec3(0, 0, 0));
    o->transform().SetParent(&b->transform(), false);
    EXPECT_EQ(r->bounds().center, glm::vec3(50, 0, 0));
    EXPECT_EQ(glm::vec3(r->localToWorld()[3]), glm::vec3(50, 0, 0));
}

TEST_F(BatchTest, RenderersRegisterWhileEnabledAndActive) {
    MeshRenderer* a = Block(0);
    MeshRenderer* b = Block(1);
    EXPECT_EQ(render->meshRenderers().size(), 2u);
    a->gameObject().SetActive(false);
    EXPECT_EQ(render->meshRenderers().size(), 1u);
    a->gameObject().SetActive(true);
    EXPECT_EQ(render->meshRenderers().size(), 2u);
    scene.Destroy(&b->gameObject());
    scene.Frame(1.0 / 60);
    ASSERT_EQ(render->meshRenderers().size(), 1u);
    EXPECT_EQ(render->meshRenderers()[0], a);
    scene.Destroy(tower);  // the whole tower goes with its container, at the end of this frame
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(render->meshRenderers().empty());
    blockMesh.reset();
    // The batch drawn in that frame keeps its mesh alive until the next one is built.
    ASSERT_EQ(render->batchBuilder().batches().size(), 1u);
    EXPECT_GT(render->batchBuilder().batches()[0]->mesh->vertexCount(), 0u);
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(render->batchBuilder().batches().empty());
}

}  // namespace
