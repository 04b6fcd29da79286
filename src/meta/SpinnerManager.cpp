/*
 * Runs the prize wheel, from laying out its parts to paying the reward. Start restores the saved
 * spin position, places the parts and fills their labels from the remote config. A spin picks its
 * part from a fixed win order before the wheel moves, so the animation only travels to a known
 * result. SpinRoutine then leads to ClaimPanelRoutine, and ClaimButton pays and moves the saved
 * position on. spinning_ and claimPending_ block a new spin until the prize is claimed, and
 * landedIndex_ carries the result between these steps.
 */
#include "meta/SpinnerManager.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "config/RemoteConfigData.h"
#include "framework/LevelManager.h"
#include "framework/UIManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Analytics.h"
#include "platform/UI.h"
#include "save/SaveKeys.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.get()) g->SetActive(value);
}

void SetActive(const engine::Ref<engine::RectTransform>& rect, bool value) {
    if (auto* r = rect.get()) r->gameObject().SetActive(value);
}

engine::Transform* Tr(const engine::Ref<engine::RectTransform>& rect) { return rect ? &rect->transform() : nullptr; }

// A missing or empty curve leaves the tween with the ease it already has.
template <typename T>
T& Eased(T& tween, const std::optional<engine::AnimationCurve>& curve) {
    if (curve && curve->length() > 0) tween.SetEase(*curve);
    return tween;
}

// Indexed by the numeric value of SpinnerRewardType, so the order must follow the enum. The
// spelling matters too: these names are compared with the type strings of the remote items.
constexpr std::array<std::string_view, 7> kRewardNames{"Money", "Pet", "Count", "Year", "Damage", "Rate", "Income"};

}  // namespace

std::string_view SpinnerRewardTypeName(SpinnerRewardType type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kRewardNames.size() ? kRewardNames[i] : std::string_view{};
}

void SpinnerManager::Start() { SetStartProperties(); }

void SpinnerManager::SetStartProperties() {
    if (Save::Exists(Save::Keys::spinIndex)) {
        currentSpinIndex_ = Save::Load(Save::Keys::spinIndex);
    } else {
        currentSpinIndex_ = 0;
        SaveSpinIndex(0);
    }
    EnableSpinnerFromRemote();
    SetPositionsOfSpinnerParts();
    // Read after SetPositionsOfSpinnerParts, which ends by turning the wheel. SpinRoutine counts
    // its goals from this angle, so reading it earlier would shift where spins stop.
    if (auto* wheel = Tr(spinnerRect)) spinnerStartRotation_ = wheel->localEulerAngles();
    SetSpinnerPropertiesFromRemote();
}

// The button stays hidden without remote options and while the saved level count is 1; otherwise
// the remote flag decides.
void SpinnerManager::EnableSpinnerFromRemote() {
    SetActive(spinnerPanelOpenButton, false);
    const auto& options = RemoteConfigData::I().spinnerOptions;
    if (options && Save::Load(Save::Keys::levelCount) != 1) SetActive(spinnerPanelOpenButton, options->isEnabled);
}

// Spreads the parts around the wheel by turning an arm to each angle and copying the position of
// the point. The arm is turned before the point is read, since its turn is what moves the point.
void SpinnerManager::SetPositionsOfSpinnerParts() {
    engine::Transform* wheel = Tr(spinnerRect);
    engine::Transform* arm = Tr(rewardSpinnerPositionerParent);
    engine::Transform* point = Tr(rewardSpinnerPositioner);
    const int n = static_cast<int>(spinnerPartProperties.size());
    if (!wheel || n == 0) return;
    // Whole-number division: 8 parts give 45 degrees, while 7 give 51 and leave 3 degrees over.
    const int step = 360 / n;
    const float wheelZ = wheel->localEulerAngles().z;
    for (int i = 0; i < n; ++i) {
        // With 8 parts and the wheel at 0, part 0 gets -22.5, part 1 gets -67.5 and part 7 gets
        // -337.5. The 22.5 is half of the 45-degree step that 8 parts give.
        const float a = -22.5f - wheelZ - static_cast<float>(i * step);
        if (arm) arm->SetLocalEulerAngles({0, 0, a});
        engine::Transform* part = Tr(spinnerPartProperties[static_cast<std::size_t>(i)].spinnerPartParentRect);
        if (!part) continue;
        if (point) part->SetPosition(point->position());
        part->SetRotation(engine::Quaternion::Euler(0, 0, a));
    }
    // Comes last because the angles above were worked out from the wheel's earlier rotation.
    wheel->SetLocalEulerAngles({0, 0, 7.56f});
}

