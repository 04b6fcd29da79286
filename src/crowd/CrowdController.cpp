/*
 * Sorts each collider the crowd enters by component first (upgrade gate, corner, gate on the
 * parent) and by tag last (finish, stop-shooting mark). A passed gate is stored in `gate` and
 * announced through OnGateTriggered; the controller's own listener then applies it to the
 * spawner's head count or to the year. Every head count change ends in the loss check. The flags
 * canPass, canRotate and isLevelEnd keep neighbouring or repeated colliders from acting twice, and
 * the first two are raised again by timed routines.
 */
#include "crowd/CrowdController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "crowd/MovementController.h"
#include "crowd/RotationTrigger.h"
#include "crowd/Spawner.h"
#include "evolution/BodyManager.h"
#include "evolution/UpgradeGate.h"
#include "evolution/YearManager.h"
#include "framework/CameraTransition.h"
#include "framework/GameControl.h"
#include "platform/Debug.h"
#include "platform/Haptics.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "presentation/SoundManager.h"

namespace {
// Each listener of this object has its own slot, so OnDisable can remove exactly the two that
// OnEnable added.
constexpr int kGateSlot = 0;
constexpr int kVibrateSlot = 1;
}  // namespace

void CrowdController::Awake() { spawner = GetComponent<Spawner>(); }

void CrowdController::OnEnable() {
    GateTriggered& triggered = OnGateTriggered.get();
    triggered.Add(
        this, [this] { GetTypeAndCalculate(); }, kGateSlot);
    triggered.Add(
        this, [this] { Vibrate(); }, kVibrateSlot);
}

// The delegate is static and outlives this object, while both listeners capture `this`; left
// registered, they would run on a dead controller after a scene change.
void CrowdController::OnDisable() {
    GateTriggered& triggered = OnGateTriggered.get();
    triggered.Remove(this, kGateSlot);
    triggered.Remove(this, kVibrateSlot);
}

void CrowdController::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& hit = other.gameObject();

    if (auto* upgrade = hit.GetComponent<UpgradeGate>()) {
        // A boost replaces the earlier one of its kind instead of adding to it: a fire rate gate
        // of 2 followed by one of 3 leaves 3. Fire rate and damage are kept apart, so both can be
        // active together.
        switch (upgrade->currentUpgrade) {
            case UpgradeGate::Upgrades::FireRate:
                isFireRateBoosted = true;
                currentFireRateBoostAmount = upgrade->multiplier;
                break;
            case UpgradeGate::Upgrades::Damage:
                isDamageBoosted = true;
                currentDamageRateBoostAmount = upgrade->multiplier;
                break;
            default:
                throw std::out_of_range(
                    fmt::format("currentUpgrade: {} is not an upgrade", static_cast<int>(upgrade->currentUpgrade)));
        }
        if (const engine::Text* amount = upgrade->multiplierText.get()) Gate::PopLabel(*amount);
        upgrade->gameObject().SetActive(false);
    }

    if (const auto* corner = hit.GetComponent<RotationTrigger>()) {
        // During the cooldown a corner is ignored, so one corner cannot turn the runner twice. The
        // cooldown of 3 s also outlasts the 1.5 s turn, so a new turn starts from a finished
        // angle.
        if (!canRotate) return;
        MovementController& runner = MovementController::I();
        runner.Rotate(corner->triggerDir);
        runner.isLeftWall = false;
        runner.isRightWall = false;
        canRotate = false;
        StartCoroutine(RotateCooldown());
    }

    // Gates are looked up on the parent of the collider that was hit. A collider without a parent
    // ends here, so finish and stop-shooting markers need a parent as well to be noticed.
    engine::Transform* parent = hit.transform().parent();
    if (!parent) return;

    if (auto* passed = parent->gameObject().GetComponent<Gate>()) {
        gate = passed;
        // Of two gates side by side only the first counts; the second arrives within the 0.75 s
        // cooldown and stays untouched.
        if (!canPass) return;
        passed->PopValue();
        passed->gameObject().SetActive(false);
        // `gate` must be set by now, because the listeners take no argument and read it from
        // there. The controller's own listener also lowers canPass, which starts the cooldown.
        GateTriggered& triggered = OnGateTriggered.get();
        if (triggered.HasListeners()) triggered.Invoke();
        auto& sound = SoundManager::onGate.get();
        if (sound.HasListeners()) sound.Invoke();
    }

    if (hit.CompareTag("Finish")) {
        if (spawner) spawner->StartLevelEndMove();
        if (OnLevelEnd.HasListeners()) OnLevelEnd.Invoke();
        // Set here too, so that a stop-shooting mark entered after the finish no longer pauses the
        // fire.
        isLevelEnd = true;
        if (calendar) calendar->gameObject().SetActive(false);
        CameraTransition::I().TransitionTo("LevelEndCam");
        LevelEndEnemyManager::I().StartMove();
    }

    if (hit.CompareTag("StopShoot")) StartCoroutine(LevelEndRoutine());
}

