#pragma once
// Small motions that need no manager: a turn (a loading spinner), an effect that removes itself once
// played, and an object that follows a panel's visibility (a camera that draws a screen's models while
// the screen is shown).
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"

// Turns its object about its forward axis at a steady speed, in real time (it keeps turning while an
// advert has stopped the game's clock).
class UITurn : public engine::Component {
  public:
    float degreesPerSecond = -270;

  protected:
    void Update() override { transform().Rotate({0, 0, degreesPerSecond * engine::Time::unscaledDeltaTime()}); }
};

// Removes its object `seconds` after it is made (a one-shot effect that has played out).
class SelfDestruct : public engine::Component {
  public:
    float seconds = 2.0f;

  protected:
    void Start() override { StartCoroutine(Later()); }

  private:
    engine::Routine Later() {
        co_await engine::WaitForSeconds{seconds};
        engine::Destroy(gameObject());
    }
};

// Shows `follower` while this object is shown and hides it with this object.
class ActiveWith : public engine::Component {
  public:
    engine::Ref<engine::GameObject> follower;

  protected:
    void OnEnable() override {
        if (auto* f = follower.get()) f->SetActive(true);
    }
    void OnDisable() override {
        if (auto* f = follower.get()) f->SetActive(false);
    }
};
