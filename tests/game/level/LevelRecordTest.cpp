/*
 * Checks that a list of level records survives being written to bytes and read back, and that
 * damaged bytes are refused whole. TwoLevels builds the sample, WriteList turns it into bytes, and
 * ReadList must return either an equal list or an empty one with an error logged. The damage cases
 * work on copies of one good byte string, so their offsets depend on the exact names and record
 * counts in TwoLevels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/level/Level.h"

namespace {

using Zentrova::Torvella::Level::PlatformValues;
using LevelRecord = Zentrova::Torvella::Level::Level;

// The travel time follows from the speed: 90 gives 180 / 90 = 2 and 120 gives 1.5. Speed must not
// be zero.
PlatformValues Values(float speed, float delay, float start) {
    PlatformValues v;
    v.SetSpeed(speed);
    v.SetTimeToTravel(180.0f / speed);
    v.SetDirection(-1);
    v.SetDelay(delay);
    v.SetDelayAfterLevelStart(start);
    return v;
}

// The scene ends with this function, but the records carry the block names as strings. Spare is
// one chunk more than the timing records, so Order must stop at two names. The empty record covers
// counts of zero.
std::vector<LevelRecord> TwoLevels() {
    Engine::Scene scene;
    Engine::GameObject* a = scene.CreateObject("Block");
    Engine::GameObject* b = scene.CreateObject("BlockAlt");
    Engine::GameObject* c = scene.CreateObject("Spare");
    Engine::GameObject* chunks[] = {a, b, c};
    // Order takes the names of as many chunks as there are records.
    LevelRecord first({Values(90, 1.5f, 0), Values(120, 0, 0.4f)}, chunks);
    LevelRecord empty;
    return {first, empty};
}

TEST(LevelRecord, RoundTripsOrderAndTimingRecords) {
    const std::vector<LevelRecord> levels = TwoLevels();
    EXPECT_EQ(levels[0].Order, (std::vector<std::string>{"Block", "BlockAlt"}));
    Engine::LogCapture log;
    EXPECT_EQ(LevelRecord::ReadList(LevelRecord::WriteList(levels)), levels);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

std::string Patched(std::string bytes, size_t at, uint32_t value) {
    // Writes the value lowest byte first, so 0x7FFFFFFF becomes FF FF FF 7F.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    return bytes;
}

TEST(LevelRecord, DamagedRecordsGiveAnEmptyListAndAnError) {
    const std::string good = LevelRecord::WriteList(TwoLevels());
    // Layout: level count (0), first level's name count (4), length of "Block" (8).
    const size_t firstRecord = 4 + 4 + (4 + 5) + (4 + 8) + 4;
    std::string nan = good;
    const float bad = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan[firstRecord + 8], &bad, 4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // With these names firstRecord is 4 + 4 + 9 + 12 + 4 = 33. A cut at 14 leaves two letters of
    // Block, and the record count starts at 29.
    const Case cases[] = {
        {"nothing", ""},
        {"level count alone", good.substr(0, 4)},
        {"cut in a name", good.substr(0, 14)},
        {"cut in a timing record", good.substr(0, firstRecord + 10)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"bytes left over", good + "xyz"},
        {"a huge level count", Patched(good, 0, 0xFFFFFFFFu)},
        {"a name running past the end", Patched(good, 8, 1u << 30)},
        {"a huge record count", Patched(good, firstRecord - 4, 0x7FFFFFFFu)},
        {"a value that is not a number", nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::LogCapture log;
        EXPECT_TRUE(LevelRecord::ReadList(c.bytes).empty());
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("\"Levels\""));
    }
    // Cut anywhere, it never reads past the end.
    for (size_t n = 0; n < good.size(); ++n) {
        Engine::LogCapture log;
        EXPECT_TRUE(LevelRecord::ReadList(good.substr(0, n)).empty()) << n << " bytes";
    }
}

}  // namespace
