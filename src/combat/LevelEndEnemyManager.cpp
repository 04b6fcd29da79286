/*
 * Builds the level-end formation at start and later decides when the level is won. Start picks a
 * column and row count for each block, trims the remote ones to the finish area and spawns the
 * blocks as children of this transform, gathering their enemies in one shared list. StartMove and
 * StopMove walk that list, and the win routine prunes it on each physics step until it is empty.
 * Killing an enemy can change the list, so loops that act on enemies iterate over a copy.
 */
#include "combat/LevelEndEnemyManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "combat/EnemyBase.h"
#include "config/RemoteConfigData.h"
#include "crowd/Spawner.h"
#include "evolution/CharacterBody.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

namespace {

// A decimal 32-bit integer with an optional sign and white space around it; anything else is 0.
int ParseCount(std::string_view part) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!part.empty() && space(part.front())) part.remove_prefix(1);
    while (!part.empty() && space(part.back())) part.remove_suffix(1);
    if (part.empty()) return 0;
    std::size_t i = (part[0] == '+' || part[0] == '-') ? 1 : 0;
    // A sign with no digits after it counts as 0.
    if (i == part.size()) return 0;
    long long value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return 0;
        value = value * 10 + (part[i] - '0');
        // The limit here is 2147483648, one above the largest int, so that "-2147483648" still
        // gets through. Testing after each digit also keeps a very long text from overflowing the
        // long long.
        if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
    }
    if (part[0] == '-') value = -value;
    // The sign is applied by now, so an unsigned "2147483648", which passed the loop, is turned
    // into 0 here.
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) return 0;
    return static_cast<int>(value);
}

}  // namespace

// "2/3" gives (2, 3). Without a slash the whole text is the row count and the columns stay 0, so
// "3" gives (0, 3) and Spawn places nothing. Only the first slash splits: "2/3/4" leaves "3/4" as
// the second part, which does not parse, and gives (2, 0).
engine::Vector2 LevelEndEnemyManager::GetMatrixFromString(std::string_view text) {
    if (text.empty()) return {0, 0};
    const std::size_t slash = text.find('/');
    const std::string_view first = slash == std::string_view::npos ? std::string_view{} : text.substr(0, slash);
    const std::string_view second = slash == std::string_view::npos ? text : text.substr(slash + 1);
    return {static_cast<float>(ParseCount(first)), static_cast<float>(ParseCount(second))};
}

float LevelEndEnemyManager::GetXLocalPosition(int count, int index) {
    // The width of 8 is cut into count + 1 equal gaps. Three columns have a gap of 2 and stand at
    // -2, 0 and 2; a single column stands at 0.
    return 8.0f / static_cast<float>(count + 1) * static_cast<float>(index + 1) - 4.0f;
}

void LevelEndEnemyManager::Start() {
    gc = &GameControl::I();
    levelNumber = LevelManager::levelCount.get() - 1;
    remoteConfigData = &RemoteConfigData::I();

    // The defaults go in first and remain when there is no remote list or the level lies outside
    // it. They are used as written; only remote counts pass through Bounded.
    basicEnemyMatrix = GetMatrixFromString(defaultBasicEnemyCounts);
    bossEnemyMatrix = GetMatrixFromString(defaultBigEnemyCounts);
    rareEnemyMatrix = GetMatrixFromString(defaultRareEnemyCounts);
    if (RemoteConfigData* remote = remoteConfigData.get()) {
        // The list is read by position; an entry's own "level" is not consulted.
        const auto& config = remote->levelEndEnemiesConfig;
        if (config && levelNumber >= 0 && levelNumber < static_cast<int>(config->levelEndEnemyMatrix.size())) {
            const LevelEndEnemyConfig& entry = config->levelEndEnemyMatrix[static_cast<std::size_t>(levelNumber)];
            basicEnemyMatrix = Bounded(GetMatrixFromString(entry.basic), basicEnemyPosOffset, "basic");
            bossEnemyMatrix = Bounded(GetMatrixFromString(entry.boss), bossEnemyPosOffset, "boss");
            rareEnemyMatrix = Bounded(GetMatrixFromString(entry.rare), rareEnemyPosOffset, "rare");
        }
    }
    SpawnEnemies();
}

// With areaDepth 40 and an offset of 10 the block holds floor(30 / 2) + 1 = 16 rows. An offset of
// 43 gives floor(-1.5) + 1 = -1, which the max turns into 0 rows.
engine::Vector2 LevelEndEnemyManager::Bounded(engine::Vector2 matrix, float offset, const char* block) const {
    // Rows 2 apart from the block's offset, the last one within the area's depth.
    const int rowsHeld = std::max(0, static_cast<int>(std::floor((areaDepth - offset) / 2.0f)) + 1);
    const int columns = static_cast<int>(matrix.x), rows = static_cast<int>(matrix.y);
    // Negative counts also pass this test unchanged; Spawn places nothing for them.
    if (columns <= maxColumns && rows <= rowsHeld) return matrix;
    const engine::Vector2 bounded{static_cast<float>(std::min(columns, maxColumns)),
                                  static_cast<float>(std::min(rows, rowsHeld))};
    engine::Debug::LogWarning(fmt::format(
        "Level-end formation: the {} block's {}/{} is more than the finish area holds ({} columns, {} rows); "
        "standing {}/{}",
        block, columns, rows, maxColumns, rowsHeld, static_cast<int>(bounded.x), static_cast<int>(bounded.y)));
    return bounded;
}

