/*
 * Checks material properties, the copies renderers make of a shared material, and reading a
 * material from JSON. Setting a property changes the values that inputs() gathers for drawing. A
 * renderer starts out on the shared material and makes its own copy the first time material() is
 * called, so the order of calls decides which renderers see a later change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "support/ContentChecks.h"

namespace {

using Engine::Material;
using Engine::MeshRenderer;
using Engine::ShaderKind;

TEST(MaterialTest, PropertiesReadBackAndUnsetOnesHaveDefaults) {
    Material m(ShaderKind::Lit);
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1.0f));
    EXPECT_EQ(m.GetColor("_ColorAdditive"), glm::vec4(0.0f));
    EXPECT_EQ(m.GetFloat("_UVOffset"), 0.0f);
    // Reading a default does not store it: the property still counts as unset after the GetFloat
    // above.
    EXPECT_FALSE(m.HasProperty("_UVOffset"));

    m.SetColor("_ColorAdditive", {0.5f, 0.5f, 0.5f, 0.5f});
    m.SetFloat("_UVOffset", 0.25f);
    m.SetVector("_Wind", {1, 2, 3, 4});
    m.SetColor("_Color1", {1, 0, 0, 1});
    EXPECT_EQ(m.GetColor("_ColorAdditive"), glm::vec4(0.5f));
    EXPECT_EQ(m.GetFloat("_UVOffset"), 0.25f);
    EXPECT_EQ(m.GetVector("_Wind"), glm::vec4(1, 2, 3, 4));
    // The second block colour follows the first until it is set.
    EXPECT_EQ(m.GetColor("_Color2"), glm::vec4(1, 0, 0, 1));
    m.SetColor("_Color2", {0, 0, 1, 1});
    EXPECT_EQ(m.GetColor("_Color2"), glm::vec4(0, 0, 1, 1));

    const auto& in = m.inputs();
    EXPECT_EQ(in.additive, glm::vec4(0.5f));
    EXPECT_EQ(in.uvOffset, 0.25f);
    EXPECT_EQ(in.color1, glm::vec4(1, 0, 0, 1));
}

TEST(MaterialTest, CachedInputsFollowEveryChange) {
    Material m;
    // Reads the inputs once before the change, so that a cached value which was not refreshed
    // would show up below.
    EXPECT_EQ(m.inputs().uvOffset, 0.0f);
    unsigned v = m.version();
    m.SetFloat("_UVOffset", 0.7f);
    EXPECT_NE(m.version(), v);
    EXPECT_EQ(m.inputs().uvOffset, 0.7f);
    // A second change after the inputs were read again, since a cache refreshed just once would
    // pass the first check.
    m.SetColor("_ColorAdditive", {1, 1, 1, 1});
    EXPECT_EQ(m.inputs().additive, glm::vec4(1.0f));
}

class RendererMaterialTest : public ::testing::Test {
protected:
    Engine::Scene scene;
    std::shared_ptr<Material> shared = Material::Create(ShaderKind::Lit, "Block");
    MeshRenderer* Make(const char* name) {
        return scene.CreateObject(name)->AddComponent<MeshRenderer>(Engine::Mesh::Cube(), shared);
    }
};

TEST_F(RendererMaterialTest, MaterialMakesOneOwnCopyAndLeavesTheSharedOneAlone) {
    MeshRenderer* a = Make("a");
    MeshRenderer* b = Make("b");
    EXPECT_EQ(a->sharedMaterial(), shared);

    // Asking for material() is what makes the copy, even if nothing is changed through it. Code
    // that only reads should use sharedMaterial() to keep sharing.
    Material* own = a->material();
    ASSERT_NE(own, shared.get());
    EXPECT_EQ(a->material(), own);                            // the same copy from then on
    // Holding this pointer also keeps the old copy alive to the end of the test. The last check
    // compares addresses, and a freed copy's address could be used again for the new one.
    std::shared_ptr<Material> ownKept = a->sharedMaterial();  // the renderer now holds its copy
    EXPECT_EQ(ownKept.get(), own);
    EXPECT_EQ(own->name(), "Block (Instance)");
    own->SetColor("_ColorAdditive", {1, 1, 1, 1});
    EXPECT_EQ(shared->GetColor("_ColorAdditive"), glm::vec4(0.0f));
    EXPECT_EQ(b->sharedMaterial()->GetColor("_ColorAdditive"), glm::vec4(0.0f));

    // A change to the shared material reaches the renderers still using it.
    shared->SetFloat("_UVOffset", 0.3f);
    EXPECT_EQ(b->sharedMaterial()->GetFloat("_UVOffset"), 0.3f);
    // The copy was made before the offset was set, so it keeps the default of 0.
    EXPECT_EQ(a->material()->GetFloat("_UVOffset"), 0.0f);

    // Assigning a shared material again drops the copy.
    a->SetSharedMaterial(shared);
    EXPECT_EQ(a->sharedMaterial(), shared);
    // The shared material is back in place, so material() has to make a new copy instead of
    // finding the old one.
    EXPECT_NE(a->material(), ownKept.get());
}

TEST_F(RendererMaterialTest, MaterialSlotsAndRenderersWithoutAMaterial) {
    MeshRenderer* r = Make("multi");
    auto second = Material::Create(ShaderKind::Unlit, "Trim");
    r->SetSharedMaterials({shared, second});
    // Two slots are filled, so index 2 is past the end and gives null instead of a default
    // material.
    EXPECT_EQ(r->material(2), nullptr);
    // Copies slot 1 alone. The copy keeps the shader of the material it came from.
    Material* trim = r->material(1);
    ASSERT_NE(trim, nullptr);
    EXPECT_NE(trim, second.get());
    EXPECT_EQ(trim->shader(), ShaderKind::Unlit);
    EXPECT_EQ(r->sharedMaterials()[0], shared);  // the other slot is untouched

    auto* bare = scene.CreateObject("bare")->AddComponent<MeshRenderer>();
    // Null only until material() is called; the call below makes a material on demand.
    EXPECT_EQ(bare->sharedMaterial(), nullptr);
    ASSERT_NE(bare->material(), nullptr);  // a default lit material, like the usual engine
    EXPECT_EQ(bare->material()->shader(), ShaderKind::Lit);
}

TEST(MaterialContentTest, ReadsAMaterialAndNamesWhereItIsWrong) {
    auto j = nlohmann::json::parse(R"({"shader": "lit", "name": "Block",
        "colors": {"_Color1": "#FF8060", "_Color2": [0.2, 0.4, 0.6]}, "floats": {"_Pattern": 0.5}})");
    Engine::ContentErrors errors;
    auto m = Material::FromJson(Engine::JsonReader(j, "themes/a.json", "/platformMaterial"), errors);
    ASSERT_NE(m, nullptr) << errors.Text();
    EXPECT_EQ(m->name(), "Block");
    // Hex pairs are divided by 255: the green pair 80 is 128, so about 0.502.
    EXPECT_NEAR(m->GetColor("_Color1").g, 128.0f / 255.0f, 1e-6f);
    // A list of three numbers leaves alpha at 1.
    EXPECT_EQ(m->GetColor("_Color2"), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(m->GetFloat("_Pattern"), 0.5f);

    const std::pair<const char*, const char*> bad[] = {
        {R"({"shader": "shiny"})", "themes/a.json: /shader: expected one of lit, unlit, sky, particle, text"},
        {R"({"colors": {"_Color": "red"}})", "themes/a.json: /colors/_Color: expected a colour"},
        {R"({"floats": {"_Pattern": "half"}})", "themes/a.json: /floats/_Pattern: expected a number"},
        {R"({"blnd": "alpha"})", "themes/a.json: /blnd: expected a known field (did you mean \"blend\"?)"}};
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(text);
        const nlohmann::json wrong = nlohmann::json::parse(text);
        Engine::ContentErrors found;
        // No start path is given, so the error paths count from the top of the material. One bad
        // field is enough for the whole material to be refused with null.
        EXPECT_EQ(Material::FromJson(Engine::JsonReader(wrong, "themes/a.json"), found), nullptr);
        EXPECT_TRUE(TorvellaTest::OneErrorLine(found, {line}));
    }
}

}  // namespace
