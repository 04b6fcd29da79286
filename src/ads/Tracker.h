#pragma once
// The facade over the analytics and attribution services: custom events stamped with the level, the
// loss position, the attribution milestones of finished levels and the rewarded claims.
//
// Scene fields:
//   logsEnabled       write "tracking event <name>" for events sent through the
//   instance Track levelEventTokens  attribution tokens of the milestone levels
//   10, 20, 30, 40 and 50 (deployment
//                     values; the defaults are placeholders)
#include <array>
#include <string>
#include <string_view>

#include "framework/Singleton.h"
#include "platform/Math.h"

namespace engine {
class EventParams;
}
class ShopItemBase;

class Tracker final : public utility::singleton::Singleton<Tracker> {
  public:
    bool logsEnabled = false;
    std::array<std::string, 5> levelEventTokens{"lvl010", "lvl020", "lvl030", "lvl040", "lvl050"};

    // Custom event with the current level and no parameters.
    void Track(std::string_view eventName);
    // Custom event with the current level and `parameters`; always logged.
    static void Track(std::string_view eventName, const engine::EventParams& parameters);
    static void TrackLosePosition(engine::Vector3 pos, int level);
    // Attribution token of a milestone level (10, 20, 30, 40, 50); other levels
    // send nothing.
    void AdjustLevelEvent(int levelIndex);
    // "shop_item_claimed_with_rewarded" with "item_name" and "category".
    static void TrackShopRewardedClaim(const ShopItemBase& item);
    // "rare_character_claimed_on_level_end" with "rare_name".
    static void TrackRareCharacterRewardedClaim(const std::string& rareName);
    // "pet_claimed_on_level_end", its pet's name under "rare_name" as for rare characters.
    static void TrackPetRewardedClaim(const std::string& petName);

  private:
    // Rounds each component (cut to a whole number first) to the nearest multiple
    // of `interval`; negative values move toward zero.
    static engine::Vector3 RoundOffPos(engine::Vector3 pos, int interval);
    static int RoundOffNumber(int number, int interval);
};
