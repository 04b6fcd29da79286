/*
 * An enemy counts as alive only while it is active, enabled and not dead.
 */
#include "pets/PetTargets.h"

#include "combat/EnemyBase.h"

namespace pets {
bool IsAlive(const EnemyBase& enemy) { return enemy.isActiveAndEnabled() && !enemy.isDead(); }
}  // namespace pets
