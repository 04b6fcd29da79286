#include "combat/LevelEndEnemyManager.h"

#include <algorithm>

#include "combat/EnemyBase.h"
#include "framework/GameControl.h"

void LevelEndEnemyManager::Start() { gc = &GameControl::I(); }

void LevelEndEnemyManager::StartMove() {
    // A copy: an enemy's start may change the list.
    const auto list = enemies;
    for (const auto& e : list)
        if (EnemyBase* enemy = e.get()) enemy->StartRunning();
}

void LevelEndEnemyManager::StopMove() {
    const auto list = enemies;
    for (const auto& e : list)
        if (EnemyBase* enemy = e.get()) enemy->StopEnemy();
}

void LevelEndEnemyManager::StartCheckForWin() {
    if (winCheck_ && winCheck_->IsRunning()) return;
    winCheck_ = StartCoroutine(CheckForWin());
}

engine::Routine LevelEndEnemyManager::CheckForWin() {
    for (;;) {
        // An enemy destroyed outright no longer counts as standing.
        std::erase_if(enemies, [](const engine::Ref<EnemyBase>& e) { return !e; });
        if (enemies.empty()) {
            if (!gc) gc = &GameControl::I();
            gc->Win();
            OnWin();
            StopMove();
            co_return;
        }
        co_await engine::WaitForFixedUpdate{};
    }
}

void LevelEndEnemyManager::OnWin() {
    if (!confetti) return;
    confetti->SetActive(true);
    StartCoroutine(HideConfetti());
}

engine::Routine LevelEndEnemyManager::HideConfetti() {
    co_await engine::WaitForSeconds{6.0f};
    if (confetti) confetti->SetActive(false);
}
