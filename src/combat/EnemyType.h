#pragma once
#include <cstdint>

// Which kind of enemy: picks its base health, its per-level extra health and its money drop.
enum class EnemyType : std::int32_t {
    Basic = 0,
    BasicArmored = 1,
    Big = 2,
    Rare = 3,
};