void SpinnerManager::SetSpinnerPropertiesFromRemote() {
    const SpinnerLevelConfig* config = GetSpinnerLevelConfig();
    if (!config) return;
    for (std::size_t i = 0; i < spinnerPartProperties.size(); ++i) {
        const SpinnerPartProperties& part = spinnerPartProperties[i];
        // A remote list shorter than the wheel leaves the parts it does not reach blank.
        const SpinnerItemProperties* item = i < config->items.size() ? &config->items[i] : nullptr;
        if (auto* t = part.amountText.get()) t->text = item ? GetRewardAmountText(item->type, item->value) : "";
        if (auto* img = part.rewardImage.get()) img->sprite = item ? GetRewardImage(item->type) : "";
    }
}

// Picks the entry for the player's level; the pointer refers into RemoteConfigData's own list.
// Null means that there are no options or no entries, and callers check for it.
const SpinnerLevelConfig* SpinnerManager::GetSpinnerLevelConfig() const {
    const auto& options = RemoteConfigData::I().spinnerOptions;
    if (!options || options->levelConfig.empty()) return nullptr;
    // A level offset of 0 or less cannot divide the levels into stretches: every level takes entry 0.
    const int offset = options->levelOffset;
    // With an offset of 5, levels 0 to 4 take entry 0 and levels 5 to 9 take entry 1. Past the end
    // the result is entry 0 again, not the last one: with 3 entries, level 15 gives index 3 and
    // falls back.
    const int index = offset > 0 ? LevelManager::levelCount.get() / offset : 0;
    if (index >= 0 && index < static_cast<int>(options->levelConfig.size()))
        return &options->levelConfig[static_cast<std::size_t>(index)];
    return &options->levelConfig.front();
}

// Turns the saved spin position into the part to land on. With a win order of 2, 0, 5 the
// positions 0, 1 and 2 give those parts, and position 3 wraps to 0 and gives part 2. It does not
// advance the position; ClaimButton does that.
int SpinnerManager::GetFixedSpinIndex() {
    const auto& options = RemoteConfigData::I().spinnerOptions;
    if (!options || options->levelConfig.empty()) return 0;
    // The win order comes from the first entry at any level, while the prize itself comes from the
    // entry for the level. The two lists may differ in length, so the claim code checks the index
    // again.
    const SpinnerLevelConfig& first = options->levelConfig.front();
    if (first.items.empty()) return 0;
    int position = GetSavedSpinIndex();
    // An empty win order lands on part 0 every time.
    if (first.fixedWinOrder.empty()) return 0;
    if (position < 0 || position >= static_cast<int>(first.fixedWinOrder.size())) {
        position = 0;
        SaveSpinIndex(0);
        // The member is reset along with the save because ClaimButton stores the member plus one.
        // Left at 3, it would save 4 after this spin instead of 1.
        currentSpinIndex_ = 0;
    }
    const int part = first.fixedWinOrder[static_cast<std::size_t>(position)];
    // An entry naming no part of the wheel lands on part 0.
    if (part < 0 || part >= static_cast<int>(first.items.size())) return 0;
    return part;
}

int SpinnerManager::GetSavedSpinIndex() {
    if (!Save::Exists(Save::Keys::spinIndex)) {
        SaveSpinIndex(0);
        currentSpinIndex_ = 0;
    }
    return Save::Load(Save::Keys::spinIndex);
}

void SpinnerManager::SaveSpinIndex(int index) { Save::Store(Save::Keys::spinIndex, index); }

std::string SpinnerManager::GetRewardImage(std::string_view rewardType) const {
    for (const RewardTypeProperties& r : rewardTypes)
        if (SpinnerRewardTypeName(r.rewardType) == rewardType) return r.rewardSprite;
    return "";
}

std::string SpinnerManager::GetRewardHeaderText(std::string_view rewardType) const {
    for (const RewardTypeProperties& r : rewardTypes)
        if (SpinnerRewardTypeName(r.rewardType) == rewardType) return r.rewardHeader;
    return "";
}

