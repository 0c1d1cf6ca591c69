#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "content/DamagedContent.h"

namespace {

using ContentTest::DamagedContent;
namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out;
};

// The real program on a content folder, headless for a few frames; stderr folded in.
Result RunOn(const fs::path& content, const fs::path& data) {
    const std::string cmd = "TORVELLA_CONTENT='" + content.string() + "' " + TORVELLA_BINARY +
                            " --headless --mute --frames 5 --data-dir '" + data.string() + "' 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The lines of the output that name a place in a content file ("content/x.json: ...").
std::vector<std::string> ContentLines(const std::string& out) {
    static const std::regex place(R"(content/\S+\.json: )");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, place)) lines.push_back(line);
    return lines;
}

// A copy of the shipped content with one file damaged, removed with the test.
class DamagedCopy {
public:
    explicit DamagedCopy(const DamagedContent& d) {
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("torvella-damaged-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::path(TORVELLA_SOURCE_DIR) / "content", root_ / "content", fs::copy_options::recursive);
        const fs::path file = root_ / "content" / d.file;
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::ofstream(file, std::ios::trunc) << ContentTest::Damage(text.str(), d);
    }
    ~DamagedCopy() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path content() const { return root_ / "content"; }
    fs::path data() const { return root_ / "data"; }

private:
    fs::path root_;
};

// The program as a player starts it: a mistake in content it cannot do without is
// one error line with the file and the path, and exit code 2 before the first
// frame; a mistake in content with a stand-in is the same line, and the game plays.
class ContentProgramTest : public ::testing::TestWithParam<DamagedContent> {};

TEST_P(ContentProgramTest, OneLineWithFileAndPathAndTheExitCode) {
    const DamagedContent& d = GetParam();
    DamagedCopy copy(d);
    const Result r = RunOn(copy.content(), copy.data());
    EXPECT_EQ(r.code, d.fatal ? 2 : 0) << r.out;
    const std::vector<std::string> lines = ContentLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].rfind(std::string("[error] ") + d.line, 0), 0u) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Loaders, ContentProgramTest, ::testing::ValuesIn(ContentTest::kDamagedContent),
                         [](const ::testing::TestParamInfo<DamagedContent>& info) { return info.param.name; });

// The shipped content itself starts the game: no content line, exit code 0.
TEST(ContentProgramTest, TheShippedContentStartsCleanly) {
    const fs::path data = fs::temp_directory_path() / ("torvella-shipped-" + std::to_string(getpid()));
    const Result r = RunOn(fs::path(TORVELLA_SOURCE_DIR) / "content", data);
    fs::remove_all(data);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(ContentLines(r.out).empty()) << r.out;
}

}  // namespace