// Pauses the fire once per level: isLevelEnd is set before the wait, so a second mark entered
// meanwhile returns at once and cannot restart the shooting early.
engine::Routine CrowdController::LevelEndRoutine() {
    if (isLevelEnd) co_return;
    isLevelEnd = true;
    BodyManager::I().StopShooting();
    co_await engine::WaitForSeconds{LevelEndController::I().waitTimeBeforeShoot};
    BodyManager::I().StartShooting();
}

engine::Routine CrowdController::RotateCooldown() {
    co_await engine::WaitForSeconds{kCornerCooldown};
    canRotate = true;
}

engine::Routine CrowdController::PassCooldown() {
    co_await engine::WaitForSeconds{kGateCooldown};
    canPass = true;
}

// Closes the way for further gates before doing the sums, and starts the timer that opens it again
// even when no gate is set. A gate that is neither Math nor Time only costs the cooldown.
void CrowdController::GetTypeAndCalculate() {
    canPass = false;
    StartCoroutine(PassCooldown());
    if (!gate) return;
    if (gate->currentGateType == Gate::GateType::Math)
        CalculatePopulation();
    else if (gate->currentGateType == Gate::GateType::Time)
        CalculateYear();
}

// The spawner takes differences, not totals, so multiply and divide are turned into members to add
// or remove. With 10 members, times 3 adds 20.
void CrowdController::CalculatePopulation() {
    if (!gate || !spawner) return;
    const int n = spawner->GetCount();
    const int v = gate->value;
    switch (gate->mathOperation) {
        case Gate::MathOperation::Add:
            spawner->AddNewStack(v);
            break;
        case Gate::MathOperation::Subtract:
            spawner->RemoveObjects(v);
            break;
        case Gate::MathOperation::Multiply:
            // In 64 bits: the spawner holds the crowd to its ceiling, the product must not wrap first.
            spawner->AddNewStack(static_cast<int>(
                std::clamp<std::int64_t>(std::int64_t{n} * v - n, 0, std::numeric_limits<int>::max())));
            break;
        case Gate::MathOperation::Divide:
            if (v == 0) {
                // A level-design error: the head count stays as it is.
                engine::Debug::LogError(
                    fmt::format("Gate '{}' divides the crowd by 0; its value must be at least 1", gate->name()));
                return;
            }
            // Integer division rounds the remaining crowd down: 10 members divided by 3 removes 10
            // - 3 = 7 and leaves 3. A divisor above the head count leaves 0, and the check below
            // then fails the level.
            spawner->RemoveObjects(n - n / v);
            break;
        default:
            return;
    }
    CheckTotalCount();
}

// Whole years only: 800 days give 2 and 364 days give 0, so a small day gate leaves the year as it
// is.
int CrowdController::ToYears(Gate::TimeGateType unit, int value) {
    switch (unit) {
        case Gate::TimeGateType::Day:
            return value / 365;
        case Gate::TimeGateType::Week:
            return value / 48;
        case Gate::TimeGateType::Month:
            return value / 12;
        case Gate::TimeGateType::Year:
            return value;
    }
    throw std::out_of_range(fmt::format("currentTimeGateType: {} is not a unit", static_cast<int>(unit)));
}

// The unit decides which operation field counts. Year gates read yearOperation with all five
// operations; day, week and month gates read dayOperation, which can only add or subtract. A month
// gate adding 30 converts to 2 and raises the year by 2.
void CrowdController::CalculateYear() {
    if (!gate) return;
    tempValue = ToYears(gate->currentTimeGateType, gate->value);
    YearManager& years = YearManager::I();
    if (gate->currentTimeGateType == Gate::TimeGateType::Year) {
        switch (gate->yearOperation) {
            case Gate::YearOperation::Add:
                years.IncreaseYear(tempValue);
                break;
            case Gate::YearOperation::Subtract:
                years.DecreaseYear(tempValue);
                break;
            case Gate::YearOperation::Multiply:
                years.MultiplyYear(tempValue);
                break;
            case Gate::YearOperation::Divide:
                years.DivideYear(tempValue);
                break;
            case Gate::YearOperation::Percentage:
                years.PercentageYear(tempValue);
                break;
        }
        return;
    }
    switch (gate->dayOperation) {
        case Gate::DayOperation::Add:
            years.IncreaseYear(tempValue);
            break;
        case Gate::DayOperation::Subtract:
            years.DecreaseYear(tempValue);
            break;
    }
}

void CrowdController::CheckTotalCount() {
    // Without a spawner there is no head count to judge, so the level is not failed.
    if (!spawner || spawner->GetCount() > 0) return;
    GameControl::I().Fail();
    LevelEndEnemyManager::I().StopMove();
}

void CrowdController::Vibrate() { engine::Haptics::Current().PlaySoftImpact(); }
