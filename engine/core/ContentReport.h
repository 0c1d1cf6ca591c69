#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class ContentError;
class ContentErrors;
class Scene;

// What the content loaders of one scene found wrong. Content the game cannot
// be played without is fatal: the program prints its lines and stops with
// exit code 2 once the game is built. Content with a sane default is logged
// with what the game does instead, and play goes on. Each line is logged
// once, however often a file is read. One per scene, owned by its services.
class ContentReport {
public:
    static ContentReport& Of(Scene& scene);

    void Fatal(const ContentErrors& errors);
    // `instead` says what the game does without it ("the built-in theme is used").
    void Tolerated(const ContentErrors& errors, std::string_view instead);
    // A thrown error, which can carry several lines (a layout's): each is reported on its own.
    void Tolerated(const ContentError& thrown, std::string_view instead);

    bool HasFatal() const { return !fatal_.empty(); }
    const std::vector<std::string>& fatal() const { return fatal_; }
    const std::vector<std::string>& tolerated() const { return tolerated_; }

private:
    std::vector<std::string> fatal_;
    std::vector<std::string> tolerated_;
    std::set<std::string, std::less<>> seen_;
};

}  // namespace Engine
