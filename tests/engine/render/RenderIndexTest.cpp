#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/BatchBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderIndex.h"
#include "engine/render/RenderSystem.h"

namespace {

using namespace Engine;

// A tower of blocks under a container, a camera framing its top as the game does.
class RenderIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        render = scene.AddSystem<RenderSystem>(scene);
        auto* camObj = scene.CreateObject("Camera");
        camera = camObj->AddComponent<Camera>();
        tower = scene.CreateObject("Tower");
    }
    MeshRenderer* Block(float y, GameObject* parent = nullptr) {
        auto* o = scene.CreateObject("Block", &(parent ? parent : tower)->transform());
        o->transform().SetLocalPosition({0, y, 8.7f});
        return o->AddComponent<MeshRenderer>(blockMesh, blockMat);
    }
    void BuildTower(int blocks) {
        for (int i = 0; i < blocks; ++i) Block(static_cast<float>(i));
        LookAtHeight(static_cast<float>(blocks));
    }
    void LookAtHeight(float y) {
        camera->transform().SetPosition({0, y + 2.6f, -22});
        camera->transform().SetLocalEulerAngles({10, 0, 0});
    }
    void Frame() { scene.Frame(1.0 / 60); }
    int InstancesOf(const MeshRenderer* r) {
        int n = 0;
        glm::mat4 model = r->localToWorld();
        for (const InstanceData& in : render->batchBuilder().instances())
            n += std::memcmp(&in.model, &model, sizeof model) == 0;
        return n;
    }

    Scene scene;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    GameObject* tower = nullptr;
    std::shared_ptr<Mesh> blockMesh = Mesh::BevelledBox({5, 1, 3}, 0.15f);
    std::shared_ptr<Material> blockMat = Material::Create(ShaderKind::Lit, "Block");
};

TEST_F(RenderIndexTest, HeadlessNothingIsPreparedOrWatchedUnlessAskedFor) {
    BuildTower(50);
    MeshRenderer* top = Block(49);
    Frame();
    EXPECT_FALSE(render->preparing());
    EXPECT_EQ(render->index(), nullptr);
    EXPECT_TRUE(render->batchBuilder().batches().empty());
    EXPECT_EQ(render->stats().visibleRenderers, 0);
    EXPECT_EQ(top->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);
    EXPECT_FALSE(top->isVisible());

    render->PrepareHeadless(true);
    Frame();
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(render->stats().refiled, 51);
    EXPECT_GT(render->stats().visibleRenderers, 5);
    EXPECT_NE(top->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);
    EXPECT_NE(tower->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);

    // Turned off again, every watch is let go, and renderers it did not file (hidden
    // ones) no longer point at it.
    MeshRenderer* hidden = Block(10);
    hidden->SetVisible(false);
    Frame();
    render->PrepareHeadless(false);
    hidden->SetVisible(true);
    EXPECT_EQ(top->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);
    EXPECT_EQ(tower->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);
    EXPECT_FALSE(top->isVisible());
    Frame();
    EXPECT_TRUE(render->batchBuilder().batches().empty() || render->stats().visibleRenderers == 0);
}

TEST_F(RenderIndexTest, AFrameCostsWhatChangedAndWhatTheCameraSees) {
    render->PrepareHeadless(true);
    BuildTower(2000);
    Frame();
    EXPECT_EQ(render->stats().refiled, 2000);  // the first frame files everything
    const int visible = render->stats().visibleRenderers;
    EXPECT_GT(visible, 10);
    EXPECT_LT(visible, 100);
    EXPECT_EQ(render->stats().culledRenderers, 2000 - visible);

    // Nothing changed: nothing is filed again, the same blocks are drawn.
    Frame();
    EXPECT_EQ(render->stats().refiled, 0);
    EXPECT_EQ(render->stats().visibleRenderers, visible);

    // A block that swings in is the only one filed again.
    MeshRenderer* arriving = Block(1990);
    Frame();
    arriving->transform().SetLocalEulerAngles({0, 30, 0});
    Frame();
    EXPECT_EQ(render->stats().refiled, 1);
    EXPECT_TRUE(arriving->isVisible());

    // A colour change is read from the material as the block is drawn: no refiling.
    arriving->material()->SetColor("_ColorAdditive", {0.5f, 0.5f, 0.5f, 0});
    Frame();
    EXPECT_EQ(render->stats().refiled, 1);  // its own material copy was made
    arriving->material()->SetColor("_ColorAdditive", {0.25f, 0.25f, 0.25f, 0});
    Frame();
    EXPECT_EQ(render->stats().refiled, 0);
    bool seen = false;
    for (const InstanceData& in : render->batchBuilder().instances())
        seen |= in.additive == glm::vec4(0.25f, 0.25f, 0.25f, 0);
    EXPECT_TRUE(seen);

    // Moving the container moves every block in it.
    tower->transform().SetPosition({0.01f, 0, 0});
    Frame();
    EXPECT_EQ(render->stats().refiled, 2001);

    // The camera's climb tests the bands within its view's height, not the whole
    // tower (500 bands in 32 groups).
    for (float y : {0.0f, 500.0f, 1999.0f}) {
        LookAtHeight(y);
        Frame();
        EXPECT_EQ(render->stats().refiled, 0);
        EXPECT_LT(render->stats().cellsTested, 80) << "at height " << y;
        EXPECT_GT(render->stats().visibleRenderers, 10) << "at height " << y;
    }
}

