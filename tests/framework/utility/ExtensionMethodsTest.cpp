/*
 * Checks the transform and comparison helpers of ExtensionMethods on small scenes built by hand.
 * The child lookups are compared as ordered lists, so the order of the walk is part of what is
 * tested, along with leaving out the starting node and including inactive objects. The material
 * test shows that a renderer gets a copy of its own, and the last test fixes the tolerance of
 * EqualPosition.
 */
#include "framework/utility/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

using Zentrova::Framework::ExtensionMethods;

class Label : public Engine::Component {};

TEST(ExtensionMethods, ChildrenAreListedDepthFirst) {
    Engine::Scene scene;
    auto* root = scene.CreateObject("root");
    // Passing the parent's transform at creation puts the objects in the tree in call order, which
    // the expected lists below depend on.
    auto make = [&](const char* name, Engine::GameObject* parent) {
        return scene.CreateObject(name, &parent->transform());
    };
    auto* a = make("a", root);
    auto* a1 = make("a1", a);
    make("a1x", a1);
    make("a2", a);
    auto* b = make("b", root);
    // Both b and its child b1 must still be listed, so the walk can't skip inactive branches.
    b->SetActive(false);
    make("b1", b);

    std::vector<std::string> names;
    for (auto* go : ExtensionMethods::GetChildren(root->transform())) names.push_back(go->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a1x", "a2", "b", "b1"}));
    EXPECT_TRUE(ExtensionMethods::GetChildren(a1->transform()).size() == 1u);

    auto* l1 = scene.Find("a1x")->AddComponent<Label>();
    auto* l2 = scene.Find("b1")->AddComponent<Label>();
    root->AddComponent<Label>();  // the node itself is not a descendant
    // a1x comes before b1 because the whole branch of a is walked before b, and the labels come
    // back in that same order.
    EXPECT_EQ(ExtensionMethods::GetChildComponents<Label>(root->transform()), (std::vector<Label*>{l1, l2}));
}

TEST(ExtensionMethods, ChildMaterialsAreEachRenderersOwnCopy) {
    Engine::Scene scene;
    auto* root = scene.CreateObject("root");
    auto shared = Engine::Material::Create(Engine::ShaderKind::Lit, "Block");
    auto* first = scene.CreateObject("first", &root->transform());
    auto* r1 = first->AddComponent<Engine::MeshRenderer>(nullptr, shared);
    // Nested under first and without a renderer: three descendants, but just two materials.
    scene.CreateObject("no renderer", &first->transform());
    auto* r2 = scene.CreateObject("second", &root->transform())->AddComponent<Engine::MeshRenderer>(nullptr, shared);

    const auto materials = ExtensionMethods::GetChildMaterials(root->transform());
    ASSERT_EQ(materials.size(), 2u);
    // The renderer must hand out the very object the helper returned. If each call made another
    // copy, tinting the returned material would not show on screen.
    EXPECT_EQ(materials[0], r1->material());
    EXPECT_EQ(materials[1], r2->material());
    // Tinting what it returns leaves the shared material alone.
    materials[0]->SetColor(glm::vec4(1, 0, 0, 1));
    // Still the white it was created with, although the copy of the first renderer has just turned
    // red.
    EXPECT_EQ(shared->color(), glm::vec4(1));
    EXPECT_NE(materials[0], materials[1]);
}

TEST(ExtensionMethods, EqualPositionAllowsOneTenThousandthIncludingTheBound) {
    EXPECT_TRUE(ExtensionMethods::EqualPosition(1.0, 1.0001));
    EXPECT_FALSE(ExtensionMethods::EqualPosition(1.0, 1.0002));
    // As a float, 1.0001 is stored as about 1.000100017, a touch more than one ten-thousandth
    // above 1. The float version therefore needs room for rounding, or the bound itself would
    // fail.
    EXPECT_TRUE(ExtensionMethods::EqualPosition(1.0f, 1.0001f));
    EXPECT_FALSE(ExtensionMethods::EqualPosition(1.0f, 1.0002f));
    EXPECT_TRUE(ExtensionMethods::EqualPosition(-3.5f, -3.5f));
    // Components are compared one by one, not by distance: both are off by 0.0001, which makes a
    // distance of about 0.00014, and the points still count as equal.
    EXPECT_TRUE(ExtensionMethods::EqualPosition(glm::vec2(1, 2), glm::vec2(1.0001f, 1.9999f)));
    EXPECT_FALSE(ExtensionMethods::EqualPosition(glm::vec2(1, 2), glm::vec2(1, 2.0002f)));
    EXPECT_TRUE(ExtensionMethods::EqualPosition(glm::vec3(0, 8.7f, 0), glm::vec3(0.0001f, 8.7f, -0.0001f)));
    // One component beyond the bound is enough to make the positions differ, even when the others
    // match exactly.
    EXPECT_FALSE(ExtensionMethods::EqualPosition(glm::vec3(0, 8.7f, 0), glm::vec3(0, 8.7f, 0.0002f)));
}

}  // namespace
