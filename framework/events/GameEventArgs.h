#pragma once
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/events/EventArg.h"
#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Events {

// A typed read of an event argument that does not hold what was asked for. It names the
// index, the expected and the found type, e.g.
//   Event argument 1: expected int, found float
//   Event argument 2: expected int, found nothing (the event has 2 arguments)
// Receivers rely on it: a wrong type fails the handler and the bus passes the failure on
// to whoever notified.
class EventArgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ordered argument list of a game event. Receivers read arguments by position with
// the type the sender put there.
class GameEventArgs {
public:
    GameEventArgs() = default;
    GameEventArgs(std::initializer_list<EventArg> args) : args_(args) {}
    explicit GameEventArgs(std::vector<EventArg> args) : args_(std::move(args)) {}

    const std::vector<EventArg>& GetArgs() const { return args_; }
    int Count() const { return static_cast<int>(args_.size()); }
    // The value at index; none when index is negative or at or past the end.
    std::optional<EventArg> GetArg(int index) const;

    // Checked reads: throw EventArgError when the argument is missing or of another
    // type. No conversion happens (an int is not read as a float).
    int32_t GetInt(int index) const;
    float GetFloat(int index) const;
    bool GetBool(int index) const;
    const std::string& GetString(int index) const;
    // A null argument or a destroyed object reads nullptr; anything that is not an object
    // reference, or an object that is no T, throws.
    template <class T>
    T* GetObject(int index) const {
        const EventArg& arg = Require(index, "object");
        if (arg.IsNull()) return nullptr;
        if (!arg.IsObject()) Mismatch(index, "object", std::string(EventArg::TypeName(arg.type())));
        const ObjectRef& ref = arg.AsObject();
        if (!ref.Alive()) return nullptr;
        if (T* object = ref.Get<T>()) return object;
        Mismatch(index, Utility::ReadableTypeName<T>(), ref.TypeName());
    }

    // "Arg 0: 5, Arg 1: 7"; empty for no arguments.
    std::string ArgsToString() const;

private:
    const EventArg& Require(int index, std::string_view expected) const;
    [[noreturn]] static void Mismatch(int index, std::string_view expected, std::string_view found);

    std::vector<EventArg> args_;
};

}  // namespace Zentrova::Framework::Events