TEST_F(RenderIndexTest, WhatMovesIntoOrOutOfViewWhileUnseenIsFound) {
    render->PrepareHeadless(true);
    BuildTower(400);
    Frame();
    // A block far below moves up into view, one at the top leaves it (both set
    // apart from the tower's own blocks so that their instances can be told apart).
    MeshRenderer* low = Block(3);
    MeshRenderer* high = Block(399);
    high->transform().SetLocalPosition({0.5f, 399, 8.7f});
    Frame();
    EXPECT_FALSE(low->isVisible());
    EXPECT_TRUE(high->isVisible());
    low->transform().SetLocalPosition({0.5f, 400.5f, 8.7f});
    high->transform().SetLocalPosition({0.5f, 5, 8.7f});
    Frame();
    EXPECT_TRUE(low->isVisible());
    EXPECT_FALSE(high->isVisible());
    EXPECT_EQ(InstancesOf(low), 1);
    EXPECT_EQ(InstancesOf(high), 0);

    // Under a second container that is lifted from the foot of the tower to its top.
    GameObject* crate = scene.CreateObject("Crate");
    MeshRenderer* inCrate = Block(0, crate);
    Frame();
    EXPECT_FALSE(inCrate->isVisible());
    crate->transform().SetPosition({0, 399, 0});
    Frame();
    EXPECT_TRUE(inCrate->isVisible());

    // Reparented out of the crate into a container that then moves away.
    GameObject* away = scene.CreateObject("Away");
    inCrate->transform().SetParent(&away->transform());
    // Nothing drawn is left under the crate: it is no longer watched.
    EXPECT_EQ(crate->transform().changeObserver(Transform::ObserverSlot::Render), nullptr);
    Frame();
    EXPECT_TRUE(inCrate->isVisible());  // kept its world place
    crate->transform().SetPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(inCrate->isVisible());  // the crate no longer carries it
    away->transform().SetPosition({0, -300, 0});
    Frame();
    EXPECT_FALSE(inCrate->isVisible());

    // Hidden, disabled and destroyed blocks are no longer drawn; shown again, they are.
    high->transform().SetLocalPosition({0.5f, 399, 8.7f});
    Frame();
    ASSERT_TRUE(high->isVisible());
    high->SetVisible(false);
    Frame();
    EXPECT_FALSE(high->isVisible());
    EXPECT_EQ(InstancesOf(high), 0);
    high->SetVisible(true);
    Frame();
    EXPECT_TRUE(high->isVisible());
    scene.Destroy(&high->gameObject());
    Frame();
    Frame();
    EXPECT_EQ(render->stats().visibleRenderers + render->stats().culledRenderers, 402);
}

TEST_F(RenderIndexTest, NewGeometryOfASharedMeshMovesItsRenderers) {
    render->PrepareHeadless(true);
    BuildTower(200);
    MeshRenderer* low = Block(2);
    Frame();
    EXPECT_FALSE(low->isVisible());
    // The same mesh now reaches 400 units up: every block drawing it is taller, the low one too.
    auto tall = Mesh::Cube({5, 800, 3});
    blockMesh->SetGeometry(tall->vertices(), tall->indices());
    Frame();
    EXPECT_TRUE(low->isVisible());
}

