/*
 * Finds and loads JSON content, then reads typed values from it with errors that name the file,
 * the path and what was expected. Load takes its text from Source, which prefers the current
 * scene's service and otherwise uses one shared folder source kept in step with Root. A JsonReader
 * points at one parsed value; keyed reads look the key up, make a reader for the value below and
 * let its As method check the type. The readers own no JSON, so the parsed document must outlive
 * them.
 */
#include "engine/core/Content.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/ContentSource.h"
#include "engine/core/Scene.h"

namespace Engine {

namespace {
// Local to the function so that it exists on first use, even during static initialisation.
std::filesystem::path& RootOverride() {
    static std::filesystem::path p;
    return p;
}

std::atomic<uint64_t> gDefaultUses{0};

FolderContentSource& DefaultSource() {
    static FolderContentSource source(Content::Root());
    // Assigned in place when the root changes, so references handed out earlier still point at the
    // one source object.
    if (source.root() != Content::Root()) source = FolderContentSource(Content::Root());
    ++gDefaultUses;
    return source;
}
}  // namespace

namespace Content {

std::filesystem::path InstalledRoot() {
    // An installed program finds its content beside itself: <prefix>/bin/torvella reads
    // <prefix>/share/torvella/content.
    std::error_code ec;
    // The error_code form makes a missing link end in an empty path instead of an exception.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    // Two parents strip the program name and its folder: /opt/x/bin/torvella gives
    // /opt/x/share/torvella/content.
    const std::filesystem::path content = exe.parent_path().parent_path() / "share" / "torvella" / "content";
    return std::filesystem::is_directory(content, ec) ? content : std::filesystem::path();
}

std::filesystem::path Root() {
    if (!RootOverride().empty()) return RootOverride();
    // Read again on each call that has no override; a variable set to nothing counts as unset.
    if (const char* env = std::getenv("TORVELLA_CONTENT"); env && *env) return env;
    // Looked up once per process, so content installed later goes unnoticed until a restart.
    static const std::filesystem::path installed = InstalledRoot();
    if (!installed.empty()) return installed;
    return TORVELLA_CONTENT_DIR;
}

// An empty path removes the override.
void SetRoot(std::filesystem::path root) {
    RootOverride() = std::move(root);
}

uint64_t DefaultSourceUses() {
    return gDefaultUses.load();
}

// Looked up for each read, so a change of scene changes the source at once.
ContentSource& Source() {
    if (Scene* scene = Scene::Current())
        if (ContentSource* source = scene->services().Get<ContentSource>()) return *source;
    return DefaultSource();
}

bool Exists(const std::string& relative) {
    return Source().Exists(relative);
}

std::optional<std::string> ReadText(const std::string& relative) {
    return Source().Read(relative);
}

nlohmann::json Load(const std::string& relative) {
    std::string name = "content/" + relative;
    std::optional<std::string> text = Source().Read(relative);
    if (!text) throw ContentError(name + ": cannot be read (missing file?)");
    try {
        // The true keeps parse exceptions on, which the catch below turns into ContentError.
        return nlohmann::json::parse(*text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message carries the line and column.
        throw ContentError(name + ": not valid JSON: " + e.what());
    }
}

std::vector<std::string> AllFiles() {
    std::vector<std::string> out;
    // The length test leaves out a file named just .json, and the order is the one List gives.
    for (std::string& path : Source().List())
        if (path.size() > 5 && path.ends_with(".json")) out.push_back(std::move(path));
    return out;
}

}  // namespace Content

// Keeps a pointer to j, so j must outlive this reader and the readers made from it; never pass a
// temporary.
JsonReader::JsonReader(const nlohmann::json& j, std::string file, std::string path)
    : j_(&j), file_(std::make_shared<const std::string>(std::move(file))), path_(std::move(path)) {}

// At the root, path_ is empty and speed becomes /speed; below /levels/3 it becomes
// /levels/3/speed.
std::string JsonReader::KeyPath(std::string_view key) const {
    return path_ + "/" + std::string(key);
}

std::string JsonReader::Where() const {
    return *file_ + ": " + (path_.empty() ? "/" : path_);
}

std::string JsonReader::Describe(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array: {
            if (v.empty()) return "an empty list";
            // A short list of numbers (a colour, a position) is shown as it is.
            const bool numbers =
                v.size() <= 4 && std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_number(); });
            if (!numbers) return "an array";
            std::string out = "an array [";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].dump();
            return out + "]";
        }
        case nlohmann::json::value_t::string:
            // Replacing bad UTF-8 keeps dump from throwing while an error message is being built.
            return "the text " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case nlohmann::json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        default:
            return v.dump();
    }
}

