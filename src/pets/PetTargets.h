#pragma once
// What a pet may aim at.
class EnemyBase;

namespace pets {
// Still in the fight: not dying (a dead enemy stays in the scene for a few seconds as it sinks).
bool IsAlive(const EnemyBase& enemy);
}  // namespace pets
