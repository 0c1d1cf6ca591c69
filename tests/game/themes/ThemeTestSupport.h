#pragma once
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"

namespace ThemeTestSupport {

// A content folder of its own for one test: the files a test writes there are
// the only content the code under test sees. The shipped content is restored
// afterwards.
class ScratchContent {
public:
    ScratchContent() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("torvella_theme_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        Engine::Content::SetRoot(root_);
    }
    ~ScratchContent() {
        Engine::Content::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Copies a file of the shipped content into the scratch folder.
    void CopyShipped(const std::string& relative) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TORVELLA_CONTENT_DIR) / relative, p,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// A theme file with every required field, for tests to vary one thing at a time.
inline nlohmann::json MinimalTheme(int id = 0) {
    nlohmann::json j = nlohmann::json::parse(R"({
        "ID": 0, "name": "Test",
        "Color1": "#3E9BEF", "Color2": "#8CCBFF", "Color3": "#FFE0C4", "fogColor": "#FFE0C4",
        "PlatformColor1": "#FF6F61", "PlatformColor2": "#FFC857",
        "scoreCounterColor": "#FFFFFF", "scoreCounterShadowColor": "#00000066", "levelCompleteColor": "#FF6F61", "levelIncompleteColor": "#B9C3D6",
        "platformMaterial": {"variants": [["PlatformColor2", "PlatformColor1"]]},
        "skybox": {},
        "stackObjects": ["Block", "BlockAlt"],
        "palette": {}
    })");
    // The shipped templates name the palette of the shipped theme.
    std::ifstream shipped(std::filesystem::path(TORVELLA_CONTENT_DIR) / "themes/daybreak.json");
    j["palette"] = nlohmann::json::parse(shipped, nullptr, true, true)["palette"];
    j["ID"] = id;
    j["name"] = "Test " + std::to_string(id);
    return j;
}

// The theme a description or a content file holds; a test that needs it
// fails with the error lines when it does not load.
inline std::shared_ptr<Zentrova::Torvella::Themes::Theme> Read(const nlohmann::json& j,
                                                               const std::string& file = "content/themes/test.json") {
    Engine::ContentErrors errors;
    auto t = Zentrova::Torvella::Themes::Theme::FromJson(Engine::JsonReader(j, file), errors);
    EXPECT_TRUE(t) << errors.Text();
    return t;
}
inline std::shared_ptr<Zentrova::Torvella::Themes::Theme> Load(const std::string& relative) {
    Engine::ContentErrors errors;
    auto t = Zentrova::Torvella::Themes::Theme::Load(relative, errors);
    EXPECT_TRUE(t) << errors.Text();
    return t;
}

// Every template file of the content folder, which must load cleanly.
inline Zentrova::Torvella::Themes::TemplateLibrary Templates(const Zentrova::Torvella::Themes::Theme& theme) {
    Engine::ContentErrors errors;
    auto library = Zentrova::Torvella::Themes::TemplateLibrary::LoadAll(theme, errors);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    return library;
}
// One template file's text added to `library`, which must load cleanly.
inline void Add(Zentrova::Torvella::Themes::TemplateLibrary& library, const nlohmann::json& file,
                const std::string& name, const Zentrova::Torvella::Themes::Theme& theme) {
    Engine::ContentErrors errors;
    EXPECT_TRUE(library.Add(Engine::JsonReader(file, name), theme, errors)) << errors.Text();
}

}  // namespace ThemeTestSupport
