#pragma once
#include <string>
#include <vector>

namespace Zentrova::Framework::Events {

// The event names tools offer when an event name is authored; the game does not read it.
class EventData {
public:
    std::vector<std::string> eventNames;

    const std::vector<std::string>& GetEventNames() const { return eventNames; }
};

}  // namespace Zentrova::Framework::Events
