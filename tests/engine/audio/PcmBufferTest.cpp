/*
 * Writes a small buffer as a WAV file and checks the raw bytes against the format's header layout,
 * then the samples behind it. It also checks that a path that cannot be written returns false and
 * is named in the log.
 */
#include "engine/audio/PcmBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

namespace {

// WAV numbers are little-endian, so this starts at the highest byte. The cast keeps bytes above
// 0x7f from being sign-extended into the bits above.
uint32_t Read32(const std::vector<char>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

}  // namespace

TEST(PcmBufferTest, WritesAWavThatReadsBack) {
    Engine::PcmBuffer pcm;
    // Five 16-bit samples, both extremes included, make 10 bytes of data.
    pcm.samples = {0, 1000, -1000, 32767, -32768};
    const auto path = std::filesystem::temp_directory_path() / "torvella_pcm_test.wav";
    ASSERT_TRUE(pcm.WriteWav(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);

    ASSERT_EQ(bytes.size(), 44u + 10u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(Read32(bytes, 4), 36u + 10u);
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(Read32(bytes, 24), 44100u);  // sample rate
    EXPECT_EQ(Read32(bytes, 28), 88200u);  // bytes per second, mono 16-bit
    EXPECT_EQ(std::string(bytes.data() + 36, 4), "data");
    EXPECT_EQ(Read32(bytes, 40), 10u);
    std::vector<int16_t> back(5);
    std::memcpy(back.data(), bytes.data() + 44, 10);
    EXPECT_EQ(back, pcm.samples);

    Engine::LogCapture log;
    EXPECT_FALSE(pcm.WriteWav("/nonexistent-folder/x.wav"));
    EXPECT_TRUE(log.Contains("/nonexistent-folder/x.wav"));
}
