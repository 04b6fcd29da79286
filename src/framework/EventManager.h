#pragma once
// A string-keyed event bus. Listeners are keyed by subscriber identity, as the callbacks are.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "framework/Singleton.h"
#include "platform/Delegate.h"

class EventManager final : public utility::singleton::Singleton<EventManager> {
  public:
    using Message = std::unordered_map<std::string, std::any>;
    using Listener = engine::Delegate<void(const Message&)>;

    static void StartListening(const std::string& eventName, const void* subscriber,
                               std::function<void(const Message&)> listener);
    static void StopListening(const std::string& eventName, const void* subscriber);
    static void TriggerEvent(const std::string& eventName, const Message& message);

    std::map<std::string, Listener>* eventDictionary() { return eventDictionary_.get(); }

  protected:
    void Awake() override;

  private:
    // Made on first need: a component that wakes before the bus may already listen.
    std::map<std::string, Listener>& Dictionary();
    std::unique_ptr<std::map<std::string, Listener>> eventDictionary_;
};