std::string JsonReader::ErrorAt(std::string_view key, std::string_view expected, std::string_view found) const {
    return *file_ + ": " + KeyPath(key) + ": expected " + std::string(expected) + ", found " + std::string(found);
}

std::string JsonReader::ErrorHere(std::string_view expected, std::string_view found) const {
    return Where() + ": expected " + std::string(expected) + ", found " + std::string(found);
}

std::string JsonReader::ErrorHere(std::string_view expected) const {
    return ErrorHere(expected, Describe(*j_));
}

void JsonReader::Fail(std::string_view key, std::string_view expected, std::string_view found) const {
    throw ContentError(ErrorAt(key, expected, found));
}

void JsonReader::FailHere(std::string_view expected) const {
    throw ContentError(ErrorHere(expected));
}

// Stricter than Has, which answers false for a value that is not an object. A key holding null
// counts as present, so it does not get the default.
bool JsonReader::Present(std::string_view key) const {
    if (!j_->is_object()) FailHere("an object");
    return j_->find(key) != j_->end();
}

bool JsonReader::Has(std::string_view key) const {
    return j_->is_object() && j_->find(key) != j_->end();
}

// Returns nullptr only for a missing key that is not required; the pointer belongs to the parsed
// document.
const nlohmann::json* JsonReader::Get(std::string_view key, bool required, std::string_view expected) const {
    if (!j_->is_object()) FailHere("an object");
    auto it = j_->find(key);
    if (it == j_->end()) {
        if (required) Fail(key, expected, "nothing (missing)");
        return nullptr;
    }
    return &*it;
}

JsonReader JsonReader::At(std::string_view key) const {
    return JsonReader(*Get(key, true, "a value"), file_, KeyPath(key));
}

// ---- this value ----

bool JsonReader::AsBool() const {
    if (!j_->is_boolean()) FailHere("true or false");
    return j_->get<bool>();
}

namespace {
// An authored number must fit what it is read as: a whole number beyond int would
// wrap, one beyond float's range would read as infinite.
bool IsInt(const nlohmann::json& v) {
    // Unsigned comes first because 18446744073709551615 read as int64_t would become -1 and pass
    // the range test.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    // A number written 3.0 is stored as floating point and refused.
    if (!v.is_number_integer()) return false;
    const int64_t i = v.get<int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}
bool IsFloat(const nlohmann::json& v) {
    // Tested after narrowing: 1e39 is finite as a double but not as a float.
    return v.is_number() && std::isfinite(v.get<float>());
}
bool IsDouble(const nlohmann::json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}
}  // namespace

int JsonReader::AsInt() const {
    if (!IsInt(*j_)) FailHere("a whole number");
    return j_->get<int>();
}

float JsonReader::AsFloat() const {
    if (!IsFloat(*j_)) FailHere("a number");
    return j_->get<float>();
}

double JsonReader::AsDouble() const {
    if (!IsDouble(*j_)) FailHere("a number");
    return j_->get<double>();
}

std::string JsonReader::AsString() const {
    if (!j_->is_string()) FailHere("a text");
    return j_->get<std::string>();
}

namespace {
bool IsNumArray(const nlohmann::json& v, size_t n) {
    // The length must match exactly, and one entry beyond float's range fails the whole list.
    if (!v.is_array() || v.size() != n) return false;
    return std::all_of(v.begin(), v.end(), [](const auto& e) { return IsFloat(e); });
}
}  // namespace

glm::vec2 JsonReader::AsVec2() const {
    if (!IsNumArray(*j_, 2)) FailHere("[x, y] numbers");
    return {(*j_)[0].get<float>(), (*j_)[1].get<float>()};
}

glm::vec3 JsonReader::AsVec3() const {
    if (!IsNumArray(*j_, 3)) FailHere("[x, y, z] numbers");
    return {(*j_)[0].get<float>(), (*j_)[1].get<float>(), (*j_)[2].get<float>()};
}

