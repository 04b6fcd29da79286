/*
 * Sends custom events to the analytics service and milestone tokens to the attribution service.
 * The claim methods fill an EventParams and go through the two-argument Track, which stamps the
 * current LevelManager::levelCount. TrackLosePosition bypasses Track and sends the caller's level,
 * with the position rounded so that nearby losses share one value.
 */
#include "ads/Tracker.h"

#include <fmt/format.h>

#include <cmath>

#include "framework/LevelManager.h"
#include "meta/ShopItemBase.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/SaveStore.h"

void Tracker::Track(std::string_view eventName) {
    // The flag gates only the log line; the event is sent either way.
    if (logsEnabled) engine::Debug::Log(fmt::format("tracking event {}", eventName));
    engine::Analytics::Current().CustomEvent(eventName, LevelManager::levelCount.get());
}

void Tracker::Track(std::string_view eventName, const engine::EventParams& parameters) {
    engine::Debug::Log(fmt::format("tracking event {}", eventName));
    engine::Analytics::Current().CustomEvent(eventName, LevelManager::levelCount.get(), parameters);
}

int Tracker::RoundOffNumber(int number, int interval) {
    // With interval 10, 14 leaves 4 and becomes 10, while 15 leaves 5 and becomes 20. A negative
    // number never leaves a positive remainder, so -17 leaves -7 and becomes -10. The interval
    // must not be 0.
    const int r = number % interval;
    return r < interval / 2 ? number - r : number + interval - r;
}

engine::Vector3 Tracker::RoundOffPos(engine::Vector3 pos, int interval) {
    auto one = [interval](float v) {
        return static_cast<float>(RoundOffNumber(static_cast<int>(std::trunc(v)), interval));
    };
    return {one(pos.x), one(pos.y), one(pos.z)};
}

void Tracker::TrackLosePosition(engine::Vector3 pos, int level) {
    // A loss at (14.9, 0, -17.2) is sent as "(10.0, 0.0, -10.0)".
    const engine::Vector3 p = RoundOffPos(pos, 10);
    const std::string text = fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z);
    engine::Debug::Log(text);
    engine::Debug::Log(fmt::format("level {}", level));
    engine::EventParams parameters;
    parameters.Set("position", text);
    engine::Analytics::Current().CustomEvent("lose_position", level, parameters);
}

void Tracker::AdjustLevelEvent(int levelIndex) {
    // Level 0 would pass the modulo test and give index -1, hence the lower bound; level 50 gives
    // 4, the last token.
    if (levelIndex <= 0 || levelIndex > 50 || levelIndex % 10 != 0) return;
    engine::Attribution::Current().TrackEvent(
        engine::AttributionEvent(levelEventTokens[static_cast<std::size_t>(levelIndex / 10 - 1)]));
}

void Tracker::TrackShopRewardedClaim(const ShopItemBase& item) {
    engine::EventParams parameters;
    parameters.Set("item_name", item.itemName);
    parameters.Set("category", std::string(engine::EnumName(item.itemCategory)));
    Track("shop_item_claimed_with_rewarded", parameters);
}

void Tracker::TrackRareCharacterRewardedClaim(const std::string& rareName) {
    engine::EventParams parameters;
    parameters.Set("rare_name", rareName);
    Track("rare_character_claimed_on_level_end", parameters);
}

void Tracker::TrackPetRewardedClaim(const std::string& petName) {
    engine::EventParams parameters;
    parameters.Set("rare_name", petName);
    Track("pet_claimed_on_level_end", parameters);
}
