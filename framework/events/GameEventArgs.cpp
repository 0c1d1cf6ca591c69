/*
 * Gives receivers an event's arguments by position, either as an optional value or as a checked
 * typed one, and renders the list as text. The typed getters share two steps: Require returns the
 * argument or throws on a bad index, then Mismatch throws when the stored type differs, so an As
 * call is reached only with a matching type.
 */
#include "framework/events/GameEventArgs.h"

namespace Zentrova::Framework::Events {

// Hands out a copy of the argument, so the result stays usable after this record is gone.
std::optional<EventArg> GameEventArgs::GetArg(int index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return args_[static_cast<size_t>(index)];
}

// The result refers into args_ and lives no longer than this record. With two arguments, index 2
// fails because 2 >= 2. The expected text only goes into the message.
const EventArg& GameEventArgs::Require(int index, std::string_view expected) const {
    if (index < 0 || index >= Count())
        throw EventArgError("Event argument " + std::to_string(index) + ": expected " + std::string(expected) +
                            ", found nothing (the event has " + std::to_string(Count()) + " arguments)");
    return args_[static_cast<size_t>(index)];
}

void GameEventArgs::Mismatch(int index, std::string_view expected, std::string_view found) {
    throw EventArgError("Event argument " + std::to_string(index) + ": expected " + std::string(expected) + ", found " +
                        std::string(found));
}

int32_t GameEventArgs::GetInt(int index) const {
    const EventArg& arg = Require(index, "int");
    if (!arg.IsInt()) Mismatch(index, "int", EventArg::TypeName(arg.type()));
    return arg.AsInt();
}

float GameEventArgs::GetFloat(int index) const {
    const EventArg& arg = Require(index, "float");
    if (!arg.IsFloat()) Mismatch(index, "float", EventArg::TypeName(arg.type()));
    return arg.AsFloat();
}

bool GameEventArgs::GetBool(int index) const {
    const EventArg& arg = Require(index, "bool");
    if (!arg.IsBool()) Mismatch(index, "bool", EventArg::TypeName(arg.type()));
    return arg.AsBool();
}

const std::string& GameEventArgs::GetString(int index) const {
    const EventArg& arg = Require(index, "text");
    if (!arg.IsText()) Mismatch(index, "text", EventArg::TypeName(arg.type()));
    return arg.AsText();
}

std::string GameEventArgs::ArgsToString() const {
    std::string out;
    for (size_t i = 0; i < args_.size(); ++i) {
        if (i > 0) out += ", ";
        out += "Arg ";
        out += std::to_string(i);
        out += ": ";
        out += args_[i].ToString();
    }
    return out;
}

}  // namespace Zentrova::Framework::Events
