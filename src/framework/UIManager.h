#pragma once
// The screen's state manager: every state change hides the full-screen panels
// and shows the one of the new state. Also the settings page with its sound and
// haptics toggles (saved, with first-start defaults from remote configuration),
// the banner placeholder, and the money facade over Score.
//
// Scene fields (engine::Ref<engine::GameObject> unless noted):
//   winUI, lostUI, beforeStartUI, scoreUI (carries the Score),
//   multiplierWinUI, dragGesture, rareCharacterClaimUI, offerUI,
//   shopUI (replaced on the first frame by the shop manager's object),
//   startText, bannerWhiteBox (carries a RectTransform), shopAlertIcon
//   beforeStartBg       Ref<engine::Image>, the before-start background
//   RareCharacterOffer  Ref<::RareCharacterOffer>, the rare-character bar
//                       of the multiplier screen
//   settingsUI (the settings button), settingsPage, hapticBtn, soundBtn
//   (each toggle has its off-marker as child 1), exitBtn
//   settingsPageOpenX, settingsPageClosedX
//                       world x of the settings page open (0) and closed
//                       (-280)
//   rateUsUI            the rate-us card, hidden until the rating request
#include "framework/ManagerBase.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Score;
class RareCharacterOffer;

enum class UIState {
    INIT = 0,
    WON = 1,
    LOST = 2,
    BEFORESTART = 3,
    MULTIPLIERWIN = 4,
    MULTIPLIERlOSE = 5,
    LEVEL_OFFER = 6,
    SHOP = 7,
};

// The enumerator's name ("BEFORESTART", ...), or "UNKNOWN".
const char* UIStateName(UIState state);

class UIManager final : public ManagerBase<UIManager, UIState> {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    GameObjectRef winUI, lostUI, beforeStartUI, scoreUI, multiplierWinUI, dragGesture, rareCharacterClaimUI, offerUI,
        shopUI, startText, bannerWhiteBox, shopAlertIcon;
    engine::Ref<engine::Image> beforeStartBg;
    engine::Ref<Score> score;
    bool isSoundOn = false;
    bool isHapticOn = false;
    engine::Color originalColor;
    engine::Ref<::RareCharacterOffer> RareCharacterOffer;
    GameObjectRef settingsUI, settingsPage, hapticBtn, soundBtn, exitBtn;
    // World x of the settings page when open and when slid out (screen units).
    float settingsPageOpenX = 0;
    float settingsPageClosedX = -280;
    // The rate-us card of the before-start screen, shown when the rating request is made.
    GameObjectRef rateUsUI;

    void BeforeStartGame();
    void WinToMultiplierButton();

    // Money facade over `score`.
    int GetScore() const;
    bool CanPay(int price) const;
    void IncreaseScore(int amount);
    void DecreaseScore(int amount);

    void OpenSettings();
    void CloseSettings();
    void DisableSound();    // the sound toggle
    void DisableHaptics();  // the haptics toggle
    void OpenShop();

    void SetSoundAndHaptics();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void onStateChange();
    static void Punch(engine::GameObject& toggle);
    static void ShowOffMarker(const GameObjectRef& toggle, bool off);

    bool backgroundCleared_ = false;  // the before-start background is
                                      // transparent, originalColor holds it
};
