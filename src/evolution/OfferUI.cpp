#include "evolution/OfferUI.h"

#include <fmt/format.h>

#include "config/RemoteConfigData.h"
#include "evolution/YearManager.h"
#include "framework/LevelManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace {
constexpr int kDefaultUpgrades = 3, kDefaultSpacing = 5;
enum Rule { kTooEarly = -1, kNotOffer = 0, kOffer = 1 };
}  // namespace

int OfferUI::OfferRule(int levelCount) {
    const auto& offer = RemoteConfigData::I().levelOfferConfig;
    const long long start = offer ? offer->startingLevel : kDefaultSpacing;
    const long long spacing = offer ? offer->levelOffset : kDefaultSpacing;
    if (levelCount < start) return kTooEarly;
    // A spacing of 0 repeats nothing: the starting level is the only offer level (as the win
    // screen's own offer check has it), never a division by zero.
    if (spacing == 0) return levelCount == start ? kOffer : kNotOffer;
    return (levelCount - start) % spacing == 0 ? kOffer : kNotOffer;
}

void OfferUI::Start() {
    // The years shown are the years the accept button grants: the offer record's upgrade count (3
    // without it) times the years of one year upgrade (50 unless the upgrade record gives more than 0).
    const RemoteConfigData& remote = RemoteConfigData::I();
    yearUpgradeCount = remote.levelOfferConfig ? remote.levelOfferConfig->yearUpgradeCount : kDefaultUpgrades;
    const int perUpgrade = UpgradeManager::I().GetRemoteYearUpgradeAmount();
    yearUpgradeAmount = perUpgrade * yearUpgradeCount;
    ym = &YearManager::I();
    startYear = UpgradeManager::I().LevelStartYear();
    if (auto* t = currYear.get()) t->SetText("Year " + std::to_string(startYear));
    if (auto* t = nextYear.get()) t->SetText(std::to_string(startYear + yearUpgradeAmount));

    const int rule = OfferRule(LevelManager::levelCount.get());
    if (rule == kTooEarly) return;
    if (rule == kNotOffer) {
        if (auto* panel = offerUI.get()) panel->SetActive(false);
        return;
    }
    isOfferLevel = true;
    ShowNextAge();
    StartCoroutine(ShowDeclineLater());
}

void OfferUI::ShowNextAge() {
    YearManager* years = ym.get();
    if (!years) return;
    const YearManager::Age now = years->GetAge(startYear);
    const YearManager::Age next = years->GetAge(startYear + yearUpgradeAmount);
    const bool same = now == next;
    engine::Debug::Log(same ? "SameAge" : "not Same AGE");
    if (auto* plus = plusSign.get()) plus->SetActive(!same);
    const int n = static_cast<int>(next);
    engine::GameObject* portrait = nullptr;
    if (n >= 0 && n < static_cast<int>(characters.size()))
        portrait = characters[static_cast<std::size_t>(n)].get();
    else if (n >= static_cast<int>(YearManager::Age::FirstBonusAge) &&
             n <= static_cast<int>(YearManager::Age::ThirdBonusAge))
        portrait =
            bonusCharacters[static_cast<std::size_t>(n - static_cast<int>(YearManager::Age::FirstBonusAge))].get();
    if (portrait) portrait->SetActive(true);
}

engine::Routine OfferUI::ShowDeclineLater() {
    co_await engine::WaitForSeconds{kDeclineDelay};
    if (auto* b = rejectOfferButton.get()) b->SetActive(true);
}

void OfferUI::Update() {
    if (auto* s = shine.get()) s->transform().Rotate({0, 0, kShineDegreesPerSecond * engine::Time::deltaTime()});
}
