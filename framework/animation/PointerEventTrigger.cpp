/*
 * Keeps a list of kind and callback pairs, runs those matching an event in the order they were
 * added, and reports the kinds in use as a bit mask.
 */
#include "framework/animation/PointerEventTrigger.h"

#include <utility>

namespace Zentrova::Framework {

void PointerEventTrigger::Add(Engine::PointerEvents kind, std::function<void(const Engine::PointerEvent&)> callback) {
    // Calling an empty std::function throws, so empty ones are not stored.
    if (callback) triggers.push_back({kind, std::move(callback)});
}

void PointerEventTrigger::Fire(Engine::PointerEvents kind, const Engine::PointerEvent& e) {
    // A copy: a handler may add triggers.
    const auto current = triggers;
    for (const Entry& entry : current)
        if (entry.kind == kind) entry.callback(e);
}

unsigned PointerEventTrigger::pointerEvents() const {
    unsigned wanted = 0;
    for (const Entry& entry : triggers) wanted |= static_cast<unsigned>(entry.kind);
    return wanted;
}

}  // namespace Zentrova::Framework
