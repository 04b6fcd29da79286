#pragma once
// Small UI motions that need no manager: a turn (a loading spinner), and an object that follows a
// panel's visibility (a camera that draws a screen's models while the screen is shown).
#include "platform/Engine.h"
#include "platform/GameObject.h"

// Turns its object about its forward axis at a steady speed, in real time (it keeps turning while an
// advert has stopped the game's clock).
class UITurn : public engine::Component {
  public:
    float degreesPerSecond = -270;

  protected:
    void Update() override { transform().Rotate({0, 0, degreesPerSecond * engine::Time::unscaledDeltaTime()}); }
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
