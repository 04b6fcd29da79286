#pragma once
// Reacts to what the crowd runs into: math gates change the head count, time gates the year, upgrade
// gates boost fire rate or damage until the next scene load, corners turn the runner, the stop-shooting
// mark pauses the fire and the finish line starts the level end. It also loses the level when the crowd
// is empty. Sits on the crowd centre next to the Spawner, with a trigger collider.
//
// Scene fields:
//   calendar  Ref<engine::Canvas>: the crowd's calendar canvas, hidden at the finish
#include <memory>

#include "evolution/Gate.h"
#include "framework/Singleton.h"
#include "platform/AppStatic.h"
#include "platform/Delegate.h"
#include "platform/Routine.h"

namespace engine {
class Canvas;
class Collider;
}  // namespace engine
class Spawner;

class CrowdController final : public utility::singleton::Singleton<CrowdController> {
  public:
    static constexpr float kGateCooldown = 0.75f;
    static constexpr float kCornerCooldown = 3.0f;

    using GateTriggered = engine::Delegate<void()>;

    // Raised when the crowd crosses the finish line.
    engine::Delegate<void()> OnLevelEnd;
    // Raised when the crowd passes a gate; while enabled the controller itself listens to it.
    static inline engine::AppStatic<GateTriggered> OnGateTriggered;
    engine::Ref<Spawner> spawner;
    engine::Ref<Gate> gate;   // the gate being passed
    bool canPass = true;      // false for 0.75 s after each gate
    bool isLevelEnd = false;  // the level-end stretch has begun
    int tempValue = 0;        // the gate value converted to years
    engine::Ref<engine::Canvas> calendar;
    bool canRotate = true;  // false for 3 s after each corner
    bool isFireRateBoosted = false;
    bool isDamageBoosted = false;
    float currentFireRateBoostAmount = 0;
    float currentDamageRateBoostAmount = 0;

    // The loss check: an empty crowd fails the level and stops the formation.
    void CheckTotalCount();
    void ResetBoosts() {
        isFireRateBoosted = false;
        isDamageBoosted = false;
        currentFireRateBoostAmount = 0;
        currentDamageRateBoostAmount = 0;
    }
    void Vibrate();

    // What a gate does, once `gate` is set (also run through OnGateTriggered).
    void GetTypeAndCalculate();
    void CalculatePopulation();
    void CalculateYear();
    // The years a time-gate value counts for, truncated toward zero (Day: v / 365, Week: v / 48,
    // Month: v / 12, Year: v).
    static int ToYears(Gate::TimeGateType unit, int value);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Routine PassCooldown();
    engine::Routine RotateCooldown();
    engine::Routine LevelEndRoutine();
};
