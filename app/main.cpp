/*
 * Turns the command line into options and picks one way to run: a parse error exits with 2, help
 * comes before making icons, and that before the game.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/IconMaker.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Torvella::Options options;
    if (auto error = Torvella::ParseOptions(args, options)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Torvella::UsageText().c_str(), stdout);
        return 0;
    }
    if (!options.iconDir.empty()) return Torvella::MakeIcons(options);
    return Torvella::RunGame(options);
}