void LevelEndEnemyManager::SpawnEnemies() {
    Spawn(basicEnemyPrefab, basicEnemyPosOffset, basicEnemyMatrix);
    Spawn(bossEnemyPrefab, bossEnemyPosOffset, bossEnemyMatrix);
    Spawn(rareEnemyPrefab, rareEnemyPosOffset, rareEnemyMatrix);
}

void LevelEndEnemyManager::Spawn(const engine::TemplateRef& prefab, float offset, engine::Vector2 matrix) {
    const int columns = static_cast<int>(matrix.x), rows = static_cast<int>(matrix.y);
    if (columns <= 0 || !prefab) return;
    engine::Transform& self = transform();
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            engine::GameObject& go = engine::Instantiate(prefab);
            engine::Transform& t = go.transform();
            // The block's origin is set before parenting, so that the column and row offsets can
            // then be added in the manager's local space.
            t.SetPosition(self.position() + self.forward() * offset);
            t.SetParent(&self, true);
            t.localPosition += engine::Vector3{GetXLocalPosition(columns, i), 0, 2.0f * static_cast<float>(j)};
            // A half turn makes the enemies face back along the manager's axis, toward the
            // arriving crowd.
            t.localRotation = engine::Quaternion::Euler(0, 180, 0);
            // An instance without an EnemyBase is not tracked and so cannot hold up the win.
            if (EnemyBase* enemy = go.GetComponent<EnemyBase>()) {
                // StartRunning does nothing unless this is set, so StartMove depends on it.
                enemy->isRunning = true;
                enemies.emplace_back(enemy);
            }
        }
    }
}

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
    // While a check is running another call changes nothing, so two routines cannot both report
    // the same win.
    if (winCheck_ && winCheck_->IsRunning()) return;
    winCheck_ = StartCoroutine(CheckForWin());
}

void LevelEndEnemyManager::StopPassers() {
    if (!Spawner::HasInstance()) return;
    const Spawner& crowd = Spawner::I();
    // With no members the rear would stay at infinity and every enemy would count as passed.
    if (crowd.GetCount() == 0) return;
    const engine::Transform& self = transform();
    // The crowd's rear along the formation's axis (enemies run toward lower z).
    float rear = std::numeric_limits<float>::infinity();
    for (const auto& m : crowd.activeObjects)
        if (m) rear = std::min(rear, self.InverseTransformPoint(m->transform().position()).z);
    const auto list = enemies;
    for (const auto& e : list) {
        EnemyBase* enemy = e.get();
        if (!enemy || enemy->isDead()) continue;
        const engine::Vector3 at = enemy->transform().position();
        // Both positions are compared in the manager's local space, so the test holds however the
        // formation is turned. With the rear at 1 the limit is -2: an enemy at -2 runs on, one at
        // -2.5 is dealt with.
        if (self.InverseTransformPoint(at).z >= rear - kPassedBy) continue;
        // Through the whole crowd: it turns on the nearest member, and the two die as at a touch.
        CharacterBody* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (const auto& m : crowd.activeObjects) {
            if (!m) continue;
            auto* body = m->GetComponent<CharacterBody>();
            const float d = engine::Vector3::Distance(m->transform().position(), at);
            if (body && d < best) best = d, nearest = body;
        }
        // If no member carries a CharacterBody the enemy dies alone, so it still cannot block the
        // win.
        if (nearest) nearest->PlayerDie();
        enemy->Die();
    }
}

engine::Routine LevelEndEnemyManager::CheckForWin() {
    for (;;) {
        // An enemy destroyed outright no longer counts as standing.
        std::erase_if(enemies, [](const engine::Ref<EnemyBase>& e) { return !e; });
        StopPassers();
        // StopPassers may just have killed enemies, so the list is pruned again before it is
        // judged in the same step.
        std::erase_if(enemies, [](const engine::Ref<EnemyBase>& e) { return !e; });
        // A formation that spawned nothing wins at the first check.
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
    // The hiding runs as its own routine, so the win check can finish without waiting for it.
    StartCoroutine(HideConfetti());
}

engine::Routine LevelEndEnemyManager::HideConfetti() {
    co_await engine::WaitForSeconds{6.0f};
    // The object may have been destroyed during the six seconds, so the reference is tested again.
    if (confetti) confetti->SetActive(false);
}