// The index and the builder against the plain answer (every renderer tested
// against the frustum) after each frame of random changes of every kind.
TEST_F(RenderIndexTest, RandomChangesDrawExactlyWhatAFullCullWouldDraw) {
    render->PrepareHeadless(true);
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    std::vector<GameObject*> containers = {tower, scene.CreateObject("A"), scene.CreateObject("B")};
    containers.push_back(scene.CreateObject("C", &containers[1]->transform()));
    std::vector<std::shared_ptr<Mesh>> meshes = {blockMesh, Mesh::Cube(), Mesh::UvSphere(), std::make_shared<Mesh>()};
    auto glass = Material::Create(ShaderKind::Lit, "Glass");
    glass->SetBlendMode(BlendMode::Alpha);
    std::vector<std::shared_ptr<Material>> mats = {blockMat, Material::Create(ShaderKind::Unlit, "Glow"), glass};
    std::vector<Weak<MeshRenderer>> blocks;
    auto add = [&] {
        MeshRenderer* r = Block(uniform(0, 300), containers[pick(containers.size())]);
        blocks.emplace_back(r);
    };
    for (int i = 0; i < 300; ++i) add();
    LookAtHeight(150);

    for (int frame = 0; frame < 400; ++frame) {
        for (int op = 0; op < 6; ++op) {
            MeshRenderer* r = blocks[pick(blocks.size())].Get();
            GameObject* c = containers[pick(containers.size())];
            switch (pick(12)) {
                case 0:
                    if (r) r->transform().SetLocalPosition({uniform(-5, 5), uniform(0, 300), uniform(-5, 12)});
                    break;
                case 1:
                    c->transform().SetLocalPosition({uniform(-3, 3), uniform(-100, 100), 0});
                    break;
                case 2:
                    c->transform().SetLocalEulerAngles({0, uniform(0, 360), 0});
                    break;
                case 3:
                    if (r) r->transform().SetParent(pick(4) == 0 ? nullptr : &c->transform());
                    break;
                case 4:
                    if (r) r->gameObject().SetActive(!r->gameObject().activeSelf());
                    break;
                case 5:
                    if (pick(3) == 0) c->SetActive(!c->activeSelf());
                    break;
                case 6:
                    if (r) r->SetVisible(!r->visible());
                    break;
                case 7:
                    if (r) r->SetMesh(meshes[pick(meshes.size())]);
                    break;
                case 8:
                    if (r) r->SetMeshScale(glm::vec3(uniform(0.5f, 3)));
                    break;
                case 9:
                    if (r && pick(2))
                        r->material()->SetColor("_Color", {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1});
                    else if (r && pick(4) == 0)
                        r->SetSharedMaterials(
                            {mats[pick(3)], mats[pick(3)], mats[pick(3)]});  // more than a member keeps
                    else if (r)
                        r->SetSharedMaterial(mats[pick(mats.size())]);
                    break;
                case 10:
                    if (r && pick(2))
                        scene.Destroy(&r->gameObject());
                    else
                        add();
                    break;
                case 11:
                    LookAtHeight(uniform(-20, 320));
                    if (pick(8) == 0) camera->transform().SetPosition({0, 150, -600});  // pulled out
                    break;
            }
        }
        scene.DestroyPending();
        Frame();

        // The plain answer.
        Frustum f = camera->GetFrustum();
        std::vector<std::array<float, 20>> expected, actual;
        for (MeshRenderer* m : render->meshRenderers()) {
            const Mesh* mesh = m->mesh().get();
            bool drawable = m->visible() && mesh && !mesh->indices().empty() && m->materialCount() > 0;
            bool seen = drawable && f.Intersects(m->bounds());
            ASSERT_EQ(m->isVisible(), seen) << "frame " << frame;
            if (!seen) continue;
            for (const auto& mat : m->sharedMaterials()) {
                std::array<float, 20> key{};
                glm::mat4 model = m->localToWorld();
                std::memcpy(key.data(), &model, sizeof model);
                glm::vec4 col = mat->GetColor("_Color");
                std::memcpy(key.data() + 16, &col, sizeof col);
                expected.push_back(key);
            }
        }
        for (const Batch* b : render->batchBuilder().batches())
            for (const InstanceData& in : b->instances) {
                std::array<float, 20> key{};
                std::memcpy(key.data(), &in.model, sizeof in.model);
                std::memcpy(key.data() + 16, &in.color, sizeof in.color);
                actual.push_back(key);
            }
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        ASSERT_EQ(actual, expected) << "frame " << frame;
    }
}

}  // namespace
