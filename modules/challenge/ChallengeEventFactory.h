#pragma once
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"
#include "modules/challenge/IChallengeEventHandler.h"

namespace Zentrova::Module::Challenge {

// The handlers of one kind of receiver by event name, subscribed and unsubscribed as a
// group. Creating a handler binds it; registering subscribes it on the event bus.
//
// A registry belongs to its owner (the controller): its destruction unsubscribes
// everything it subscribed, so no handler outlives the registry that made it. A handler
// in a delivery under way stays alive to the end of that delivery.
template <class Receiver>
class ChallengeEventFactory {
public:
    using HandlerPtr = std::shared_ptr<IChallengeEventHandler<Receiver>>;

    ChallengeEventFactory() = default;
    ChallengeEventFactory(const ChallengeEventFactory&) = delete;
    ChallengeEventFactory& operator=(const ChallengeEventFactory&) = delete;
    ~ChallengeEventFactory() {
        // Every subscription made, also those of names deleted since.
        for (auto& [name, list] : subscribed_)
            while (!list.empty()) {
                if (Framework::Events::GameEventManager::InstanceExists())
                    Framework::Events::GameEventManager::Instance().Unsubscribe(name, BusHandler(list.back()));
                list.pop_back();
            }
    }

    // Appends the handler under the name and binds it; with no name nothing happens.
    void CreateEvent(std::string_view eventName, HandlerPtr handler, Receiver receiver) {
        if (eventName.empty() || !handler) return;
        challengeEventsList[std::string(eventName)].push_back(handler);
        handler->CreateEvent(std::move(receiver));
    }
    void DeleteEvent(std::string_view eventName) {
        UnregisterEvent(eventName);
        if (auto it = challengeEventsList.find(eventName); it != challengeEventsList.end())
            challengeEventsList.erase(it);
    }
    void DeleteAll() {
        UnregisterAll();
        challengeEventsList.clear();
    }
    void RegisterEvent(std::string_view eventName) {
        auto it = challengeEventsList.find(eventName);
        if (it == challengeEventsList.end()) return;
        auto& bus = Framework::Events::GameEventManager::Instance();
        for (const HandlerPtr& h : it->second) {
            bus.Subscribe(it->first, BusHandler(h));
            subscribed_[it->first].push_back(h);
        }
    }
    void RegisterAll() {
        for (const auto& entry : challengeEventsList) RegisterEvent(entry.first);
    }
    void UnregisterEvent(std::string_view eventName) {
        auto it = challengeEventsList.find(eventName);
        if (it == challengeEventsList.end()) return;
        for (const HandlerPtr& h : it->second) Unsubscribe(it->first, h);
    }
    void UnregisterAll() {
        for (const auto& entry : challengeEventsList)
            for (const HandlerPtr& h : entry.second) Unsubscribe(entry.first, h);
    }

    const std::map<std::string, std::vector<HandlerPtr>, std::less<>>& Events() const { return challengeEventsList; }

private:
    static Framework::Events::Handler BusHandler(const HandlerPtr& h) {
        // The bus holds the handler while it is subscribed; equality is by the handler
        // object, so a fresh one unsubscribes it.
        return Framework::Events::Handler::Named(
            h.get(), "ExecuteEvent",
            [h](const void* sender, const Framework::Events::GameEventArgs& args) { h->ExecuteEvent(sender, args); });
    }
    void Unsubscribe(const std::string& eventName, const HandlerPtr& h) {
        auto name = subscribed_.find(eventName);
        if (name == subscribed_.end()) return;
        auto& list = name->second;
        auto found = std::find(list.rbegin(), list.rend(), h);
        if (found == list.rend()) return;
        if (Framework::Events::GameEventManager::InstanceExists())
            Framework::Events::GameEventManager::Instance().Unsubscribe(eventName, BusHandler(h));
        list.erase(std::next(found).base());
        if (list.empty()) subscribed_.erase(name);
    }

    std::map<std::string, std::vector<HandlerPtr>, std::less<>> challengeEventsList;
    // How often each handler is subscribed under each name, so every subscription can be
    // ended (a second RegisterAll subscribes again, as the bus allows).
    std::map<std::string, std::vector<HandlerPtr>, std::less<>> subscribed_;
};

}  // namespace Zentrova::Module::Challenge
