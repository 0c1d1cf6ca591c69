#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/DamagedContent.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/ContentSource.h"
#include "framework/rewards/RewardManager.h"
#include "support/ContentChecks.h"
#include "support/GameHarness.h"

namespace {

using ContentTest::DamagedContent;
using TorvellaTest::GameHarness;

// What a content check sees of one built game: every line of its report, and the
// rewards read as the features that hand them out will read them.
struct Built {
    explicit Built(std::function<void(Engine::MemoryContentSource&)> edit = {}) {
        GameHarness::Setup setup;
        setup.content = std::move(edit);
        game = std::make_unique<GameHarness>(setup);
        const Engine::ContentReport& report = Engine::ContentReport::Of(game->scene());
        for (const std::string& line : report.fatal()) fatal.Add(line);
        for (const std::string& line : report.tolerated()) tolerated.Add(line);
        Engine::Scene::CurrentScope current(game->scene());
        Zentrova::Framework::Rewards::RewardManager::LoadAll(fatal);
    }
    std::unique_ptr<GameHarness> game;
    Engine::ContentErrors fatal, tolerated;
};

std::vector<std::string> ShippedFiles() {
    return Engine::Content::AllFiles();
}

// The shipped content is what players get: the game built from it reports nothing,
// and it has read every file through the loader that owns it.
TEST(ContentFilesTest, TheGameBuildsFromEveryFileWithoutAContentError) {
    Built built;
    EXPECT_TRUE(built.fatal.empty()) << built.fatal.Text();
    EXPECT_TRUE(built.tolerated.empty()) << built.tolerated.Text();
    const std::vector<std::string> reads = built.game->platform().memoryContent().Reads();
    for (const std::string& file : ShippedFiles())
        EXPECT_NE(std::find(reads.begin(), reads.end(), file), reads.end()) << file << " is read by no loader";
}

// Every file is read with its fields checked: a key nobody declared, added at the top
// of any file, is one line naming that file and the key.
class EveryFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryFileTest, AnUnknownKeyIsOneLineNamingTheFile) {
    const std::string file = GetParam();
    Built built([&](Engine::MemoryContentSource& c) {
        DamagedContent added{"", file.c_str(), "/zzNotAField", "1", ""};
        c.Put(file, ContentTest::Damage(*c.Read(file), added));
    });
    Engine::ContentErrors all = built.fatal;
    all.Append(built.tolerated);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(all, {"content/" + file + ": /zzNotAField: expected "}));
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryFileTest, ::testing::ValuesIn(ShippedFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A misspelt key, a wrong type and a value out of range per loader: each is exactly
// one line with the file, the path and what was expected, fatal or not as the
// loader's content allows.
class DamagedContentTest : public ::testing::TestWithParam<DamagedContent> {};

TEST_P(DamagedContentTest, IsOneLineWithFileAndPath) {
    const DamagedContent& d = GetParam();
    Built built([&](Engine::MemoryContentSource& c) { c.Put(d.file, ContentTest::Damage(*c.Read(d.file), d)); });
    if (d.fatal) {
        EXPECT_TRUE(TorvellaTest::OneErrorLine(built.fatal, {d.line}));
        EXPECT_TRUE(built.tolerated.empty()) << built.tolerated.Text();
    } else {
        EXPECT_TRUE(built.fatal.empty()) << built.fatal.Text();
        EXPECT_TRUE(TorvellaTest::OneErrorLine(built.tolerated, {d.line}));
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, DamagedContentTest, ::testing::ValuesIn(ContentTest::kDamagedContent),
                         [](const ::testing::TestParamInfo<DamagedContent>& info) { return info.param.name; });

// The figures' templates are built once for every game of the process: an animator
// file changed since then is read afresh, its mistake reported, not served from before.
TEST(ContentFilesTest, AFigureAnimatorChangedAfterAGameIsReadAgain) {
    { Built shipped; }
    const DamagedContent& animator =
        *std::find_if(std::begin(ContentTest::kDamagedContent), std::end(ContentTest::kDamagedContent),
                      [](const DamagedContent& d) { return std::string(d.file) == "anim/figure.json"; });
    Built damaged([&](Engine::MemoryContentSource& c) {
        c.Put(animator.file, ContentTest::Damage(*c.Read(animator.file), animator));
    });
    EXPECT_TRUE(TorvellaTest::OneErrorLine(damaged.fatal, {animator.line}));
}

// Rewards are not read by the game yet: their loader is checked on its own.
TEST(ContentFilesTest, ARewardMistakeIsOneLineWithFileAndPath) {
    Built built([](Engine::MemoryContentSource& c) {
        c.Put("rewards/rewards.json",
              ContentTest::Damage(*c.Read("rewards/rewards.json"),
                                  {"", "rewards/rewards.json", "/rewards/0/roundTo", "-5", ""}));
    });
    EXPECT_TRUE(TorvellaTest::OneErrorLine(
        built.fatal, {"content/rewards/rewards.json: /rewards/0/roundTo: expected a number of 0 or more, found -5"}));
}

TEST(ContentFilesTest, ReaderErrorsNameFilePathAndExpectation) {
    nlohmann::json j = nlohmann::json::parse(R"({"levels":[{"speed":"fast", "count": 99999999999}]})");
    Engine::JsonReader r(j, "content/levels/test.json");
    try {
        (void)r.Array("levels")[0].Float("speed");
        FAIL() << "no error";
    } catch (const Engine::ContentError& e) {
        EXPECT_STREQ(e.what(), "content/levels/test.json: /levels/0/speed: expected a number, found the text \"fast\"");
    }
    // A whole number too big for the field is refused, not wrapped.
    EXPECT_THROW((void)r.Array("levels")[0].Int("count"), Engine::ContentError);
    EXPECT_THROW(Engine::Content::Load("no/such/file.json"), Engine::ContentError);
    EXPECT_THROW((void)r.Child("levels"), Engine::ContentError);
    EXPECT_EQ(r.Float("missing", 2.5f), 2.5f);
}

}  // namespace
