// Engine::JsonReader over any JSON: every typed read of every member, at every depth.
#include "engine/core/Content.h"
#include "fuzz/JsonInput.h"

namespace {

using Engine::JsonReader;

void Walk(const JsonReader& r, int depth);

// Wraps each typed read in its own Fuzz::Read, so a ContentError from one, such as Float on a
// text, ends that read alone and the rest still run. Calls with a second argument exercise the
// fallback form of the same read.
void ReadMember(const JsonReader& r, const std::string& key, int depth) {
    Fuzz::Read([&] { (void)r.Float(key); });
    Fuzz::Read([&] { (void)r.Float(key, 1.0f); });
    Fuzz::Read([&] { (void)r.Double(key, 1.0); });
    Fuzz::Read([&] { (void)r.Int(key); });
    Fuzz::Read([&] { (void)r.Int(key, 1); });
    Fuzz::Read([&] { (void)r.Bool(key); });
    Fuzz::Read([&] { (void)r.Bool(key, true); });
    Fuzz::Read([&] { (void)r.String(key); });
    Fuzz::Read([&] { (void)r.String(key, "x"); });
    Fuzz::Read([&] { (void)r.Vec2(key, {}); });
    Fuzz::Read([&] { (void)r.Vec3(key); });
    Fuzz::Read([&] { (void)r.Vec3(key, {}); });
    Fuzz::Read([&] { (void)r.Color(key); });
    Fuzz::Read([&] { (void)r.Color(key, {}); });
    Fuzz::Read([&] { (void)r.OptionalChild(key); });
    Fuzz::Read([&] { Walk(r.Child(key), depth + 1); });
    Fuzz::Read([&] {
        for (const JsonReader& e : r.Array(key)) Walk(e, depth + 1);
    });
}

void Walk(const JsonReader& r, int depth) {
    // Bounds the recursion with Walk and ReadMember calling each other: the root is depth 0, so
    // values down to depth 8 are read and a call at depth 9 returns at once.
    if (depth > 8) return;
    Fuzz::Read([&] { (void)r.AsFloat(); });
    Fuzz::Read([&] { (void)r.AsInt(); });
    Fuzz::Read([&] { (void)r.AsString(); });
    Fuzz::Read([&] {
        for (const JsonReader& e : r.Elements()) Walk(e, depth + 1);
    });
    Fuzz::Read([&] {
        for (const auto& [key, member] : r.Members()) {
            (void)member;
            // Reads by key through the parent, not through the member at hand. ReadMember catches
            // its own content errors, so a bad member does not end the loop.
            ReadMember(r, key, depth);
        }
    });
    // A key that is not there, as every optional field of a loader is.
    ReadMember(r, "missing", depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer silences the log once per process, on the first input.
    static const bool quiet = (Fuzz::QuietLog(), true);
    (void)quiet;
    auto j = Fuzz::ParseContent(std::string(reinterpret_cast<const char*>(data), size));
    if (!j) return 0;
    Walk(JsonReader(*j, Fuzz::kFile), 0);
    return 0;
}
