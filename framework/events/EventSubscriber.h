#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {

class GameEventArgs;

// Runs authored reactions when an event is notified: on its first frame it subscribes
// to eventName, and each notification calls every onEvent callback in order (the
// arguments are ignored).
class EventSubscriber : public Engine::Component {
public:
    std::string eventName;
    std::vector<std::function<void()>> onEvent;

    void OnEvent(const void* sender, const GameEventArgs& args);

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Zentrova::Framework::Events