// A Year value counts upgrade levels and is shown in years: a value of 2 with 5 years per level
// reads as 10 years. The other upgrade types show the rounded value with a plus sign, and the
// rest, such as Money, show it bare.
std::string SpinnerManager::GetRewardAmountText(std::string_view rewardType, float value) {
    const std::string base = fmt::format("{:.0f}", value);
    if (rewardType == "Year") {
        const float years = value * static_cast<float>(UpgradeManager::I().yearUpgradePerLevel);
        return fmt::format("+{} ", years);
    }
    if (rewardType == "Count" || rewardType == "Rate" || rewardType == "Damage" || rewardType == "Income")
        return "+" + base;
    return base;
}

void SpinnerManager::OpenSpinnerButton() {
    StartCoroutine(OpenRoutine());
    engine::Analytics::Current().CustomEvent("SpinnerUIButton_clicked", LevelManager::levelCount.get());
}

// SpinRoutine clears spinning_ and sets claimPending_ without waiting in between, so no press can
// slip in between the two.
void SpinnerManager::SpinButton() {
    if (spinning_ || claimPending_) return;
    StartCoroutine(SpinRoutine());
}

void SpinnerManager::NoThanksButton() { StartCoroutine(CloseRoutine()); }

// Update calls this frame after frame while the wheel turns. Without the Kill, older tweens would
// keep pulling the pointer toward their own angle.
void SpinnerManager::PointerTo(float angle, float duration) {
    engine::Transform* pointer = Tr(spinnerPointRect);
    if (!pointer) return;
    pointTween.Kill();
    pointTween = engine::Tween::LocalRotate(*pointer, {0, 0, angle}, duration);
}

void SpinnerManager::Update() {
    if (!spinning_) return;
    const engine::Transform* wheel = Tr(spinnerRect);
    if (!wheel) return;
    spinTimer_ += engine::Time::deltaTime();
    // Position within a 45-degree section, whatever the number of parts. At 95 degrees the rest is
    // 5 and the pointer is pushed aside; at 110 it is 20 and the pointer swings back. In the last
    // 0.3 seconds Update no longer sends it back, and SpinRoutine does so after the spin.
    const float r = std::fmod(wheel->localEulerAngles().z, 45.0f);
    if (r > -3.0f && r <= 7.5f)
        PointerTo(spinnerPointRotateAmount, 0.1f);
    else if (spinTimer_ < spinDuration - 0.3f)
        PointerTo(0, 0.1f);
}

engine::Routine SpinnerManager::SpinRoutine() {
    spinning_ = true;
    spinTimer_ = 0;
    SetActive(spinButton, false);
    SetActive(noThanksButton, false);
    landedIndex_ = GetFixedSpinIndex();
    const int parts = static_cast<int>(spinnerPartProperties.size());
    // The fallback of 45 avoids dividing by zero when the wheel has no parts.
    const int step = parts > 0 ? 360 / parts : 45;
    if (engine::Transform* wheel = Tr(spinnerRect)) {
        // Counted from the recorded start angle, not the current one, so earlier spins do not add
        // up. With a start of 7.56, rotateCount 5, a step of 45 and part 2, z goes to 7.56 + 1800
        // + 135 = 1942.56. Part angles fall by one step per index while the goal rises by one, so
        // the landed part comes to the same spot whichever it is.
        const engine::Vector3 goal =
            spinnerStartRotation_ +
            engine::Vector3(0, 0, static_cast<float>(rotateCount * 360 + step * (landedIndex_ + 1)));
        auto spin = engine::Tween::LocalRotate(*wheel, goal, spinDuration, engine::RotateMode::FastBeyond360);
        Eased(spin, spinAnimationCurve);
        spinSequence = engine::Tween::NewSequence();
        spinSequence.Append(spin);
    }
    // Waits by time, not for the tween to finish, so the prize is still reached when the wheel
    // reference is empty.
    co_await engine::WaitForSeconds{spinDuration};
    spinning_ = false;
    if (engine::Transform* wheel = Tr(spinnerRect)) {
        auto end =
            engine::Tween::LocalRotate(*wheel, wheel->localEulerAngles() + engine::Vector3(0, 0, lastRotateAmount),
                                       spinEndDuration, engine::RotateMode::FastBeyond360);
        Eased(end, spinEndnimationCurve);
        spinEndSequence = engine::Tween::NewSequence();
        spinEndSequence.Append(end);
    }
    if (engine::Transform* pointer = Tr(spinnerPointRect)) {
        // Update's last tween may still be running and would work against the return to 0 that
        // follows.
        pointTween.Kill();
        auto back = engine::Tween::LocalRotate(*pointer, {0, 0, 0}, spinEndDuration);
        Eased(back, spinPointEndnimationCurve);
        spinPointSequence = engine::Tween::NewSequence();
        spinPointSequence.Append(back);
    }
    // Set before the wait, so a new spin stays blocked while the wheel settles and until the
    // claim.
    claimPending_ = true;
    co_await engine::WaitForSeconds{spinEndDuration + 1.0f};
    StartCoroutine(ClaimPanelRoutine());
}

