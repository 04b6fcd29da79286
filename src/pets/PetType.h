/*
 * Numbers the kinds of pet and spells their names for the engine.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

enum class PetType : std::int32_t { Normal = 0, Dragon = 1, Ufo = 2, Drone = 3, Robot = 4 };

namespace engine {
template <typename E>
struct EnumNames;
}

template <>
struct engine::EnumNames<PetType> {
    static constexpr std::string_view type = "PetType";
    /* In value order, so Ufo = 2 stands at names[2]; a new kind has to extend both lists. */
    static constexpr std::array<std::string_view, 5> names{"Normal", "Dragon", "Ufo", "Drone", "Robot"};
};
