/*
 * Checks the tables that fill C++ records from JSON objects. A static table binds keys to members
 * together with their checks; applying it to a reader writes what is authored into the record and
 * gathers the mistakes as lines in a ContentErrors. The first tests go through Read, which applies
 * the table of Sample, and compare both the record and the lines. The last one builds a table out
 * of those of a game object and a camera, so it needs a live scene in which paths can be looked
 * up.
 */
#include "engine/core/Fields.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "support/ContentChecks.h"

namespace {

using Engine::ContentErrors;
using Engine::FieldContext;
using Engine::Fields;
using Engine::JsonReader;

enum class Side { Left, Right };
constexpr std::pair<std::string_view, Side> kSides[] = {{"Left", Side::Left}, {"Right", Side::Right}};
// The unnamed parameter only picks the overload by its type. The names in kSides are also the ones
// an error lists ("expected Left or Right"), and the true lets a number stand for a value, as
// "side": 0 does for Left.
Engine::EnumNames<Side> FieldEnumNames(Side) {
    return {kSides, true};
}

// Read both as a single member and as the element of a list, so its own check has to show up under
// the longer path: a count of 0 is reported at /entry/inner/count.
struct Inner {
    int count = 1;
    // The table is a function-local static: built on the first call and then shared, so the
    // returned reference stays valid for later callers.
    static const Fields<Inner>& AuthoredFields() {
        static const Fields<Inner> fields = Fields<Inner>().Add("count", &Inner::count, Engine::AtLeast(1));
        return fields;
    }
};

// A record with one field of each kind the loader reads.
struct Sample {
    // The defaults are mostly not zero, so a test can tell a member that kept its default from one
    // that was merely cleared.
    float speed = 90;
    // The one required key. A text that tests some other mistake must author it too, or a second
    // line about the missing lanes joins the expected one.
    int lanes = 3;
    bool loop = false;
    std::string name = "default";
    glm::vec3 offset{0.0f, 1.0f, 0.0f};
    glm::vec4 tint{1.0f};
    Side side = Side::Right;
    std::vector<std::string> tags;
    // Starts filled, so that an authored null is seen to empty it; an absent key would leave the
    // 5.
    std::optional<float> limit = 5.0f;
    Inner inner;
    std::vector<Inner> inners;
    // Tied together by the rule on "high". Authoring only "low": 5 breaks it, because high stays
    // at 2.
    float low = 1, high = 2;
    int custom = 0;

    static const Fields<Sample>& AuthoredFields() {
        using S = Sample;
        // The order of the calls is the order of reading and so of the error lines: a bad speed is
        // listed before bad lanes. Moving an entry changes the lines the tests compare.
        static const Fields<S> fields = Fields<S>()
                                            .Add("speed", &S::speed, Engine::Above(0))
                                            .Add("lanes", &S::lanes, Engine::Required(), Engine::Range(1, 8))
                                            .Add("loop", &S::loop)
                                            .Add("name", &S::name, Engine::NonEmpty())
                                            .Add("offset", &S::offset)
                                            .Add("tint", &S::tint)
                                            .Add("side", &S::side)
                                            .Add("tags", &S::tags, Engine::Each{Engine::NonEmpty()})
                                            .Add("limit", &S::limit)
                                            .Add("inner", &S::inner)
                                            .Add("inners", &S::inners)
                                            .Add("low", &S::low)
                                            .Add("high", &S::high)
                                            .Custom("custom",
                                                    [](const JsonReader& v, S& s, const FieldContext&) {
                                                        // For a text such as "nine" this throws the
                                                        // type_error of the JSON library. The table has to
                                                        // turn that into a line at /entry/custom; the test
                                                        // expects an error there and no exception out of
                                                        // Apply.
                                                        s.custom =
                                                            v.json().get<int>();  // a library exception on a wrong type
                                                    })
                                            .Rule("high", [](const S& s) -> std::optional<std::string> {
                                                // The rule sees the whole record, defaults included.
                                                // An empty optional means it holds; a returned text
                                                // completes "expected ..." in a line placed at
                                                // "high", even when that key was not authored and is
                                                // "found nothing (missing)".
                                                if (s.high >= s.low) return std::nullopt;
                                                return "at least low";
                                            });
        return fields;
    }
};

// Gives the reader a file name and a starting path, which is why the expected lines begin with
// content/sample.json: /entry. False means that at least one mistake was found. Text that is not
// JSON at all throws from parse and adds no line.
bool Read(const char* text, Sample& into, ContentErrors& errors) {
    const nlohmann::json j = nlohmann::json::parse(text);
    return Sample::AuthoredFields().Apply(JsonReader(j, "content/sample.json", "/entry"), into, errors);
}

TEST(FieldsTest, ReadsEveryKindAndKeepsTheDefaultsOfWhatIsAbsent) {
    Sample s;
    ContentErrors errors;
    // Leaves out speed and name to see their defaults survive, and gives an empty object as the
    // first of inners to see an element keep its default count of 1.
    ASSERT_TRUE(Read(R"({"lanes": 4, "loop": true, "offset": [1, 2, 3], "tint": "#FF000080", "side": 0,
                         "tags": ["a", "b"], "limit": null, "inner": {"count": 7}, "inners": [{}, {"count": 2}],
                         "custom": 9})",
                     s, errors))
        << errors.Text();
    EXPECT_EQ(s.speed, 90.0f);
    EXPECT_EQ(s.name, "default");
    EXPECT_EQ(s.lanes, 4);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.offset, glm::vec3(1, 2, 3));
    // The last two of the eight hex digits are the alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(s.tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(s.side, Side::Left);  // this enum takes its numbers too
    EXPECT_EQ(s.tags, (std::vector<std::string>{"a", "b"}));
    // The authored null replaced the default of 5 with no value.
    EXPECT_FALSE(s.limit);
    EXPECT_EQ(s.inner.count, 7);
    ASSERT_EQ(s.inners.size(), 2u);
    EXPECT_EQ(s.inners[0].count, 1);  // each element starts from its own defaults
    EXPECT_EQ(s.custom, 9);
}

