#include "content/LevelCanvas.h"

#include <string>
#include <tuple>

#include "content/AfterWinScreens.h"
#include "content/ShopScreens.h"
#include "content/UiBuild.h"
#include "framework/SaveProblemNotice.h"
#include "framework/Score.h"
#include "framework/TarnwickUIButtonNextLevel.h"
#include "framework/TarnwickUIButtonReloadLevel.h"
#include "framework/UIManager.h"
#include "meta/RareCharacterOffer.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

namespace content {
namespace {

using engine::GameObject;
using namespace content::ui;

constexpr engine::Color kPanelBacking{0.1f, 0.12f, 0.2f, 1};

// What every panel builder reaches: the canvas it hangs its panel on and the UI manager that shows it.
struct Screen {
    const LevelData& level;
    GameObject& canvas;
    UIManager& ui;
    engine::Ref<UIManager> uiRef;
};

engine::Button& ShopButton(Screen& s, GameObject& parent) {
    engine::Button& b = MakeButton("ShopButton", parent, kTopRight, {-40, -180}, {170, 170}, "Shop", kOrange);
    b.onClick.Add(&s.ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->OpenShop();
    });
    return b;
}

// The before-start screen: a full-screen tap target behind the rest of it.
void BeforeStartPanel(Screen& s) {
    UIManager& ui = s.ui;
    GameObject& beforeStart = Panel("BeforeStartUI", s.canvas, kClear);
    ui.beforeStartUI = &beforeStart;
    ui.beforeStartBg = beforeStart.GetComponent<engine::Image>();
    engine::Button& tapToStart = MakeButton("TapToStart", beforeStart, kStretch, {0, 0}, {0, 0}, "", kClear);
    tapToStart.onClick.Add(&ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->BeforeStartGame();
    });
    engine::Text& startText = Label("StartText", beforeStart, kCentre, {0, -300}, {900, 120}, "Tap to start", 64);
    ui.startText = &startText.gameObject();
    GameObject& drag = UiObject("DragGesture", beforeStart, kCentre, {0, -480}, {520, 110});
    auto& dragBg = drag.AddComponent<engine::Image>();
    dragBg.color = engine::Color{0, 0, 0, 0.35f};
    dragBg.raycastTarget = false;
    Label("DragHint", drag, kStretch, {0, 0}, {0, 0}, "<  drag to steer  >", 44);
    ui.dragGesture = &drag;

    engine::Button& shop = ShopButton(s, beforeStart);
    GameObject& alert = UiObject("ShopAlertIcon", shop.gameObject(), kTopRight, {0, 0}, {50, 50});
    alert.AddComponent<engine::Image>().raycastTarget = false;
    alert.SetActive(false);
    ui.shopAlertIcon = &alert;

    // The rate-us card: shown once, when the rating request is made; either button puts it away, and
    // the tap that starts the run takes it with the rest of the screen.
    GameObject& rateUs = UiObject("RateUsUI", beforeStart, kCentre, {0, 300}, {820, 460});
    rateUs.AddComponent<engine::Image>().color = kPanelBacking;
    Label("RateUsText", rateUs, kTop, {0, -40}, {760, 200}, "Enjoying the game?\nPlease rate us!", 56);
    const engine::Ref<GameObject> card(rateUs);
    for (auto [name, caption, x, colour] : {std::tuple{"RateUsButton", "Rate", 190.0f, kGreen},
                                            std::tuple{"RateUsLaterButton", "Later", -190.0f, kOrange}})
        MakeButton(name, rateUs, kCentre, {x, -120}, {320, 130}, caption, colour).onClick.Add(&ui, [card] {
            if (auto* c = card.get()) c->SetActive(false);
        });
    rateUs.SetActive(false);
    ui.rateUsUI = &rateUs;
}

void UpgradeCards(Screen& s, LevelParts& parts) {
    if (UpgradeManager* upgrades = parts.upgrades.get()) BuildUpgradeCards(*s.ui.beforeStartUI, *upgrades);
}

// The money counter stays on screen in every state but the shop: the coin and the money at the top
// right, the level label at the top left.
Score& MoneyPanel(Screen& s) {
    GameObject& scoreUi = UiObject("ScoreUI", s.canvas, kTopRight, {-40, -40}, {380, 110});
    // Opaque backings: gate labels far down the road must not show through the numbers.
    auto& scoreBg = scoreUi.AddComponent<engine::Image>();
    scoreBg.color = kPanelBacking;
    scoreBg.raycastTarget = false;
    auto& score = scoreUi.AddComponent<Score>();
    score.scoreText = &Label("ScoreText", scoreUi, kCentre, {45, 0}, {270, 100}, "0", 56);
    GameObject& levelBadge = UiObject("LevelBadge", s.canvas, kTopLeft, {40, -40}, {300, 110});
    auto& levelBg = levelBadge.AddComponent<engine::Image>();
    levelBg.color = kPanelBacking;
    levelBg.raycastTarget = false;
    score.levelText = &Label("LevelText", levelBadge, kStretch, {0, 0}, {0, 0}, "", 52);
    GameObject& icon = UiObject("ScoreIcon", scoreUi, kCentre, {-135, 0}, {80, 80});
    auto& coin = icon.AddComponent<engine::Image>();
    coin.color = engine::Color{1.0f, 0.82f, 0.2f, 1};
    coin.raycastTarget = false;
    score.scoreImgTr = &icon.transform();
    s.ui.scoreUI = &scoreUi;
    return score;
}

