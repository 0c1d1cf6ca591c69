#pragma once
#include <functional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

// A list of handlers that can be read, replaced and invoked, like the events
// an editor wires onto buttons. Handlers may change the list while it is being
// invoked: the call runs over the list as it was when it started.
template <class... Args>
struct UiEvent {
    using Handler = std::function<void(Args...)>;
    std::vector<Handler> handlers;

    void Add(Handler handler) {
        if (handler) handlers.push_back(std::move(handler));
    }
    void RemoveAll() { handlers.clear(); }
    // Replaces every handler with this one.
    void Set(Handler handler) {
        handlers.clear();
        Add(std::move(handler));
    }
    size_t Count() const { return handlers.size(); }
    void Invoke(Args... args) const {
        if (handlers.empty()) return;
        if (handlers.size() == 1) {
            // Copy so a handler that replaces the list does not destroy itself mid-call.
            Handler only = handlers.front();
            only(args...);
            return;
        }
        std::vector<Handler> snapshot = handlers;
        for (auto& h : snapshot) h(args...);
    }
};

using ClickEvent = UiEvent<>;
using ToggleEvent = UiEvent<bool>;
using SliderEvent = UiEvent<float>;
using ScrollEvent = UiEvent<glm::vec2>;

}  // namespace Engine
