#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "modules/character/CharacterSettings.h"

namespace {

namespace fs = std::filesystem;
using Zentrova::Module::Character::CharacterSettings;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    unsigned char* At(int x, int y) { return rgb.data() + 3 * (static_cast<size_t>(y) * w + x); }
    const unsigned char* At(int x, int y) const { return rgb.data() + 3 * (static_cast<size_t>(y) * w + x); }
};

Image Load(const fs::path& png) {
    Image img;
    int n = 0;
    unsigned char* p = stbi_load(png.c_str(), &img.w, &img.h, &n, 3);
    if (!p) return img;
    img.rgb.assign(p, p + static_cast<size_t>(img.w) * img.h * 3);
    stbi_image_free(p);
    return img;
}

// A part of the picture, shrunk by a whole factor (averaging each square).
Image Crop(const Image& src, int x0, int y0, int w, int h, int shrink) {
    Image out;
    out.w = w / shrink;
    out.h = h / shrink;
    out.rgb.assign(static_cast<size_t>(out.w) * out.h * 3, 0);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < shrink; ++dy)
                    for (int dx = 0; dx < shrink; ++dx) sum += src.At(x0 + x * shrink + dx, y0 + y * shrink + dy)[c];
                out.At(x, y)[c] = static_cast<unsigned char>(sum / (shrink * shrink));
            }
    return out;
}

void Paste(Image& sheet, const Image& tile, int x0, int y0) {
    for (int y = 0; y < tile.h; ++y) std::copy(tile.At(0, y), tile.At(0, y) + 3 * tile.w, sheet.At(x0, y0 + y));
}

// Not a cleared, black or single-colour frame.
bool ShowsSomething(const Image& img) {
    std::set<unsigned> colours;
    size_t dark = 0, n = 0;
    for (int y = 0; y < img.h; y += 2)
        for (int x = 0; x < img.w; x += 2, ++n) {
            const unsigned char* p = img.At(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
        }
    return colours.size() > 60 && dark < n / 2;
}

double MeanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / static_cast<double>(a.rgb.size());
}

// The real program, under a virtual display, on a store that already holds the choice
// of a character and a theme (both unlocked), as a player who picked them would have.
struct Shot {
    int character = 0, theme = 0;
    bool inPlay = false;
    fs::path dir;
    fs::path png() const { return dir / "shot.png"; }

    bool Take() const {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        {
            std::unique_ptr<Engine::Storage> store = Engine::Storage::Open(dir / "data");
            Engine::SaveFile& saves = store->Saves();
            saves.SaveInt("SelectedCharacter", character);
            saves.SaveBool("SelectedCharacterRandom", false);
            saves.SaveInt("SelectedTheme", theme);
            saves.SaveBool("SelectRandomTheme", false);
            saves.SaveBool("CharacterUnlocked" + std::to_string(character), true);
            saves.SaveBool("ThemeUnlocked" + std::to_string(theme), true);
        }
        // In play: the bot has stacked a few blocks by then; on the menu (settled by then)
        // the figure stands on the island, facing the player.
        std::string cmd = "'" TORVELLA_SOURCE_DIR "/tests/support/with-xvfb.sh' 720x1280x24 " +
                          std::string(TORVELLA_BINARY) + " --data-dir " + (dir / "data").string() +
                          " --seed 5 --log-level error --screenshot " + png().string() +
                          (inPlay ? " --autoplay 3 --at 5.5" : " --at 3") + " >" + (dir / "out.txt").string() + " 2>&1";
        // Virtual displays started at the same moment can pick the same number: try again.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (std::system(cmd.c_str()) == 0 && fs::exists(png())) return true;
        return false;
    }
};

// Runs the shots a few at a time (each is a program with its own virtual display).
bool TakeAll(const std::vector<Shot>& shots) {
    bool ok = true;
    const size_t batch = 6;
    for (size_t i = 0; i < shots.size(); i += batch) {
        std::vector<std::future<bool>> running;
        for (size_t k = i; k < std::min(shots.size(), i + batch); ++k)
            running.push_back(std::async(std::launch::async, [&shots, k] { return shots[k].Take(); }));
        for (auto& r : running) ok = r.get() && ok;
    }
    return ok;
}

fs::path SheetFolder() {
    fs::path out = fs::path(TORVELLA_BINARY).parent_path() / "screenshots";
    fs::create_directories(out);
    return out;
}

class ScreenshotCharacters : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
        work = fs::temp_directory_path() / ("torvella-sheets-" + std::to_string(getpid()));
        fs::remove_all(work);
        Engine::ContentErrors errors;
        catalogue = CharacterSettings::Load(CharacterSettings::kDefaultFile, errors);
        ASSERT_TRUE(catalogue) << errors.Text();
    }
    void TearDown() override {
        // Kept when something failed: each shot's folder holds the program's output.
        if (!work.empty() && !HasFailure()) fs::remove_all(work);
    }
    fs::path work;
    std::shared_ptr<CharacterSettings> catalogue;
};