void WinPanel(Screen& s) {
    GameObject& win = Panel("WinUI", s.canvas, kDim);
    s.ui.winUI = &win;
    Label("WinTitle", win, kCentre, {0, 400}, {900, 200}, "Level complete", 80);
    engine::Button& toMultiplier =
        MakeButton("WinToMultiplierButton", win, kCentre, {0, -200}, {600, 180}, "Continue", kGreen);
    toMultiplier.onClick.Add(&s.ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->WinToMultiplierButton();
    });
    engine::Button& winNext = MakeButton("NextLevelButton", win, kCentre, {0, -450}, {500, 140}, "Next level", kOrange);
    winNext.gameObject().AddComponent<TarnwickUIButtonNextLevel>().button = &winNext;
    ShopButton(s, win);
}

// The reward multiplier screen: the swinging cursor, the claim video, the "no thanks" after a delay and
// the rare character's progress.
void MultiplierPanel(Screen& s) {
    GameObject& multiplier = Panel("MultiplierWinUI", s.canvas, kDim);
    s.ui.multiplierWinUI = &multiplier;
    BuildMultiplierScreen(s.canvas, s.ui);
}

void LostPanel(Screen& s) {
    GameObject& lost = Panel("LostUI", s.canvas, kDim);
    s.ui.lostUI = &lost;
    Label("LostTitle", lost, kCentre, {0, 400}, {900, 200}, "Level failed", 80);
    engine::Button& reload = MakeButton("ReloadButton", lost, kCentre, {0, -200}, {600, 180}, "Try again", kGreen);
    reload.gameObject().AddComponent<TarnwickUIButtonReloadLevel>().button = &reload;
}

void RareClaimPanel(Screen& s) { BuildRareClaimPopup(s.canvas, s.ui); }

// The level offer: its accept button grants the years for a video, its decline button (after 3 s)
// goes on to the next level.
void OfferPanel(Screen& s) { s.ui.offerUI = &BuildOfferScreen(s.canvas); }

// The settings button sits in the before-start screen, so the tap that starts the run takes it away
// too; the page slides in from the left edge.
void SettingsPage(Screen& s) {
    UIManager& ui = s.ui;
    engine::Button& settings =
        MakeButton("SettingsButton", *ui.beforeStartUI, kTopLeft, {40, -180}, {170, 170}, "Settings", kOrange);
    settings.onClick.Add(&ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->OpenSettings();
    });
    settings.gameObject().SetActive(false);
    ui.settingsUI = &settings.gameObject();

    ui.settingsPageOpenX = s.level.settingsPageOpenX;
    ui.settingsPageClosedX = s.level.settingsPageClosedX;
    GameObject& page = UiObject("SettingsPage", s.canvas, kLeftMiddle, {s.level.settingsPageClosedX, 0}, {280, 900});
    page.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.1f, 0.15f, 0.95f};
    page.SetActive(false);
    ui.settingsPage = &page;
    engine::Button& sound = Toggle("SoundToggle", page, {0, -100}, "Sound");
    sound.onClick.Add(&ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->DisableSound();
    });
    ui.soundBtn = &sound.gameObject();
    engine::Button& haptic = Toggle("HapticToggle", page, {0, -350}, "Haptics");
    haptic.onClick.Add(&ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->DisableHaptics();
    });
    ui.hapticBtn = &haptic.gameObject();
    engine::Button& close = MakeButton("SettingsCloseButton", page, kTop, {0, -700}, {200, 120}, "Close", kOrange);
    close.onClick.Add(&ui, [uiRef = s.uiRef] {
        if (uiRef) uiRef->CloseSettings();
    });
    ui.exitBtn = &close.gameObject();
}

// Behind the advert banner at the bottom edge; the UI manager sizes it and shows it with the banner.
void BannerBox(Screen& s) {
    GameObject& banner = UiObject("BannerWhiteBox", s.canvas, kBottomStretch, {0, 0}, {0, 150});
    banner.AddComponent<engine::Image>().color = engine::Color::white();
    banner.SetActive(false);
    s.ui.bannerWhiteBox = &banner;
}

// The shop: the UI manager takes the shop manager's object as its shop screen on its first frame and
// shows it in the SHOP state only. The lookup sees active objects only, so the object starts active
// with nothing to draw; its page is what the shop opens and closes.
ShopManager& ShopScreen(Screen& s) { return BuildShopScreen(s.canvas); }

// Over every panel, below the level label: the notice that progress cannot be saved, hidden until the
// save store says so.
void SaveNotice(Screen& s) {
    GameObject& holder = UiObject("SaveProblemNotice", s.canvas, kTop, {0, -150}, {1000, 140});
    auto& notice = holder.AddComponent<SaveProblemNotice>();
    engine::Text& text = Label("SaveProblemText", holder, kStretch, {0, 0}, {0, 0}, "", 40);
    text.color = kOrange;
    notice.label = &text;
}

}  // namespace

void BuildLevelCanvas(const LevelData& level, LevelParts& parts) {
    GameObject& canvasGo = engine::CreateGameObject("Canvas");
    auto& canvas = canvasGo.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas.referenceResolution = {1080, 1920};
    auto& ui = canvasGo.AddComponent<UIManager>();
    Screen s{level, canvasGo, ui, engine::Ref<UIManager>(ui)};
    parts.ui = &ui;

    // The panels, back to front: each later one draws over the earlier ones and takes taps first. A new
    // screen is a function above and a line here, and the UI manager's field it fills.
    BeforeStartPanel(s);
    UpgradeCards(s, parts);
    parts.score = &MoneyPanel(s);
    WinPanel(s);
    MultiplierPanel(s);
    LostPanel(s);
    OfferPanel(s);
    RareClaimPanel(s);  // after the offer: its note stays open while the offer shows
    BuildSpinnerScreen(s.canvas, s.ui);
    SettingsPage(s);
    BannerBox(s);
    parts.shop = &ShopScreen(s);
    SaveNotice(s);
}

}  // namespace content