engine::Routine SpinnerManager::ClaimPanelRoutine() {
    SetActive(claimPanel, true);
    SetActive(spinnerRect, false);
    SetActive(spinnerBackground, false);
    SetActive(spinnerPointRect, false);
    SetActive(spinButton, false);
    SetActive(noThanksButton, false);
    const SpinnerLevelConfig* config = GetSpinnerLevelConfig();
    const int k = landedIndex_;
    // landedIndex_ was checked against the first entry's items, not this one's. Beyond this list
    // there is no item, and the panel shows an empty type with amount 0.
    const SpinnerItemProperties* item =
        config && k < static_cast<int>(config->items.size()) ? &config->items[static_cast<std::size_t>(k)] : nullptr;
    const std::string type = item ? item->type : "";
    if (auto* img = claimImage.get()) img->sprite = GetRewardImage(type);
    if (auto* t = claimHeaderText.get()) t->text = GetRewardHeaderText(type);
    if (auto* t = claimText.get()) t->text = GetRewardAmountText(type, item ? item->value : 0.0f);
    if (auto* img = claimImage.get()) {
        engine::Transform& tr = img->transform();
        // Ends any tween still running on the image, which would otherwise go on changing the
        // scale that is reset next.
        engine::Tween::KillAllOf(tr);
        tr.localScale = engine::Vector3::zero();
        engine::Sequence pop = engine::Tween::NewSequence();
        pop.Append(engine::Tween::Scale(tr, 1.3f, 0.4f))
            .Join(engine::Tween::LocalRotate(tr, {0, 0, 360}, 0.4f, engine::RotateMode::Shortest))
            .Append(engine::Tween::Scale(tr, 1.0f, 0.3f));
        co_await engine::WaitForSeconds{1.0f};
        // The prize may have been claimed during the wait. ClaimButton has then already stopped
        // the image's tweens, and an endless pulse started now would be left running.
        if (!claimPending_) co_return;
        engine::Sequence pulse = engine::Tween::NewSequence();
        // The target ties the endless pulse to the image's transform, which is how KillAllOf finds
        // it in ClaimButton.
        pulse.Append(engine::Tween::Scale(tr, 1.15f, 3.0f))
            .Append(engine::Tween::Scale(tr, 1.0f, 3.0f))
            .SetLoops(-1, engine::LoopType::Restart)
            .SetTarget(tr);
    }
}

void SpinnerManager::ClaimButton() {
    // Once per spin: the claim panel's button pays the part the wheel stopped on.
    if (!claimPending_) return;
    // Cleared before paying, so a second press pays nothing and a waiting ClaimPanelRoutine stops.
    claimPending_ = false;
    const SpinnerLevelConfig* config = GetSpinnerLevelConfig();
    const int k = landedIndex_;
    if (config && k < static_cast<int>(config->items.size())) {
        const SpinnerItemProperties& item = config->items[static_cast<std::size_t>(k)];
        // The fraction is dropped, so 2.9 counts as 2. For an upgrade this is the number of runs,
        // and zero or less runs none.
        const int amount = static_cast<int>(std::trunc(item.value));
        UpgradeManager& upgrades = UpgradeManager::I();
        // Each run is a whole free upgrade: its saved level, its labels and its event.
        void (UpgradeManager::*upgrade)() = nullptr;
        if (item.type == "Year") upgrade = &UpgradeManager::UpgradeYearEvents;
        if (item.type == "Count") upgrade = &UpgradeManager::UpgradeCountEvents;
        if (item.type == "Rate") upgrade = &UpgradeManager::UpgradeFireRateEvents;
        if (item.type == "Damage") upgrade = &UpgradeManager::UpgradeDamageEvents;
        if (item.type == "Income") upgrade = &UpgradeManager::UpgradeIncomeEvents;
        if (upgrade) {
            for (int i = 0; i < amount; ++i) (upgrades.*upgrade)();
        } else if (item.type == "Money") {
            UIManager::I().IncreaseScore(amount);
        }
    }
    // The position moves on only at the claim. If the game is closed between spin and claim, the
    // next spin lands on the same place in the win order.
    currentSpinIndex_ += 1;
    SaveSpinIndex(currentSpinIndex_);
    SetActive(spinButton, true);
    SetActive(noThanksButton, true);
    SetActive(spinnerPointRect, true);
    SetActive(spinnerRect, true);
    SetActive(spinnerBackground, true);
    SetActive(claimPanel, false);
    if (auto* img = claimImage.get()) engine::Tween::KillAllOf(img->transform());
}

