#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The same scripted moment drawn on the phone's GL (ES 3.0) and the desktop's (3.3 core),
// and drawn again after the GL context was lost and made anew, must look the same.
namespace {

namespace fs = std::filesystem;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Image Load(const fs::path& png) {
    Image im;
    int n = 0;
    unsigned char* p = stbi_load(png.c_str(), &im.width, &im.height, &n, 3);
    if (p) {
        im.rgb.assign(p, p + static_cast<size_t>(im.width) * im.height * 3);
        stbi_image_free(p);
    }
    return im;
}

struct Difference {
    double meanAbs = 0;      // mean absolute difference per channel, 0..255
    double farFraction = 0;  // share of pixels with a channel more than 24 apart
};

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    const size_t pixels = a.rgb.size() / 3;
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        far += worst > 24;
    }
    d.meanAbs = sum / static_cast<double>(pixels * 3);
    d.farFraction = static_cast<double>(far) / static_cast<double>(pixels);
    return d;
}

// Distinct colours (quantised) over a sample of the pixels: a real scene has many.
size_t Colours(const Image& im) {
    std::vector<unsigned> seen;
    for (size_t i = 0; i + 2 < im.rgb.size(); i += 3 * 7) {
        const unsigned char* p = &im.rgb[i];
        seen.push_back((p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2));
    }
    std::sort(seen.begin(), seen.end());
    return static_cast<size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class ScreenshotGlPaths : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("xvfb-run") || !OnPath("Xvfb"))
            GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
        dir_ = fs::temp_directory_path() / ("torvella-glpaths-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }

    // A player's first seconds: the run started from the menu by key, a few taps, blocks
    // swinging in; `extra` script lines are added. Every frame is a fixed step, so each
    // run meets the same moments. Returns the screenshot taken at 3.6 s.
    Image Play(const std::string& name, const std::string& options, const std::string& extra) {
        fs::path png = dir_ / (name + ".png");
        fs::path script = dir_ / (name + ".txt");
        std::ofstream(script) << "2.0 key LeftShift\n3.1 tap\n"
                              << extra << "3.6 screenshot " << png.string() << "\n3.7 quit\n";
        fs::path out = dir_ / (name + ".out");
        std::string cmd = "xvfb-run -a -s '-screen 0 720x1280x24' " + std::string(TORVELLA_BINARY) + " --data-dir " +
                          (dir_ / (name + "-data")).string() +
                          " --seed 5 --now 2026-12-23T09:30:00Z --fixed-step --mute --script " + script.string() + " " +
                          options + " >" + out.string() + " 2>&1";
        int status = std::system(cmd.c_str());
        // The game quiets the console once it runs; the player's log file keeps every line.
        std::stringstream text;
        text << std::ifstream(out).rdbuf() << std::ifstream(dir_ / (name + "-data") / "torvella.log").rdbuf();
        output_[name] = text.str();
        EXPECT_EQ(status, 0) << text.str();
        Image im = Load(png);
        EXPECT_EQ(im.width, 540) << name << ": " << text.str();
        EXPECT_EQ(im.height, 960) << name;
        return im;
    }
    const std::string& Output(const std::string& name) { return output_[name]; }

    fs::path dir_;
    std::map<std::string, std::string> output_;
};

TEST_F(ScreenshotGlPaths, TheSameMomentLooksTheSameOnOpenGlEsAndDesktopGl) {
    Image core = Play("core", "", "");
    Image es = Play("es", "--gles", "");
    ASSERT_FALSE(core.rgb.empty());
    ASSERT_EQ(core.rgb.size(), es.rgb.size());
    EXPECT_NE(Output("core").find("Core Profile"), std::string::npos) << Output("core");
    EXPECT_NE(Output("es").find("OpenGL ES"), std::string::npos) << Output("es");
    for (const char* name : {"core", "es"})
        EXPECT_EQ(Output(name).find("[error]"), std::string::npos) << name << ": " << Output(name);
    EXPECT_GT(Colours(es), 200u);  // a scene, not a cleared buffer
    Difference d = Compare(core, es);
    std::printf("GL 3.3 core vs ES 3.0: mean abs difference %.4f, far pixels %.5f\n", d.meanAbs, d.farFraction);
    EXPECT_LT(d.meanAbs, 1.0);
    EXPECT_LT(d.farFraction, 0.005);
}

TEST_F(ScreenshotGlPaths, AFrameAfterTheSurfaceIsLostAndRestoredLooksTheSame) {
    for (const char* profile : {"", "--gles"}) {
        SCOPED_TRACE(*profile ? profile : "desktop GL");
        const std::string tag = *profile ? "es" : "core";
        Image plain = Play(tag + "-plain", profile, "");
        // Lost mid-run, with the interface, the tower, the figure and text drawn before.
        Image reset = Play(tag + "-reset", profile, "3.3 surface-reset\n");
        ASSERT_FALSE(plain.rgb.empty());
        ASSERT_EQ(plain.rgb.size(), reset.rgb.size());
        const std::string& log = Output(tag + "-reset");
        EXPECT_NE(log.find("The GL context was lost and made again"), std::string::npos) << log;
        // The game hears of it, in order.
        const size_t lost = log.find("App surface lost"), restored = log.find("App surface restored");
        EXPECT_NE(lost, std::string::npos) << log;
        EXPECT_NE(restored, std::string::npos) << log;
        EXPECT_LT(lost, restored);
        EXPECT_EQ(Output(tag + "-reset").find("[error]"), std::string::npos) << Output(tag + "-reset");
        EXPECT_GT(Colours(reset), 200u);
        Difference d = Compare(plain, reset);
        std::printf("%s before vs after a surface reset: mean abs difference %.4f, far pixels %.5f\n", tag.c_str(),
                    d.meanAbs, d.farFraction);
        EXPECT_LT(d.meanAbs, 1.0);
        EXPECT_LT(d.farFraction, 0.005);
    }
}

}  // namespace