// Every theme in play, each with a figure of its own category, side by side on one
// sheet (build/<preset>/screenshots/themes.png).
TEST_F(ScreenshotCharacters, EveryThemeInPlayOnOneSheet) {
    const int themes = static_cast<int>(Engine::Content::Load("themes/catalogue.json")["themes"].size());
    std::vector<Shot> shots;
    for (int t = 0; t < themes; ++t) {
        // The category's first character that is not the default: the theme's own face.
        int id = catalogue->DefaultCharacters.front()->ID;
        for (const auto& c : catalogue->Characters)
            if (c->CategoryInt == t && !catalogue->IsDefaultCharacter(*c) && t > 0) {
                id = c->ID;
                break;
            }
        shots.push_back({id, t, true, work / ("theme" + std::to_string(t))});
    }
    ASSERT_TRUE(TakeAll(shots)) << "see " << work;

    const int shrink = 2, tileW = 540 / shrink, tileH = 960 / shrink, gap = 8;
    Image sheet;
    sheet.w = themes * tileW + (themes + 1) * gap;
    sheet.h = tileH + 2 * gap;
    sheet.rgb.assign(static_cast<size_t>(sheet.w) * sheet.h * 3, 255);
    std::vector<Image> tiles;
    for (int t = 0; t < themes; ++t) {
        SCOPED_TRACE("theme " + std::to_string(t));
        Image shot = Load(shots[static_cast<size_t>(t)].png());
        ASSERT_EQ(shot.w, 540) << "see " << shots[static_cast<size_t>(t)].dir;
        ASSERT_EQ(shot.h, 960);
        Image tile = Crop(shot, 0, 0, 540, 960, shrink);
        EXPECT_TRUE(ShowsSomething(tile));
        Paste(sheet, tile, gap + t * (tileW + gap), gap);
        tiles.push_back(std::move(tile));
    }
    // Distinct at a glance: no two themes give nearly the same picture.
    for (size_t a = 0; a < tiles.size(); ++a)
        for (size_t b = a + 1; b < tiles.size(); ++b)
            EXPECT_GT(MeanDifference(tiles[a], tiles[b]), 20.0) << "themes " << a << " and " << b;
    const fs::path out = SheetFolder() / "themes.png";
    ASSERT_NE(stbi_write_png(out.c_str(), sheet.w, sheet.h, 3, sheet.rgb.data(), sheet.w * 3), 0);
    std::printf("theme sheet: %s\n", out.c_str());
}

// Every figure of the catalogue on the island, side by side on one sheet
// (build/<preset>/screenshots/figures.png).
TEST_F(ScreenshotCharacters, EveryFigureSideBySide) {
    std::vector<Shot> shots;
    for (const auto& c : catalogue->Characters)
        shots.push_back({c->ID, 0, false, work / ("figure" + std::to_string(c->ID))});
    ASSERT_TRUE(TakeAll(shots)) << "see " << work;

    // The figure stands at the middle of the menu view; its square of the picture.
    const int x0 = 150, y0 = 410, w = 240, h = 260, columns = 7, gap = 6;
    const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
    Image sheet;
    sheet.w = columns * w + (columns + 1) * gap;
    sheet.h = rows * h + (rows + 1) * gap;
    sheet.rgb.assign(static_cast<size_t>(sheet.w) * sheet.h * 3, 255);
    std::vector<Image> tiles;
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(catalogue->Characters[i]->Name);
        Image shot = Load(shots[i].png());
        ASSERT_EQ(shot.w, 540) << "see " << shots[i].dir;
        Image tile = Crop(shot, x0, y0, w, h, 1);
        EXPECT_TRUE(ShowsSomething(tile));
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        Paste(sheet, tile, gap + col * (w + gap), gap + row * (h + gap));
        tiles.push_back(std::move(tile));
    }
    // Each figure looks like itself: the same scene with another figure differs.
    for (size_t a = 0; a < tiles.size(); ++a)
        for (size_t b = a + 1; b < tiles.size(); ++b)
            EXPECT_GT(MeanDifference(tiles[a], tiles[b]), 2.0)
                << catalogue->Characters[a]->Name << " and " << catalogue->Characters[b]->Name;
    const fs::path out = SheetFolder() / "figures.png";
    ASSERT_NE(stbi_write_png(out.c_str(), sheet.w, sheet.h, 3, sheet.rgb.data(), sheet.w * 3), 0);
    std::printf("figure sheet: %s\n", out.c_str());
}

}  // namespace
