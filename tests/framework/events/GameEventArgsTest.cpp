/*
 * Checks the argument record that travels with an event: how it is printed, how its values are
 * read back and what happens when a read does not fit. GetArg answers with an empty optional for a
 * bad index, while the typed getters throw an EventArgError. Values are held with their type, and
 * object references are checked against the requested type and, for scene objects, against whether
 * the object still exists.
 */
#include "framework/events/GameEventArgs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace {

using Zentrova::Framework::Events::EventArg;
using Zentrova::Framework::Events::EventArgError;
using Zentrova::Framework::Events::GameEventArgs;

struct Reward {
    int value = 0;
};
// Two unrelated component types, so that asking for the wrong one has something to fail on.
class Marker : public Engine::Component {};
class OtherMarker : public Engine::Component {};

TEST(GameEventArgs, ArgsToStringJoinsEachValueWithItsIndex) {
    Engine::Scene scene;
    auto* go = scene.CreateObject("Coin");
    auto* marker = go->AddComponent<Marker>();
    // Floats print in short form, 0.1 rather than 0.100000. An empty text leaves nothing after its
    // colon, unlike null, and a component is shown as its object's name followed by its type.
    const struct {
        GameEventArgs args;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{5, 7}, "Arg 0: 5, Arg 1: 7"},
        {{-3}, "Arg 0: -3"},
        {{2.5f, 0.1f, true, false}, "Arg 0: 2.5, Arg 1: 0.1, Arg 2: true, Arg 3: false"},
        {{"text", std::string(), nullptr}, "Arg 0: text, Arg 1: , Arg 2: null"},
        {{go, marker}, "Arg 0: Coin, Arg 1: Coin ((anonymous namespace)::Marker)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.args.ArgsToString(), c.text);
}

TEST(GameEventArgs, GetArgAnswersNoneOutsideTheRecord) {
    const GameEventArgs args{1, 2, 3};
    EXPECT_EQ(args.GetArg(2)->AsInt(), 3);
    EXPECT_FALSE(args.GetArg(3).has_value());
    EXPECT_FALSE(args.GetArg(-1).has_value());
    EXPECT_FALSE(GameEventArgs{}.GetArg(0).has_value());
}

TEST(GameEventArgs, ValuesKeepTheTypeTheSenderGave) {
    const GameEventArgs args{7, 2.5, true, "seven", static_cast<long long>(9), 3u};
    EXPECT_EQ(args.GetInt(0), 7);
    EXPECT_FLOAT_EQ(args.GetFloat(1), 2.5f);  // a double travels as a float
    EXPECT_TRUE(args.GetBool(2));
    EXPECT_EQ(args.GetString(3), "seven");
    EXPECT_EQ(args.GetInt(4), 9);
    EXPECT_EQ(args.GetInt(5), 3);
}

TEST(GameEventArgs, AWrongOrMissingArgumentThrowsNamingIndexAndTypes) {
    const GameEventArgs args{7, 2.5f, nullptr};
    // Reads are wrapped in lambdas so that they throw inside the try below, not while the table is
    // built.
    const struct {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { args.GetFloat(0); }, "Event argument 0: expected float, found int"},
        {[&] { args.GetInt(1); }, "Event argument 1: expected int, found float"},
        {[&] { args.GetString(2); }, "Event argument 2: expected text, found null"},
        {[&] { args.GetBool(3); }, "Event argument 3: expected bool, found nothing (the event has 3 arguments)"},
        {[&] { args.GetObject<Marker>(0); }, "Event argument 0: expected object, found int"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const EventArgError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(GameEventArgs, ObjectReferences) {
    Engine::Scene scene;
    auto* go = scene.CreateObject("Coin");
    auto* marker = go->AddComponent<Marker>();
    const Reward reward{40};
    auto shared = std::make_shared<Reward>(Reward{5});
    const GameEventArgs args{marker, &reward, shared, nullptr, go};

    EXPECT_EQ(args.GetObject<Marker>(0), marker);
    EXPECT_EQ(args.GetObject<Engine::Component>(0), marker);
    EXPECT_THROW(args.GetObject<OtherMarker>(0), EventArgError);
    EXPECT_EQ(args.GetObject<const Reward>(1)->value, 40);
    EXPECT_THROW(args.GetObject<Reward>(1), EventArgError);  // sent as const
    EXPECT_THROW(args.GetObject<Marker>(1), EventArgError);
    EXPECT_EQ(args.GetObject<Reward>(2)->value, 5);
    // Null fits a requested object type: it gives nullptr and no error, unlike GetString on null
    // above.
    EXPECT_EQ(args.GetObject<Reward>(3), nullptr);
    EXPECT_EQ(args.GetObject<Engine::GameObject>(4), go);

    // A shared object lives as long as the record does; a scene object does not.
    const Reward* kept = shared.get();
    // Drops the test's own share, so the record's is the last one and keeps the object alive.
    shared.reset();
    EXPECT_EQ(args.GetObject<Reward>(2), kept);
    scene.Destroy(go);
    scene.DestroyPending();
    EXPECT_EQ(args.GetObject<Marker>(0), nullptr);
    EXPECT_EQ(args.GetObject<Engine::GameObject>(4), nullptr);
    // Thirteen characters cover just the first argument and its separator.
    EXPECT_EQ(args.ArgsToString().substr(0, 13), "Arg 0: null, ");
}

}  // namespace
