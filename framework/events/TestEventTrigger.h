#pragma once
#include <string_view>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {

// Fires an event from a debug control: Trigger notifies eventName with one integer, 20.
class TestEventTrigger : public Engine::Component {
public:
    void Trigger(std::string_view eventName);
};

}  // namespace Zentrova::Framework::Events