// Every mistake of an object is its own line, and a field in error keeps what it had
// while the others are still read.
TEST(FieldsTest, EachMistakeIsOneLineAndTheRestIsStillRead) {
    Sample s;
    ContentErrors errors;
    // Four keys, three mistakes: lanes is outside 1..8, speed has the wrong type and nmae is
    // unknown but close enough to name to be suggested. Only loop is right.
    EXPECT_FALSE(Read(R"({"lanes": 9, "speed": "fast", "nmae": "x", "loop": true})", s, errors));
    // The unknown key comes first, then the fields as declared. The order in the text plays no
    // part: lanes is authored before speed but reported after it.
    EXPECT_EQ(
        errors.lines(),
        (std::vector<std::string>{
            "content/sample.json: /entry/nmae: expected a known field (did you mean \"name\"?), found an unknown key",
            "content/sample.json: /entry/speed: expected a number, found the text \"fast\"",
            "content/sample.json: /entry/lanes: expected a number in 1..8, found 9"}));
    EXPECT_EQ(s.speed, 90.0f);
    // The 9 was refused before it reached the member, which still holds the default.
    EXPECT_EQ(s.lanes, 3);
    EXPECT_TRUE(s.loop);
}

TEST(FieldsTest, MistakesOfEveryKindNameTheirPlace) {
    struct Case {
        const char* text;
        const char* line;
    };
    // Most of these are pieces of the line, without the file name or the ending. After the first
    // case the objects give valid lanes unless lanes is the thing tested, so one mistake makes one
    // line. 99999999999 does not fit an int and 1e300 lies beyond the largest float, about 3.4e38.
    // The array at the end yields a single line about its type, with none about missing lanes.
    const Case cases[] = {
        {R"({})", "/entry/lanes: expected a whole number, found nothing (missing)"},
        {R"({"lanes": 2.5})", "/entry/lanes: expected a whole number, found 2.5"},
        {R"({"lanes": 99999999999})", "/entry/lanes: expected a whole number, found 99999999999"},
        {R"({"lanes": 2, "speed": 1e300})", "/entry/speed: expected a number, found 1e+300"},
        {R"({"lanes": 2, "name": ""})", "/entry/name: expected a text that is not empty, found the text \"\""},
        {R"({"lanes": 2, "offset": [1, 2]})", "/entry/offset: expected [x, y, z] numbers, found an array [1, 2]"},
        {R"({"lanes": 2, "tint": "red"})", "/entry/tint: expected a colour"},
        {R"({"lanes": 2, "side": "Up"})", "/entry/side: expected Left or Right, found the text \"Up\""},
        {R"({"lanes": 2, "tags": ["a", ""]})", "/entry/tags/1: expected a text that is not empty"},
        {R"({"lanes": 2, "tags": "a"})", "/entry/tags: expected a list, found the text \"a\""},
        {R"({"lanes": 2, "inner": {"count": 0}})", "/entry/inner/count: expected a number of 1 or more, found 0"},
        {R"({"lanes": 2, "inners": [{}, {"cout": 2}]})", "/entry/inners/1/cout: expected a known field"},
        {R"({"lanes": 2, "low": 5})", "/entry/high: expected at least low, found nothing (missing)"},
        {R"({"lanes": 2, "custom": "nine"})", "content/sample.json: /entry/custom: [json.exception.type_error"},
        {R"([1])", "content/sample.json: /entry: expected an object, found an array [1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh record and list for every text, so neither values nor lines carry over.
        Sample s;
        ContentErrors errors;
        EXPECT_FALSE(Read(c.text, s, errors));
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {c.line}));
    }
}

