#pragma once
// A scene singleton with a state value and a change notification. While enabled it hears every scene
// load and hands it to the level's before-start step.
#include "framework/Singleton.h"
#include "platform/Delegate.h"

namespace framework_detail {
void BeforeStartOnSceneLoad();
}

template <typename T, typename StateType>
class ManagerBase : public utility::singleton::Singleton<T> {
  public:
    using OnStateChangeHandler = engine::Delegate<void()>;

    StateType state() const { return state_; }
    // Listeners read state() themselves when called.
    OnStateChangeHandler OnStateChange;

    // Notifies even when the state does not change.
    virtual void SetState(StateType newState) {
        state_ = newState;
        if (OnStateChange.HasListeners()) OnStateChange.Invoke();
    }

  protected:
    virtual void OnSceneLoaded(engine::Scene /*scene*/, engine::LoadSceneMode /*mode*/) {
        framework_detail::BeforeStartOnSceneLoad();
    }

    void OnEnable() override {
        engine::SceneManager::sceneLoaded().Add(
            this, [this](engine::Scene s, engine::LoadSceneMode m) { OnSceneLoaded(s, m); });
    }
    void OnDisable() override { engine::SceneManager::sceneLoaded().Remove(this); }

    StateType state_{};
};
