#include <gtest/gtest.h>

#include "engine/core/Content.h"

namespace {

// Every authored file must at least be valid JSON; the loaders' own tests check
// what each file means.
TEST(ContentFilesTest, EveryFileParses) {
    for (const std::string& file : Engine::Content::AllFiles()) {
        SCOPED_TRACE(file);
        EXPECT_NO_THROW(Engine::Content::Load(file));
    }
}

TEST(ContentFilesTest, ErrorsNameFilePathAndExpectation) {
    nlohmann::json j = nlohmann::json::parse(R"({"levels":[{"speed":"fast"}]})");
    Engine::JsonReader r(j, "content/levels/test.json");
    try {
        (void)r.Array("levels")[0].Float("speed");
        FAIL() << "no error";
    } catch (const Engine::ContentError& e) {
        EXPECT_STREQ(e.what(), "content/levels/test.json: /levels/0/speed: expected a number, found the text \"fast\"");
    }
    EXPECT_THROW(Engine::Content::Load("no/such/file.json"), Engine::ContentError);
    EXPECT_THROW((void)r.Child("levels"), Engine::ContentError);
    EXPECT_EQ(r.Float("missing", 2.5f), 2.5f);
}

}  // namespace
