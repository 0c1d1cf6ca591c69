#pragma once
#include <string_view>

// The native host's command protocol: command codes, the answer flag, and the ids the
// publisher's switch-state server knows this game by.
struct Const {
    static constexpr int NATIVE_CMD_INIT = 1;
    static constexpr int NATIVE_CMD_INIT_AD = 2;  // carries "exit"
    static constexpr int NATIVE_CMD_HIDE_COVER = 3;
    static constexpr int NATIVE_CMD_VIBRATE = 4;
    static constexpr int NATIVE_CMD_SHOW_MORE = 5;
    static constexpr int CMD_SHOW_VIEDO = 6;
    static constexpr int CMD_SHOW_INTERSTITIAL = 7;
    static constexpr int CMD_CLOSE_VIEDO = 8;         // host to game: the video was closed
    static constexpr int CMD_CLOSE_INTERSTITIAL = 9;  // host to game: the interstitial was closed
    static constexpr int CMD_SHOW_BANNER = 10;
    static constexpr int CMD_HIDE_BANNER = 11;
    static constexpr int CMD_CLICK_YINSI = 20;

    static constexpr std::string_view FLAG = "flag";
    static constexpr std::string_view FLAG_TRUE = "1";
    static constexpr std::string_view FLAG_FALSE = "0";

    static constexpr int GAME_ID = 1024;
    static constexpr int PLAT_ID = 1117;
    static constexpr int VERSION_CODE = 1100;
};

// The publisher's feature switches, as the switch-state answer sets them. One set per
// bridge (so per scene), never process-wide.
struct FeatureSwitches {
    bool adShow = false;
    bool permanent_banner = false;
    bool inference_status = false;
    bool little_native_ad = false;
    bool box_status = false;
    bool table_screen = false;
    int table_screen_rate = 50;
    int interstitialRate = 0;
    int notchHeight = 0;
    bool forceToExit = false;
    bool excludeForce = true;
    bool autoVedio = false;
    bool operator==(const FeatureSwitches&) const = default;
};
