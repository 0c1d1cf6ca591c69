#pragma once

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Module::Challenge {

// A handler object that ties one game event to a receiver (a challenge model, a view).
// `Receiver` is how the handler holds it: models are shared, views are scene components.
template <class Receiver>
class IChallengeEventHandler {
public:
    virtual ~IChallengeEventHandler() = default;
    // Binds the handler to its receiver and applies the handler's start defaults.
    virtual void CreateEvent(Receiver receiver) = 0;
    // What the event bus calls.
    virtual void ExecuteEvent(const void* sender, const Framework::Events::GameEventArgs& args) = 0;
};

}  // namespace Zentrova::Module::Challenge