// Reports a value that is no colour through ok, leaving the error to the caller.
glm::vec4 JsonReader::ParseColor(const nlohmann::json& v, bool& ok) {
    ok = true;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        // The digits are checked first, because stoi would stop at a bad one without complaint: 1G
        // would read as 1.
        if ((s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            // In #FF8000, byte(2) reads 80, which is 128 / 255, about 0.502.
            auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
        }
    } else if (IsNumArray(v, 3) || IsNumArray(v, 4)) {
        // List entries are taken as they are, with no scaling or clamping; a missing alpha is 1.
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    }
    ok = false;
    return {};
}

glm::vec4 JsonReader::AsColor() const {
    bool ok;
    glm::vec4 c = ParseColor(*j_, ok);
    if (!ok) FailHere("a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
    return c;
}

// ---- by key ----

float JsonReader::Float(std::string_view key) const {
    // Checked here first so that the error for a missing key says a number was expected; At alone
    // would say a value. The other required reads do the same.
    Get(key, true, "a number");
    return At(key).AsFloat();
}

float JsonReader::Float(std::string_view key, float def) const {
    return Present(key) ? At(key).AsFloat() : def;
}

double JsonReader::Double(std::string_view key, double def) const {
    return Present(key) ? At(key).AsDouble() : def;
}

int JsonReader::Int(std::string_view key) const {
    Get(key, true, "a whole number");
    return At(key).AsInt();
}

int JsonReader::Int(std::string_view key, int def) const {
    return Present(key) ? At(key).AsInt() : def;
}

bool JsonReader::Bool(std::string_view key) const {
    Get(key, true, "true or false");
    return At(key).AsBool();
}

bool JsonReader::Bool(std::string_view key, bool def) const {
    return Present(key) ? At(key).AsBool() : def;
}

std::string JsonReader::String(std::string_view key) const {
    Get(key, true, "a text");
    return At(key).AsString();
}

std::string JsonReader::String(std::string_view key, std::string_view def) const {
    return Present(key) ? At(key).AsString() : std::string(def);
}

glm::vec2 JsonReader::Vec2(std::string_view key, glm::vec2 def) const {
    return Present(key) ? At(key).AsVec2() : def;
}

glm::vec3 JsonReader::Vec3(std::string_view key) const {
    Get(key, true, "[x, y, z] numbers");
    return At(key).AsVec3();
}

glm::vec3 JsonReader::Vec3(std::string_view key, glm::vec3 def) const {
    return Present(key) ? At(key).AsVec3() : def;
}

glm::vec4 JsonReader::Color(std::string_view key) const {
    Get(key, true, "a colour");
    return At(key).AsColor();
}

glm::vec4 JsonReader::Color(std::string_view key, glm::vec4 def) const {
    return Present(key) ? At(key).AsColor() : def;
}

JsonReader JsonReader::Child(std::string_view key) const {
    const nlohmann::json* v = Get(key, true, "an object");
    if (!v->is_object()) Fail(key, "an object", Describe(*v));
    return JsonReader(*v, file_, KeyPath(key));
}

std::optional<JsonReader> JsonReader::OptionalChild(std::string_view key) const {
    // Has makes this nullopt when this value is not an object; a key that is there but holds
    // something else, even null, throws in Child.
    if (!Has(key)) return std::nullopt;
    return Child(key);
}

std::vector<JsonReader> JsonReader::Array(std::string_view key) const {
    const nlohmann::json* v = Get(key, true, "a list");
    if (!v->is_array()) Fail(key, "a list", Describe(*v));
    return At(key).Elements();
}

std::vector<JsonReader> JsonReader::Elements() const {
    if (!j_->is_array()) FailHere("a list");
    std::vector<JsonReader> out;
    out.reserve(j_->size());
    // Below shares the file name instead of copying it; an empty list gives an empty result.
    for (size_t i = 0; i < j_->size(); ++i) out.push_back(Below((*j_)[i], path_ + "/" + std::to_string(i)));
    return out;
}

std::vector<std::pair<std::string, JsonReader>> JsonReader::Members() const {
    if (!j_->is_object()) FailHere("an object");
    std::vector<std::pair<std::string, JsonReader>> out;
    // nlohmann::json keeps object keys sorted, so members come in key order and not in the order
    // of the file.
    for (auto it = j_->begin(); it != j_->end(); ++it)
        out.emplace_back(it.key(), JsonReader(it.value(), file_, path_ + "/" + it.key()));
    return out;
}

}  // namespace Engine
