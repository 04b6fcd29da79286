#include "framework/EventManager.h"

void EventManager::Awake() { Dictionary(); }

std::map<std::string, EventManager::Listener>& EventManager::Dictionary() {
    if (!eventDictionary_) eventDictionary_ = std::make_unique<std::map<std::string, Listener>>();
    return *eventDictionary_;
}

void EventManager::StartListening(const std::string& eventName, const void* subscriber,
                                  std::function<void(const Message&)> listener) {
    I().Dictionary()[eventName].Add(subscriber, std::move(listener));
}

void EventManager::StopListening(const std::string& eventName, const void* subscriber) {
    // With no bus there is nothing to stop: look for a placed one, but never make one for this.
    if (!HasInstance() && !(engine::Engine::HasCurrent() && engine::FindFirstObjectOfType<EventManager>())) return;
    EventManager& self = I();
    if (!self.eventDictionary_) return;
    auto it = self.eventDictionary_->find(eventName);
    if (it == self.eventDictionary_->end()) return;
    it->second.Remove(subscriber);  // the entry stays, possibly empty
}

void EventManager::TriggerEvent(const std::string& eventName, const Message& message) {
    auto& dict = I().Dictionary();
    auto it = dict.find(eventName);
    if (it == dict.end() || !it->second.HasListeners()) return;
    it->second.Invoke(message);
}
