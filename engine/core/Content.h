#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A content file that cannot be used. The message names the file, the path
// inside it and what was expected, e.g.
//   content/levels/slow.json: /levels/3/speed: expected a number above 0, found -1
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ContentSource;

// Content is read through the current scene's ContentSource (a service the platform
// provides); code that runs with no scene, or a scene without one, reads the desktop
// default folder below.
namespace Content {
// The desktop default folder: TORVELLA_CONTENT from the environment, else the content
// installed beside the program (<prefix>/share/torvella/content), else the source tree the
// build was configured with (SetRoot overrides all three).
std::filesystem::path Root();
// The installed content beside the running program; empty when there is none.
std::filesystem::path InstalledRoot();
void SetRoot(std::filesystem::path root);
// The source content is read from now.
ContentSource& Source();
// How often content fell through to the default folder (no scene, or a scene without
// a content source): a game on another platform must never need it.
uint64_t DefaultSourceUses();
// Parses content/<relative>; throws ContentError (missing file, bad JSON with its line).
nlohmann::json Load(const std::string& relative);
// The file's bytes as they are; nullopt when there is none.
std::optional<std::string> ReadText(const std::string& relative);
bool Exists(const std::string& relative);
// Every .json file of the content (content paths, sorted).
std::vector<std::string> AllFiles();
}  // namespace Content

// Typed, path-tracking reads from a JSON value. Every failed read throws a
// ContentError that says where and what was expected; reads with a default
// accept a missing key but still fail on a wrong type.
class JsonReader {
public:
    JsonReader(const nlohmann::json& j, std::string file, std::string path = "");
    // A value below this one, at `path` of the same file (no lookup, no checks).
    JsonReader Below(const nlohmann::json& value, std::string path) const {
        return JsonReader(value, file_, std::move(path));
    }

    const nlohmann::json& json() const { return *j_; }
    const std::string& file() const { return *file_; }
    const std::string& path() const { return path_; }
    bool Has(std::string_view key) const;

    float Float(std::string_view key) const;
    float Float(std::string_view key, float def) const;
    double Double(std::string_view key, double def) const;
    int Int(std::string_view key) const;
    int Int(std::string_view key, int def) const;
    bool Bool(std::string_view key) const;
    bool Bool(std::string_view key, bool def) const;
    std::string String(std::string_view key) const;
    std::string String(std::string_view key, std::string_view def) const;
    glm::vec2 Vec2(std::string_view key, glm::vec2 def) const;
    glm::vec3 Vec3(std::string_view key) const;
    glm::vec3 Vec3(std::string_view key, glm::vec3 def) const;
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
    glm::vec4 Color(std::string_view key) const;
    glm::vec4 Color(std::string_view key, glm::vec4 def) const;

    JsonReader Child(std::string_view key) const;  // must be an object
    std::optional<JsonReader> OptionalChild(std::string_view key) const;
    std::vector<JsonReader> Array(std::string_view key) const;        // must be an array
    std::vector<JsonReader> Elements() const;                         // this value as array
    std::vector<std::pair<std::string, JsonReader>> Members() const;  // this value as object

    // The value under `key`, whatever its kind; fails when it is missing.
    JsonReader At(std::string_view key) const;

    // Reads this value itself.
    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    double AsDouble() const;
    std::string AsString() const;
    glm::vec2 AsVec2() const;
    glm::vec3 AsVec3() const;
    glm::vec4 AsColor() const;

    [[noreturn]] void Fail(std::string_view key, std::string_view expected, std::string_view found) const;
    [[noreturn]] void FailHere(std::string_view expected) const;
    // The error lines Fail and FailHere throw, for code that collects them instead.
    std::string ErrorAt(std::string_view key, std::string_view expected, std::string_view found) const;
    std::string ErrorHere(std::string_view expected, std::string_view found) const;
    std::string ErrorHere(std::string_view expected) const;
    // "content/levels/slow.json: /levels/3".
    std::string Where() const;
    static std::string Describe(const nlohmann::json& v);
    static glm::vec4 ParseColor(const nlohmann::json& v, bool& ok);

private:
    // Whether the key is there; fails when this value is not an object.
    bool Present(std::string_view key) const;
    const nlohmann::json* Get(std::string_view key, bool required, std::string_view expected) const;
    std::string KeyPath(std::string_view key) const;
    const nlohmann::json* j_;
    JsonReader(const nlohmann::json& j, std::shared_ptr<const std::string> file, std::string path)
        : j_(&j), file_(std::move(file)), path_(std::move(path)) {}
    // Shared by every reader of one file: readers are made for every value read.
    std::shared_ptr<const std::string> file_;
    std::string path_;
};

}  // namespace Engine
