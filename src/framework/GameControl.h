#pragma once
// Control of one level from its load to its end: the before-start phase until
// the player taps, the run, a win or a loss decided once, the matching screen
// after its delay, the interstitial attempts, and the pause while a full-screen
// advert is open. Each level scene carries its own instance.
//
// Scene fields:
//   eventSystemPrefab  template of a UI event system, made when the scene
//                      has none
//   winUIDelay         seconds between the win and the win screen
//   failUIDelay        seconds between the loss and the loss screen
#include "framework/Singleton.h"
#include "platform/Delegate.h"
#include "platform/Routine.h"
#include "platform/Template.h"

class GameControl final : public utility::singleton::Singleton<GameControl> {
  public:
    bool isLevelStarted = false;
    bool isLevelEnded = false;
    engine::TemplateRef eventSystemPrefab;
    float winUIDelay = 0;
    float failUIDelay = 0;
    engine::Delegate<void()> OnWin;

    // Repeatable: every enabled state manager calls it on every scene load.
    void BeforeStart();
    void BeforeStartButton();
    void Win();
    void Fail();
    void PauseGame();
    void ResumeGame();

    // A win was accepted and waits for winUIDelay; the level counts as decided
    // from then on.
    bool isWinPending() const { return winPending_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine WinRoutine();
    engine::Routine FailRoutine();
    engine::Routine WaitForInterstitailAd(float waitTime);

    bool winPending_ = false;
    bool adsSubscribed_ = false;
    // Every state manager runs the before-start step on a scene load: the rating request is looked at once.
    bool rateUsChecked_ = false;
};