engine::Routine SpinnerManager::OpenRoutine() {
    SetActive(spinnerPanel, true);
    if (spinnerPanelBackground) {
        if (auto* bg = spinnerPanelBackground->gameObject().GetComponent<engine::Image>()) {
            // The scene's colour is kept as the goal of the fade before the image is made
            // transparent.
            const engine::Color own = bg->color;
            bg->color = engine::Color(1, 1, 1, 0);
            const engine::Ref<engine::Image> ref(bg);
            engine::Tween::ToColor(
                bg, [ref] { return ref ? ref->color : engine::Color(); },
                [ref](engine::Color c) {
                    if (auto* i = ref.get()) i->color = c;
                },
                own, 0.2f);
        }
    }
    engine::Image* shine = shineRect ? shineRect->gameObject().GetComponent<engine::Image>() : nullptr;
    const engine::Color shineColour = shine ? shine->color : engine::Color::white();
    // The tween callbacks hold a Ref, not the raw pointer, so they do nothing to an image that has
    // been destroyed.
    const engine::Ref<engine::Image> shineRef(shine);
    auto getShine = [shineRef] { return shineRef ? shineRef->color : engine::Color(); };
    auto setShine = [shineRef](engine::Color c) {
        if (auto* i = shineRef.get()) i->color = c;
    };
    if (shine) shine->color = engine::Color(1, 1, 1, 0);
    if (engine::Transform* frame = Tr(spinnerBackground)) {
        // The frame swells to 1.2 times its own size and returns to exactly that size, so the
        // scale set in the scene is kept.
        const engine::Vector3 s = frame->localScale;
        engine::Sequence seq = engine::Tween::NewSequence();
        seq.Append(engine::Tween::Scale(*frame, s * 1.2f, 0.25f)).Append(engine::Tween::Scale(*frame, s, 0.15f));
    }
    if (engine::Transform* wheel = Tr(spinnerRect)) {
        const engine::Vector3 s = wheel->localScale;
        engine::Sequence seq = engine::Tween::NewSequence();
        // The added 360 degrees bring the wheel back to the angle it had, so opening the panel
        // does not disturb its resting place.
        seq.Append(engine::Tween::Scale(*wheel, s * 1.2f, 0.25f))
            .Join(engine::Tween::LocalRotate(*wheel, wheel->localEulerAngles() + engine::Vector3(0, 0, 360), 0.25f,
                                             engine::RotateMode::FastBeyond360))
            .Append(engine::Tween::Scale(*wheel, s, 0.15f));
    }
    if (shine) engine::Tween::ToColor(shine, getShine, setShine, shineColour, 0.25f);
    // The opening animations take at most 0.4 seconds, so the shine's own fade is over before the
    // loop below takes hold of its colour.
    co_await engine::WaitForSeconds{0.5f};
    if (engine::Transform* sh = Tr(shineRect); sh && shine) {
        // One round lasts 8 seconds: 5 growing to 1.5 while fading out, then 3 returning to scale
        // 1 and the original colour. Ending at that colour lets the restart follow without a jump
        // in brightness.
        engine::Sequence loop = engine::Tween::NewSequence();
        loop.Append(engine::Tween::Scale(*sh, 1.5f, 5.0f).SetEase(engine::Ease::Linear))
            .Join(engine::Tween::ToColor(shine, getShine, setShine, engine::Color(1, 1, 1, 0), 5.0f))
            .Append(engine::Tween::Scale(*sh, 1.0f, 3.0f).SetEase(engine::Ease::Linear))
            .Join(engine::Tween::ToColor(shine, getShine, setShine, shineColour, 3.0f))
            .SetLoops(-1, engine::LoopType::Restart)
            .SetTarget(*sh);
    }
}

engine::Routine SpinnerManager::CloseRoutine() {
    SetActive(spinnerPanel, false);
    co_await engine::WaitForSeconds{0.3f};
}
