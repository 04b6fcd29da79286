/*
 * Tells the physics which pairs of collider layers to skip.
 */
#include "combat/CombatLayers.h"

#include <utility>

#include "platform/Physics.h"

// Enemy bullets against crowd bodies are deliberately not listed, because that contact has to be
// reported.
void IgnoreHarmlessLayerPairs() {
    const std::pair<int, int> pairs[] = {
        {kShotLayer, kShotLayer},        {kShotLayer, kEnemyBulletLayer},    {kEnemyBulletLayer, kEnemyBulletLayer},
        {kShotLayer, kMemberLayer},      {kShotLayer, kEnemyWakeLayer},      {kEnemyBulletLayer, kEnemyWakeLayer},
        {kMemberLayer, kEnemyWakeLayer}, {kEnemyWakeLayer, kEnemyWakeLayer}, {kCrowdCentreLayer, kMemberLayer},
    };
    for (const auto& [a, b] : pairs) engine::Physics::IgnoreLayerCollision(a, b);
}
