/*
 * Runs the built game once through the shell under a virtual display, then decodes the picture it
 * saved and samples its pixels. The run's data, picture and console output share one folder named
 * by process id, so tests running side by side do not meet. A failed ASSERT leaves the test before
 * the last line and so keeps that folder for reading.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The real program renders a frame under a virtual display and saves it; the
// picture must show a scene, not a cleared or black buffer.
TEST(ScreenshotGame, FirstSecondsOfTheGameAreNotBlank) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    auto dir = std::filesystem::temp_directory_path() / ("torvella-shot-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto png = dir / "game.png";
    std::string cmd = "'" TORVELLA_SOURCE_DIR "/tests/support/with-xvfb.sh' 720x1280x24 " +
                      std::string(TORVELLA_BINARY) + " --data-dir " + (dir / "data").string() +
                      " --seed 3 --log-level error --screenshot " + png.string() + " --at 1 >" +
                      (dir / "out.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_EQ(status, 0) << "see " << (dir / "out.txt");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    std::set<unsigned> colours;
    size_t dark = 0;
    // A step of 7 does not divide the width of 540, so the sampled columns shift by one from row
    // to row.
    for (int i = 0; i < w * h; i += 7) {
        const unsigned char* p = pixels + 3 * i;
        // Six bits a channel: shades less than four levels apart can count as one colour.
        colours.insert((p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2));
        dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 200u);
    EXPECT_LT(dark, static_cast<size_t>(w * h / 7 / 4));  // not a black frame
    std::filesystem::remove_all(dir);
}

}  // namespace