// An object and its components set from one section; references by path below a root;
// prototypes copied into instances.
TEST(FieldsTest, IncludedFieldsReferencesAndCopies) {
    // Builds Root > Label > Eye with the camera on Eye. The label is what the section renames, and
    // the camera is reached through it.
    Engine::Scene scene;
    Engine::GameObject* root = scene.CreateObject("Root");
    Engine::GameObject* label = scene.CreateObject("Label", &root->transform());
    auto* camera = scene.CreateObject("Eye", &label->transform())->AddComponent<Engine::Camera>();

    // The two pointers say which objects the included tables fill; eye is a field of the section
    // itself, read from a path.
    struct Section {
        Engine::GameObject* object = nullptr;
        Engine::Camera* camera = nullptr;
        Engine::Weak<Engine::Camera> eye{};
    };
    // Each Include pairs a function that picks the target with the table that fills it. One flat
    // object can then serve three targets: name and position go to the label, fieldOfView to the
    // camera and eye to the section.
    const auto fields = Fields<Section>()
                            .Include([](Section& s) { return s.object; }, Engine::GameObject::AuthoredFields())
                            .Include([](Section& s) { return s.camera; }, Engine::Camera::AuthoredFields())
                            .Add("eye", &Section::eye);
    const nlohmann::json j =
        nlohmann::json::parse(R"({"name": "Renamed", "position": [0, 3, 0], "fieldOfView": 45, "eye": "Renamed/Eye"})");
    Section section{label, camera};
    ContentErrors errors;
    // The root in the context is where paths start and is not named in them: "Renamed/Eye" begins
    // at a child of Root.
    ASSERT_TRUE(fields.Apply(JsonReader(j, "s.json"), section, FieldContext{errors, nullptr, root})) << errors.Text();
    EXPECT_EQ(label->name(), "Renamed");
    EXPECT_EQ(label->transform().localPosition(), glm::vec3(0, 3, 0));
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_EQ(section.eye.Get(), camera);

    // Fields are read in the order declared: the rename came before the path.
    // With no object to fill, the keys are known but left alone; ApplyKnown then reads
    // only its own keys of a section another declaration checked.
    Section none;
    // Shared by the next two reads, so one check at the end covers both. The path still resolves
    // in the first of them because the label was renamed by the read above.
    ContentErrors quiet;
    EXPECT_TRUE(fields.Apply(JsonReader(j, "s.json"), none, FieldContext{quiet, nullptr, root})) << quiet.Text();
    Engine::Camera other;
    EXPECT_TRUE(Engine::Camera::AuthoredFields().ApplyKnown(JsonReader(j, "s.json"), other, FieldContext{quiet}));
    EXPECT_EQ(other.fieldOfView, 45.0f);
    EXPECT_TRUE(quiet.empty()) << quiet.Text();

    // Three ways to fail: no child called Ear, an element that exists but has no Camera (it sits
    // on Eye, one level below), and 200 outside 1..179. The paths rely on the rename made earlier
    // in this test.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"eye": "Renamed/Ear"})",
         "s.json: /eye: expected the path of an element, found \"Renamed/Ear\", which is not there"},
        {R"({"eye": "Renamed"})",
         "s.json: /eye: expected the path of an element with a Camera, found the text \"Renamed\", which has none"},
        {R"({"fieldOfView": 200})", "s.json: /fieldOfView: expected a number in 1..179, found 200"}};
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(text);
        const nlohmann::json b = nlohmann::json::parse(text);
        Section target{label, camera};
        ContentErrors wrong;
        EXPECT_FALSE(fields.Apply(JsonReader(b, "s.json"), target, FieldContext{wrong, nullptr, root}));
        EXPECT_TRUE(TorvellaTest::OneErrorLine(wrong, {line}));
    }

    // The source comes first and the target second. The camera was last seen with a field of view
    // of 45, so the 30 can only come from the prototype.
    Engine::Camera proto;
    proto.fieldOfView = 30;
    proto.farClipPlane = 50;
    Engine::Camera::AuthoredFields().Copy(proto, *camera);
    EXPECT_EQ(camera->fieldOfView, 30.0f);
    EXPECT_EQ(camera->farClipPlane, 50.0f);
}

}  // namespace
