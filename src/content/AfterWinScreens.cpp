/*
 * Builds the reward screens object by object and hands their pieces to the components that run
 * them: the multiplier bar, the rare character popup, the lucky wheel and the weapon and pet
 * showcase. The builders only lay out and wire; what moves, pays or appears later is left to those
 * components. BuildMultiplierScreen has to run before BuildRareClaimPopup, because it stores the
 * offer in the UIManager, where the popup looks for it. Later siblings are drawn over earlier
 * ones, so the order of creation is also the layering. Button listeners hold an engine::Ref and
 * test it, so they do nothing once their target is gone.
 */
#include "content/AfterWinScreens.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "ads/ClaimPetRewardedButton.h"
#include "ads/ClaimWeaponRewardedButton.h"
#include "ads/MultiplierRewardedButton.h"
#include "ads/RareCharacterClaimRewardedButton.h"
#include "ads/SpinnerSpinRewardedButton.h"
#include "content/Catalogue.h"
#include "content/UiBuild.h"
#include "evolution/Character.h"
#include "evolution/Skin.h"
#include "framework/Score.h"
#include "framework/TarnwickUIButtonNextLevel.h"
#include "framework/UIManager.h"
#include "meta/ClaimCollectableMultiplierBar.h"
#include "meta/ObjectShowOnUI.h"
#include "meta/ObjectShowUIPlayer.h"
#include "meta/RareCharacterOffer.h"
#include "meta/SpinnerManager.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "presentation/UIEffects.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace content::ui;
using Tarnwick::CollectableMultiplierBar::ClaimCollectableMultiplierBar;
using Tarnwick::CollectableMultiplierBar::CursorData;

constexpr Color kGold{1.0f, 0.8f, 0.15f, 1};
constexpr Color kPurple{0.55f, 0.3f, 0.9f, 1};
constexpr Color kRed{0.9f, 0.25f, 0.25f, 1};
constexpr Color kBlue{0.2f, 0.55f, 0.95f, 1};
constexpr Color kGrey{0.6f, 0.6f, 0.65f, 1};

// An image is no raycast target unless the caller asks for it, so a decoration laid over a button
// does not take the button's presses.
engine::Image& AddImage(GameObject& go, Color colour, const std::string& sprite = "", bool raycast = false) {
    auto& img = go.AddComponent<engine::Image>();
    img.color = colour;
    img.sprite = sprite;
    img.raycastTarget = raycast;
    return img;
}

// Has no raycast parameter, so what it makes never takes presses; use AddImage directly for an
// image that should.
engine::Image& ImageObject(const std::string& name, GameObject& parent, const Anchor& a, Vector2 pos, Vector2 size,
                           Color colour, const std::string& sprite = "") {
    return AddImage(UiObject(name, parent, a, pos, size), colour, sprite);
}

// A button that pulses and carries a shine strip sliding across it.
void Shine(engine::Button& button, ButtonShine::AnimationStyle style = ButtonShine::AnimationStyle::LinearPopup,
           float rate = 0.6f) {
    GameObject& go = button.gameObject();
    const Vector2 size = engine::RectTransform::Of(go).sizeDelta();
    // The strip is a child of the button, so it follows the button's pulse. It starts on the left
    // edge: for a button of 620 by 190 that is x = -310, with a strip 74.4 wide and 152 high, and
    // shineOffset becomes 248.
    GameObject& strip = UiObject(go.name + "Shine", go, kCentre, {-size.x * 0.5f, 0}, {size.x * 0.12f, size.y * 0.8f});
    AddImage(strip, Color{1, 1, 1, 0.35f});
    auto& shine = go.AddComponent<ButtonShine>();
    shine.style = style;
    shine.PopupRate = rate;
    shine.shineImage = &engine::RectTransform::Of(strip);
    shine.shineOffset = size.x * 0.4f;
}

// The cursor's swing: across the bar and back every two seconds, easing at the ends.
std::shared_ptr<const engine::AnimatorController> CursorSwing(float halfWidth) {
    auto controller = std::make_shared<engine::AnimatorController>("CursorSwing");
    engine::AnimatorState swing;
    swing.name = "Cursor";
    swing.length = 2.0f;
    swing.loop = true;
    // One full sine wave per loop: x is 0 at t = 0, +halfWidth at 0.5, 0 at 1, -halfWidth at 1.5
    // and 0 again at 2, so the loop joins without a jump. The 2.0f in the formula has to match
    // swing.length. halfWidth is captured by value because the function returns before the state
    // is ever sampled, and y is written back as it was.
    swing.sample = [halfWidth](GameObject& go, float t) {
        auto& rect = engine::RectTransform::Of(go);
        const float x = halfWidth * std::sin(t / 2.0f * 6.2831853f);
        rect.SetAnchoredPosition({x, rect.anchoredPosition().y});
    };
    controller->AddState(std::move(swing));
    return controller;
}

// The six rare characters' colours on their bars and pictures.
constexpr Color kRareColours[RareCharacterOffer::kRareCount] = {{0.45f, 0.3f, 0.95f, 1}, {0.9f, 0.9f, 0.95f, 1},
                                                                {0.25f, 0.25f, 0.3f, 1}, {0.95f, 0.45f, 0.7f, 1},
                                                                {0.7f, 0.1f, 0.15f, 1},  {0.95f, 0.75f, 0.2f, 1}};

// The bar's zones from the middle out: x5, x4, x3, x2 (which reaches the bar's ends).
constexpr float kBarHalfWidth = 450;
// How far slice 0 of the wheel is turned so that it lies under part 0's contents.
constexpr float kSliceTurn = -38.06f;
// Kept below kBarHalfWidth so that the whole cursor stays on the bar: it is 26 wide, so at full
// swing its outer edge is at 430 + 13 = 443 of 450.
constexpr float kCursorTravel = 430;
// maxDistance is counted from the bar's middle to either side, and a zone begins where the one
// before it ends: x4 covers 60 to 170 left and right. The rows must stay sorted by distance, or a
// wide band would be drawn over a narrow one.
constexpr struct {
    float multiplier, maxDistance;
    Color colour;
} kZones[] = {{5, 60, {0.95f, 0.3f, 0.3f, 1}},
              {4, 170, {0.95f, 0.6f, 0.15f, 1}},
              {3, 300, {0.95f, 0.85f, 0.2f, 1}},
              {2, kBarHalfWidth, {0.35f, 0.8f, 0.35f, 1}}};

// Puts an object and everything under it on the layer the showcase camera draws.
void OnModelLayer(GameObject& go) {
    // Setting the layer on the parent alone would not reach the children, so the walk visits each
    // object below it.
    go.layer = engine::Layers::UIModels;
    for (int i = 0; i < go.transform().childCount(); ++i) OnModelLayer(go.transform().GetChild(i).gameObject());
}

}  // namespace

// Needs ui.multiplierWinUI, which is used without a test, and fills that existing panel instead of
// making a new one. It leaves the offer in ui.RareCharacterOffer for BuildRareClaimPopup.
void BuildMultiplierScreen(GameObject& canvas, UIManager& ui) {
    (void)canvas;
    GameObject& panel = *ui.multiplierWinUI;
    // The panel's own image is only recoloured; a panel without one gets no dimming.
    if (auto* dim = panel.GetComponent<engine::Image>()) dim->color = Color{0.02f, 0.02f, 0.06f, 0.82f};
    Label("MultiplierTitle", panel, kCentre, {0, 760}, {1000, 140}, "<b>MULTIPLY YOUR COINS</b>", 72);

    // The rare character's progress: a frame and a filled bar per character, the percent and a glow.
    GameObject& rareArea = UiObject("RareCharacterOffer", panel, kCentre, {0, 520}, {760, 200});
    auto& rare = rareArea.AddComponent<::RareCharacterOffer>();
    // The decorations and the caption go with the glow, which the offer hides when there is no bar.
    GameObject& glow = UiObject("RareCharacterGlow", rareArea, kStretch, {0, 0}, {0, 0});
    // Stretched over the glow with 40 added to its size, so the shine stands out 20 beyond the
    // area on each side.
    GameObject& bgShine = UiObject("RareBgShine", glow, kStretch, {0, 0}, {40, 40});
    AddImage(bgShine, Color{1, 1, 1, 0.12f}, "round");
    rare.bgShine = &bgShine;
    GameObject& star = UiObject("RareGlowStar", glow, kCentre, {0, 0}, {300, 300});
    AddImage(star, Color{1, 0.9f, 0.4f, 0.25f}, "star");
    star.AddComponent<RotatingMenuAsset>();
    rare.rareCharacterGlow = &glow;
    Label("RareCaption", glow, kTop, {0, 10}, {760, 70}, "NEXT RARE CHARACTER", 40);
    // The six frames lie on the same spot, one over another. Index i means the same character in
    // fillImgBackgrounds, fillImg, kRareColours and the claimImg list of the popup, so the order
    // must not differ between them.
    for (int i = 0; i < RareCharacterOffer::kRareCount; ++i) {
        engine::Image& frame = ImageObject("RareFrame" + std::to_string(i), rareArea, kCentre, {0, -30}, {700, 70},
                                           Color{0.1f, 0.1f, 0.15f, 0.9f}, "frame");
        rare.fillImgBackgrounds.emplace_back(&frame);
        engine::Image& fill = ImageObject("RareFill" + std::to_string(i), frame.gameObject(), kStretch, {0, 0},
                                          {-12, -12}, kRareColours[i]);
        // The bar grows by its fill amount, not by its width, and starts empty until the offer
        // sets an amount.
        fill.type = engine::ImageType::Filled;
        fill.fillMethod = engine::FillMethod::Horizontal;
        fill.SetFillAmount(0);
        rare.fillImg.emplace_back(&fill);
    }
    // Made after the frames so that the percentage is drawn over whichever bar is visible.
    rare.fillAmountText = &Label("RareFillText", rareArea, kCentre, {0, -30}, {300, 70}, "%0", 48);
    ui.RareCharacterOffer = &rare;

    // The swinging cursor over the bar of zones.
    GameObject& tapBg = UiObject("TapTimingBG", panel, kCentre, {0, 160}, {kBarHalfWidth * 2 + 40, 200});
    AddImage(tapBg, Color{0.08f, 0.08f, 0.12f, 0.9f}, "frame");
    GameObject& bar = UiObject("MultiplierBar", tapBg, kCentre, {0, -10}, {kBarHalfWidth * 2, 110});
    auto& claimBar = panel.AddComponent<ClaimCollectableMultiplierBar>();
    claimBar.rareCharacterOffer = &rare;
    claimBar.buttonAppearDelay = 2.5f;
    claimBar.claimButtonText = "CLAIM";
    // Drawn from the outside in, each zone a band over the wider one behind it.
    for (int z = 3; z >= 0; --z) {
        // maxDistance counts to one side, so the band is twice as wide: 900 for x2, 600 for x3,
        // 340 for x4 and 120 for x5. Each band hides the middle of the one before, leaving only
        // its outer parts in view.
        const float w = kZones[z].maxDistance * 2;
        ImageObject("Zone" + std::to_string(z), bar, kCentre, {0, 0}, {w, 110}, kZones[z].colour);
        // Bands and list entries come from the same row, so the zone the player sees has the same
        // limits as the one handed to claimBar. The list runs from the widest zone to the
        // narrowest, the reverse of kZones.
        claimBar.cursorDataList.push_back(CursorData{kZones[z].multiplier, kZones[z].maxDistance});
    }
    auto zoneLabel = [&](const std::string& name, float x) -> engine::Text& {
        return Label(name, bar, kCentre, {x, 0}, {110, 100}, "", 44);
    };
    // Each label sits in the middle of the visible part of its zone: x2 at (300 + 450) / 2 = 375,
    // x3 at 235 and x4 at 115, mirrored on the left. The limits are copied by hand from kZones, so
    // a changed zone needs its labels moved as well. The texts start empty.
    claimBar.x2Left = &zoneLabel("X2Left", -(300 + kBarHalfWidth) / 2);
    claimBar.x3Left = &zoneLabel("X3Left", -(170 + 300) / 2.0f);
    claimBar.x4Left = &zoneLabel("X4Left", -(60 + 170) / 2.0f);
    claimBar.x5Middle = &zoneLabel("X5Middle", 0);
    claimBar.x4Right = &zoneLabel("X4Right", (60 + 170) / 2.0f);
    claimBar.x3Right = &zoneLabel("X3Right", (170 + 300) / 2.0f);
    claimBar.x2Right = &zoneLabel("X2Right", (300 + kBarHalfWidth) / 2);
    // Made after the zones and labels so that it passes over them, and taller than the bar, 170
    // against 110, so it stays easy to follow.
    GameObject& cursor = UiObject("Cursor", bar, kCentre, {0, 0}, {26, 170});
    AddImage(cursor, Color::white(), "cursor");
    auto& swing = cursor.AddComponent<engine::Animator>();
    swing.runtimeAnimatorController = CursorSwing(kCursorTravel);
    claimBar.cursorAnimator = &swing;
    claimBar.cursorRectTransform = &engine::RectTransform::Of(cursor);

    // The reward on offer, where the coins burst from.
    GameObject& reward = UiObject("RewardOffer", panel, kCentre, {0, -60}, {600, 140});
    ImageObject("RewardCoin", reward, kLeftMiddle, {40, 0}, {110, 110}, kGold, "coin");
    claimBar.multipliedRewardText = &Label("MultipliedRewardText", reward, kCentre, {50, 0}, {440, 140}, "+0", 96);
    claimBar.centerForMoney = &reward.transform();
    claimBar.moneyImage = engine::MakeTemplate("MoneyImage", [](GameObject& go) {
        engine::RectTransform::Of(go).SetSizeDelta({80, 80});
        AddImage(go, kGold, "coin");
    });
    // The score may end up null, when there is no score screen or it carries no Score.
    claimBar.score = ui.scoreUI ? ui.scoreUI->GetComponent<Score>() : nullptr;

    // The button gets no caption of its own; the separate label below takes that place so that
    // claimBar holds the text and can change it.
    engine::Button& claim = MakeButton("MultiplierClaimButton", panel, kCentre, {0, -280}, {620, 190}, "", kGreen);
    claimBar.multiplierText = &Label("MultiplierClaimLabel", claim.gameObject(), kStretch, {0, 0}, {0, 0}, "CLAIM", 60);
    auto& claimAd = claim.gameObject().AddComponent<MultiplierRewardedButton>();
    claimAd.button = &claim;
    claimAd.claimCollectableMultiplierBar = &claimBar;
    // The multiplier is fixed as the player presses: the video then pays what the cursor showed.
    claim.onClick.Add(&claimBar, [bar = engine::Ref<ClaimCollectableMultiplierBar>(claimBar)] {
        // Once the reward has started, a further press leaves the cursor alone.
        if (auto* b = bar.get(); b && !b->rewardStarted()) b->StopCursorAnimator();
    });
    Shine(claim);
    claimBar.claimButton = &claim.gameObject();

    engine::Button& noThanks =
        MakeButton("NextLevelButton", panel, kCentre, {0, -520}, {440, 120}, "No thanks", Color{0.3f, 0.3f, 0.35f, 1});
    auto& noThanksNext = noThanks.gameObject().AddComponent<TarnwickUIButtonNextLevel>();
    noThanksNext.button = &noThanks;
    // Sets this button apart from other uses of TarnwickUIButtonNextLevel, which have the flag at
    // its default.
    noThanksNext.isMultiplierNoThanksButton = true;
    // A "no thanks" is final: the claim goes with it, so a video finishing after it pays nothing.
    noThanks.onClick.Add(&claimBar, [claimRef = engine::Ref<GameObject>(&claim.gameObject())] {
        if (auto* c = claimRef.get()) c->SetActive(false);
    });
    // Starts hidden. Both claimBar, as declineOfferButton, and the offer, as
    // multiplierNoThanksButton, are given this same object, so a change to when it appears has to
    // consider both.
    noThanks.gameObject().SetActive(false);
    claimBar.declineOfferButton = &noThanks.gameObject();

    // The offer and the bar point at each other. The offer was made first, before the bar, the
    // cursor and the buttons existed, so its side of the links is filled in here.
    rare.bar = &claimBar;
    rare.tapTimingBG = &tapBg;
    rare.cursor = &cursor;
    rare.multiplierClaimButton = &claim.gameObject();
    rare.multiplierNoThanksButton = &noThanks.gameObject();
}

// Reads the offer that BuildMultiplierScreen stored in ui. Without an offer the popup is still
// built and put in ui.rareCharacterClaimUI, but its buttons have nothing to act on and the wiring
// at the end is skipped.
void BuildRareClaimPopup(GameObject& canvas, UIManager& ui) {
    GameObject& popup = Panel("RareCharacterClaimUI", canvas, Color{0.03f, 0.02f, 0.08f, 0.93f});
    // Positions and sizes below are in the popup's own units and shrink with this scale: at 0.6
    // the title, placed at 620, stands 372 above the middle.
    popup.transform().localScale = {0.6f, 0.6f, 0.6f};
    ui.rareCharacterClaimUI = &popup;
    ::RareCharacterOffer* rare = ui.RareCharacterOffer.get();
    Label("RareClaimTitle", popup, kCentre, {0, 620}, {1000, 140}, "<b>NEW RARE CHARACTER!</b>", 76);
    GameObject& rays = UiObject("RareClaimRays", popup, kCentre, {0, 180}, {700, 700});
    AddImage(rays, Color{1, 0.85f, 0.3f, 0.3f}, "star");
    rays.AddComponent<RotatingMenuAsset>();
    for (int i = 0; i < RareCharacterOffer::kRareCount; ++i) {
        // A figure of the character: its body and its head in the character's colour.
        GameObject& pic = UiObject("RarePicture" + std::to_string(i), popup, kCentre, {0, 180}, {320, 420});
        ImageObject("RareBody", pic, kCentre, {0, -70}, {230, 260}, kRareColours[i], "frame");
        ImageObject("RareHead", pic, kTop, {0, 0}, {170, 170}, kRareColours[i], "circle");
        // Made last, so it covers the head. It is 60 narrower, which leaves a rim of the
        // character's colour 30 wide on each side.
        ImageObject("RareFace", pic, kTop, {0, -45}, {110, 110}, Color{1.0f, 0.85f, 0.7f, 1}, "circle");
        pic.SetActive(false);
        // Added in the order of i, so claimImg[i] is the picture of the character whose bar is
        // fillImg[i]. The pictures share one spot and all start hidden.
        if (rare) rare->claimImg.emplace_back(&pic);
    }
    engine::Text& name = Label("RareCharText", popup, kCentre, {0, -170}, {900, 120}, "", 80);
    engine::Button& claim = MakeButton("RareClaimButton", popup, kCentre, {0, -380}, {620, 190}, "UNLOCK", kGreen);
    auto& claimAd = claim.gameObject().AddComponent<RareCharacterClaimRewardedButton>();
    claimAd.button = &claim;
    // May be null here, when no offer has been built.
    claimAd.rareCharacterOffer = rare;
    Shine(claim, ButtonShine::AnimationStyle::BouncePopup, 0.4f);
    engine::Button& decline = MakeButton("RareNoThanksButton", popup, kCentre, {0, -600}, {440, 120}, "No thanks",
                                         Color{0.3f, 0.3f, 0.35f, 1});
    decline.onClick.Add(&popup, [rareRef = engine::Ref<::RareCharacterOffer>(rare)] {
        if (auto* r = rareRef.get()) r->NoThanksButton();
    });
    // Hidden until something shows it; the offer receives it below as claimUiDeclineBtn.
    decline.gameObject().SetActive(false);
    // After a claim: the character's note over the multiplier screen until the next tap.
    GameObject& note = UiObject("RareUnlockedNote", canvas, kCentre, {0, 640}, {900, 160});
    // The note hangs on the canvas and not on the popup, so it can stay in view after the popup is
    // hidden.
    AddImage(note, Color{0.2f, 0.12f, 0.4f, 0.95f}, "frame");
    engine::Text& noteText = Label("RareUnlockedText", note, kStretch, {0, 0}, {0, 0}, "", 60);
    // ui.offerUI is read at this moment, so it has to be set before this builder runs; a later
    // change in ui does not reach the note.
    note.AddComponent<SetActiveFalseOnGlobalMouseClick>().offerUI = ui.offerUI;
    note.SetActive(false);
    // Everything above can be built without an offer; everything below writes into it.
    if (!rare) return;
    rare->unlockedNote = &note;
    rare->unlockedNoteText = &noteText;
    rare->claimRareCharacterUI = &popup;
    rare->claimUiDeclineBtn = &decline.gameObject();
    rare->rareCharText = &name;
}

// Needs ui.beforeStartUI, which is used without a test as the parent of the open button. The
// manager gets an object of its own under the canvas, beside the panel it controls, so hiding the
// panel does not switch the manager off.
void BuildSpinnerScreen(GameObject& canvas, UIManager& ui) {
    GameObject& managerGo = engine::CreateGameObject("SpinnerManager");
    managerGo.transform().SetParent(&canvas.transform(), false);
    auto& wheel = managerGo.AddComponent<SpinnerManager>();
    const engine::Ref<SpinnerManager> wheelRef(wheel);

    // The open button on the before-start screen, over its tap target.
    engine::Button& open =
        MakeButton("SpinnerOpenButton", *ui.beforeStartUI, kTopLeft, {40, -400}, {190, 190}, "SPIN", kPurple);
    open.onClick.Add(&wheel, [wheelRef] {
        if (auto* w = wheelRef.get()) w->OpenSpinnerButton();
    });
    Shine(open, ButtonShine::AnimationStyle::BouncePopup, 0.5f);
    // The button starts hidden, and the manager holds it as spinnerPanelOpenButton to bring it up.
    open.gameObject().SetActive(false);
    wheel.spinnerPanelOpenButton = &open.gameObject();

    GameObject& panel = Panel("SpinnerPanel", canvas, Color{0.05f, 0.03f, 0.12f, 0.85f});
    // Both fields name the same rectangle, so moving or scaling one moves or scales the other.
    wheel.spinnerPanel = &engine::RectTransform::Of(panel);
    wheel.spinnerPanelBackground = &engine::RectTransform::Of(panel);
    Label("SpinnerTitle", panel, kCentre, {0, 760}, {1000, 140}, "<b>LUCKY WHEEL</b>", 80);
    // Shine, ring, disc and hub share the centre (0, 150) and are made from the largest to the
    // smallest, each over the one before. The disc of 760 inside the ring of 820 leaves a gold rim
    // 30 wide. Moving the wheel means changing this centre in each of them and in the pointer.
    GameObject& shine = UiObject("SpinnerShine", panel, kCentre, {0, 150}, {1000, 1000});
    AddImage(shine, Color{1, 0.85f, 0.35f, 0.45f}, "star");
    wheel.shineRect = &engine::RectTransform::Of(shine);
    GameObject& frame = UiObject("SpinnerBackground", panel, kCentre, {0, 150}, {820, 820});
    AddImage(frame, Color{0.95f, 0.75f, 0.2f, 1}, "ring");
    wheel.spinnerBackground = &engine::RectTransform::Of(frame);

    GameObject& disc = UiObject("SpinnerWheel", panel, kCentre, {0, 150}, {760, 760});
    AddImage(disc, Color{0.2f, 0.15f, 0.35f, 1}, "circle");
    wheel.spinnerRect = &engine::RectTransform::Of(disc);
    // The parts land on the pointer straight above the wheel: the placing arm's point stands as far
    // round from the top as the end turn leaves the winning part.
    wheel.rotateCount = 5;
    wheel.spinDuration = 4.0f;
    wheel.spinEndDuration = 0.6f;
    wheel.lastRotateAmount = 8.0f;
    wheel.spinnerPointRotateAmount = 25.0f;
    // Runs from 0 to 1, starting steeply with a slope of 2.2 and arriving flat, so the spin sets
    // off fast and slows to a stop.
    wheel.spinAnimationCurve = engine::AnimationCurve({{0, 0, 0, 2.2f}, {1, 1, 0, 0}});
    // With lastRotateAmount at 8 this gives 38.06 degrees. kSliceTurn is the same angle with a
    // minus sign, written out by hand, so a change to either needs the same change to the other.
    // lastRotateAmount has to be set before this line.
    const float landing = 7.56f + 45.0f - 22.5f + wheel.lastRotateAmount;  // where part k ends, from the top
    GameObject& arm = UiObject("PositionerArm", disc, kCentre, {0, 0}, {10, 10});
    // Sine for x and cosine for y measure the angle clockwise from the top: 38.06 degrees at
    // radius 250 puts the point at about (154, 197). As a child of the arm it keeps that radius
    // while the arm turns, and the arm turns with the disc.
    const float radius = 250;
    const float rad = landing * 3.14159265f / 180.0f;
    GameObject& point =
        UiObject("Positioner", arm, kCentre, {radius * std::sin(rad), radius * std::cos(rad)}, {10, 10});
    wheel.rewardSpinnerPositionerParent = &engine::RectTransform::Of(arm);
    wheel.rewardSpinnerPositioner = &engine::RectTransform::Of(point);
    // Taking the colours in turn works all the way round only for an even number of slices: slice
    // 7 gets the second colour and borders slice 0, which has the first.
    const Color slices[2] = {{0.95f, 0.35f, 0.45f, 1}, {0.25f, 0.6f, 0.95f, 1}};
    // The slices first, the parts' contents over all of them.
    for (int i = 0; i < 8; ++i) {
        // A slice of the disc: a circle filled an eighth round, turned to its part.
        engine::Image& slice =
            ImageObject("Slice" + std::to_string(i), disc, kStretch, {0, 0}, {-20, -20}, slices[i % 2], "circle");
        // A fill of 0.125 is 45 degrees, the same as the step between slices, so eight of them
        // close the circle without gaps: slice 0 is turned to -38.06, slice 1 to -83.06 and slice
        // 7 to -353.06.
        slice.type = engine::ImageType::Filled;
        slice.fillMethod = engine::FillMethod::Radial360;
        slice.fillOrigin = 2;
        slice.SetFillAmount(0.125f);
        slice.transform().SetLocalEulerAngles({0, 0, kSliceTurn - i * 45.0f});
    }
    for (int i = 0; i < 8; ++i) {
        GameObject& part = UiObject("SpinnerPart" + std::to_string(i), disc, kCentre, {0, 0}, {200, 200});
        SpinnerPartProperties props;
        // The parts are all made at the wheel's centre, with empty amounts; the manager has their
        // rectangles and the positioner to place them by.
        props.spinnerPartParentRect = &engine::RectTransform::Of(part);
        // Upright on the part that lands under the pointer.
        GameObject& content = UiObject("PartContent", part, kCentre, {0, 0}, {200, 200});
        content.transform().SetLocalEulerAngles({0, 0, -landing});
        props.rewardImage = &ImageObject("PartImage", content, kCentre, {0, 30}, {80, 80}, Color::white());
        props.amountText = &Label("PartAmount", content, kCentre, {0, -40}, {200, 70}, "", 46);
        // push_back stores a copy, so props has to be complete before this line.
        wheel.spinnerPartProperties.push_back(props);
    }
    GameObject& hub = UiObject("SpinnerHub", panel, kCentre, {0, 150}, {120, 120});
    AddImage(hub, kGold, "circle");
    // A child of the panel, not of the disc, so it stays at the top while the wheel turns. It is
    // centred 400 above the wheel's centre, between the disc's edge at 380 and the ring's at 410.
    GameObject& pointer = UiObject("SpinnerPointer", panel, kCentre, {0, 150 + 400}, {70, 110});
    AddImage(pointer, kRed, "pointer");
    wheel.spinnerPointRect = &engine::RectTransform::Of(pointer);

    // Ties each reward type to its picture and caption. Money and Income share the coin, so only
    // the caption tells them apart. A type without a row here would have neither.
    wheel.rewardTypes = {{SpinnerRewardType::Money, "coin", "COINS"},    {SpinnerRewardType::Pet, "heart", "PET"},
                         {SpinnerRewardType::Count, "star", "CROWD"},    {SpinnerRewardType::Year, "arrow", "YEARS"},
                         {SpinnerRewardType::Damage, "cross", "DAMAGE"}, {SpinnerRewardType::Rate, "next", "FIRE RATE"},
                         {SpinnerRewardType::Income, "coin", "INCOME"}};

    engine::Button& spin = MakeButton("SpinButton", panel, kCentre, {0, -420}, {560, 180}, "SPIN", kGreen);
    // No listener is added for this press: the rewarded button component is given both the button
    // and the wheel. Close and claim call the manager directly instead.
    auto& spinAd = spin.gameObject().AddComponent<SpinnerSpinRewardedButton>();
    spinAd.button = &spin;
    spinAd.spinnerManager = &wheel;
    Shine(spin);
    wheel.spinButton = &spin.gameObject();
    engine::Button& close = MakeButton("SpinnerNoThanksButton", panel, kCentre, {0, -640}, {420, 120}, "Close",
                                       Color{0.3f, 0.3f, 0.35f, 1});
    close.onClick.Add(&wheel, [wheelRef] {
        if (auto* w = wheelRef.get()) w->NoThanksButton();
    });
    wheel.noThanksButton = &close.gameObject();

    // Made after the wheel so that it covers it, and a child of the spinner panel so that it
    // disappears together with it. It is hidden from the start, and the contents added below are
    // hidden with it.
    GameObject& claimPanel = UiObject("SpinnerClaimPanel", panel, kStretch, {0, 0}, {0, 0});
    claimPanel.SetActive(false);
    wheel.claimPanel = &claimPanel;
    wheel.claimHeaderText = &Label("SpinnerClaimHeader", claimPanel, kCentre, {0, 520}, {900, 130}, "", 84);
    GameObject& claimShine = UiObject("SpinnerClaimShine", claimPanel, kCentre, {0, 150}, {700, 700});
    AddImage(claimShine, Color{1, 0.85f, 0.35f, 0.35f}, "star");
    claimShine.AddComponent<RotatingMenuAsset>();
    wheel.claimShine = &engine::RectTransform::Of(claimShine);
    wheel.claimImage = &ImageObject("SpinnerClaimImage", claimPanel, kCentre, {0, 150}, {320, 320}, Color::white());
    wheel.claimText = &Label("SpinnerClaimText", claimPanel, kCentre, {0, -120}, {700, 140}, "", 100);
    engine::Button& claim =
        MakeButton("SpinnerClaimButton", claimPanel, kCentre, {0, -420}, {560, 180}, "CLAIM", kGreen);
    claim.onClick.Add(&wheel, [wheelRef] {
        if (auto* w = wheelRef.get()) w->ClaimButton();
    });
    Shine(claim);
}

// Looks up an ObjectShowOnUI that must already be in the scene; without one nothing is built. The
// active catalogue has to be filled before the call, since figures and weapons are made from it
// here, once.
void BuildShowcase(LevelParts& parts) {
    ObjectShowOnUI* showcase = engine::FindFirstObjectOfType<ObjectShowOnUI>();
    if (!showcase) return;

    // The stands stand far off the road, where only the showcase camera looks.
    const engine::Vector3 standAt{0, -200, 0};
    // The second camera draws only the stands' layer, over the showcase's screen, in the screen's middle.
    GameObject& camGo = engine::CreateGameObject("ShowObjectCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.overlay = true;
    // The camera draws this layer alone, so a model that OnModelLayer has not reached stays
    // invisible in the showcase.
    cam.cullingMask = engine::Layers::Bit(engine::Layers::UIModels);
    // Full width, from 22 to 72 percent of the screen's height, which leaves room for the texts
    // above and the buttons below.
    cam.viewport = {0, 0.22f, 1, 0.5f};
    cam.depth = 10;
    cam.fieldOfView = 30;
    // From 2.2 above the stand and 9 in front of it, the downward tilt of 7 degrees drops the line
    // of sight by about 1.1, so the camera aims roughly 1.1 above the stand's origin, near the
    // middle of a figure 1.8 tall.
    camGo.transform().SetPosition(standAt + engine::Vector3(0, 2.2f, -9.0f));
    camGo.transform().SetEulerAngles({7, 0, 0});
    camGo.SetActive(false);
    showcase->showObjectCamera = &camGo;

    // Every stand is put at the same point in front of the camera, so only one may be active at a
    // time. The stand is returned active, and the callers hide it once it is furnished.
    auto platform = [&](const std::string& name, Color colour) -> GameObject& {
        GameObject& stand = engine::CreateGameObject(name);
        stand.transform().SetPosition(standAt);
        GameObject& base = engine::CreateGameObject("Platform");
        base.transform().SetParent(&stand.transform(), false);
        auto& disc = base.AddComponent<engine::MeshRenderer>();
        disc.mesh.primitive = engine::PrimitiveType::Cylinder;
        disc.mesh.size = {2.6f, 0.25f, 2.6f};
        disc.SetSharedMaterial(engine::Material::Create(name + "Platform", colour));
        return stand;
    };

    // The weapon stand: a figure of every character of the catalogue (and of every skin), the one of the
    // weapon's character shown holding the weapon; a plain figure first, for a character the stand lacks.
    GameObject& weaponStand = platform("WeaponStand", Color{0.35f, 0.3f, 0.55f, 1});
    auto& player = weaponStand.AddComponent<ObjectShowUIPlayer>();
    // Adds one hidden model to the weapon stand and its Animator to bodyAnimators on each call.
    // The calls run plain figure, characters, skins, so bodyAnimators[i] belongs to bodyTypes[i],
    // and the skins' animators follow after the last body. A new call in between would shift those
    // indices.
    auto figure = [&](const std::string& name, const LookDef& look, float height) -> GameObject& {
        GameObject& model = engine::CreateGameObject(name);
        model.transform().SetParent(&weaponStand.transform(), false);
        // The platform is 0.25 thick around the stand's origin, so its top is at 0.125; 0.12 sets
        // the feet on it without a gap.
        model.transform().localPosition = {0, 0.12f, 0};
        auto& mesh = model.AddComponent<engine::SkinnedMeshRenderer>();
        mesh.mesh.size = {0.55f, height, 0.4f};
        // Centred at half its height so that the model's origin is at the feet: a height of 1.8
        // gives a centre at 0.9, and figures of any height stand on the platform.
        mesh.mesh.center = {0, height / 2, 0};
        // Blank parts get a word of their own so that the name keeps its three fields: a look
        // without headgear or clothing gives "figure:none:plain".
        mesh.mesh.meshName = "figure:" + (look.headgear.empty() ? std::string("none") : look.headgear) + ":" +
                             (look.clothing.empty() ? std::string("plain") : look.clothing);
        mesh.SetSharedMaterials(
            {engine::Material::Create(name, look.colour), engine::Material::Create(name + "Accent", look.accent)});
        player.bodyAnimators.emplace_back(&model.AddComponent<engine::Animator>());
        model.SetActive(false);
        return model;
    };
    LookDef plain;
    plain.colour = kBlue;
    // Comes first in bodyTypes and gets no characterSO, since it stands for no character of the
    // catalogue.
    player.bodyTypes.emplace_back(&figure("StandFigure", plain, 1.8f).AddComponent<Character>());
    const Catalogue& cat = ActiveCatalogue();
    std::map<std::string, Character*> byName;
    // characterDefs and characters are matched by index, and the shorter list sets the end: six
    // definitions with five characters give five figures.
    for (std::size_t i = 0; i < cat.characterDefs.size() && i < cat.characters.size(); ++i) {
        const CharacterDef& def = cat.characterDefs[i];
        auto& c = figure(def.name, def.look, def.height).AddComponent<Character>();
        c.characterSO = cat.characters[i];
        // Lets the skins below find their character by name. If two definitions shared a name,
        // both would get a figure but skins would go to the later one.
        byName[def.name] = &c;
        player.bodyTypes.emplace_back(&c);
    }
    for (const SkinDef& def : cat.skinDefs) {
        const auto owner = byName.find(def.character);
        // A skin whose character has no figure is dropped before figure() is called, so it leaves
        // no stray animator behind.
        if (owner == byName.end()) continue;
        auto& skin = figure(def.name, def.look, 1.8f).AddComponent<Skin>();
        skin.character = owner->second;
        player.skins.emplace_back(&skin);
    }
    weaponStand.SetActive(false);
    // The weapons, held at the figures' right hand: the catalogue's look of each type, a plain stick
    // for a type the catalogue does not draw.
    for (int t = 0; t <= static_cast<int>(WeaponType::Rocket); ++t) {
        ObjectToShowProperties entry;
        entry.weaponType = static_cast<WeaponType>(t);
        // All weapon entries show this same stand; what differs between them is the model in
        // weaponToShow.
        entry.objectToShow = &weaponStand.transform();
        const WeaponDef* def = nullptr;
        // The search does not stop at the first match, so of two definitions with the same type
        // the later one is used. With no match def stays null and the plain stick is made.
        for (const WeaponDef& w : cat.weaponDefs)
            if (w.type == entry.weaponType) def = &w;
        GameObject& model = engine::CreateGameObject("WeaponModel" + std::to_string(t));
        model.transform().SetParent(&weaponStand.transform(), false);
        model.transform().localPosition = {0.42f, 1.2f, -0.25f};
        auto& look = model.AddComponent<engine::MeshRenderer>();
        if (def) {
            look.mesh.size = def->look.size;
            look.mesh.meshName = "held:" + (def->look.shape.empty() ? std::string("stick") : def->look.shape);
            look.SetSharedMaterials({engine::Material::Create(def->name, def->look.colour),
                                     engine::Material::Create(def->name + "Accent", def->look.accent)});
        } else {
            look.mesh.size = {0.15f, 0.15f, 0.9f};
            look.SetSharedMaterial(engine::Material::Create("WeaponModel", kGrey));
        }
        model.SetActive(false);
        entry.weaponToShow.emplace_back(&model.transform());
        // The list takes a copy, so the entry has to be complete by now.
        showcase->objectsToShow.push_back(entry);
    }

    // A stand per pet, the pet floating over it.
    constexpr Color kPetColours[] = {{0.95f, 0.6f, 0.2f, 1},
                                     {0.3f, 0.8f, 0.35f, 1},
                                     {0.6f, 0.6f, 0.95f, 1},
                                     {0.4f, 0.4f, 0.45f, 1},
                                     {0.85f, 0.85f, 0.9f, 1}};
    // Counts on Robot being the last pet type. kPetColours is indexed by the same number, so a new
    // type needs a colour in that table too.
    for (int p = 0; p <= static_cast<int>(PetType::Robot); ++p) {
        GameObject& stand = platform("PetStand" + std::to_string(p), Color{0.3f, 0.45f, 0.55f, 1});
        GameObject& pet = engine::CreateGameObject("PetModel");
        pet.transform().SetParent(&stand.transform(), false);
        // The body is 0.8 tall and centred at 1.4, so its underside is at 1.0, clear of the
        // platform's top at 0.125.
        pet.transform().localPosition = {0, 1.4f, 0};
        auto& look = pet.AddComponent<engine::MeshRenderer>();
        // Odd numbers get a sphere and even ones a cube, so pets next to each other in the enum
        // differ in shape as well as in colour.
        look.mesh.primitive = p % 2 ? engine::PrimitiveType::Sphere : engine::PrimitiveType::Cube;
        look.mesh.size = {1.1f, 0.8f, 1.1f};
        look.SetSharedMaterial(engine::Material::Create("PetModel", kPetColours[p]));
        // Each pet has a stand of its own, unlike the weapons, so hiding the stand hides the pet.
        stand.SetActive(false);
        ObjectToShowProperties entry;
        entry.isPet = true;
        entry.petType = static_cast<PetType>(p);
        entry.objectToShow = &stand.transform();
        showcase->objectsToShow.push_back(entry);
    }

    // Has to come after all models are attached, because the walk covers only the children present
    // now. The weapon stand is walked once per weapon entry, which merely sets the same layer
    // again.
    for (const ObjectToShowProperties& entry : showcase->objectsToShow)
        if (entry.objectToShow) OnModelLayer(entry.objectToShow->gameObject());

    GameObject& canvasGo = engine::CreateGameObject("ShowObjectCanvas");
    auto& canvas = canvasGo.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceOverlay;
    // Positions and sizes under this canvas are counted in a screen of 1080 by 1920, so y = -520
    // lies 440 above the bottom edge.
    canvas.referenceResolution = {1080, 1920};
    canvas.sortingOrder = 5;
    // Canvas and camera are separate objects that both start inactive; the showcase holds both and
    // needs both on to show a stand over its backdrop.
    canvasGo.SetActive(false);
    showcase->showObjectCanvas = &canvasGo;
    // The showcase's own backdrop; the stand is drawn over it by its camera.
    ImageObject("ShowcaseBackdrop", canvasGo, kStretch, {0, 0}, {0, 0}, Color{0.14f, 0.09f, 0.28f, 1});
    GameObject& rays = UiObject("ShowcaseRays", canvasGo, kCentre, {0, 80}, {1000, 1000});
    AddImage(rays, Color{1, 0.85f, 0.35f, 0.18f}, "star");
    rays.AddComponent<RotatingMenuAsset>();
    engine::Image& top = ImageObject("ShowcasePanel", canvasGo, kTop, {0, 0}, {1080, 460}, Color{0, 0, 0, 0.35f});
    // The panel's image starts with no sprite named; the showcase gets the image together with one
    // sprite name for weapons and one for pets.
    showcase->panelBackgroundImage = &top;
    showcase->weaponBackgroundSprite = "frame";
    showcase->petBackgroundSprite = "round";
    Label("ShowcaseTitle", top.gameObject(), kTop, {0, -90}, {1000, 110}, "<b>YOU FOUND</b>", 60);
    showcase->gunNameText = &Label("GunNameText", top.gameObject(), kTop, {0, -220}, {1000, 130}, "", 96);
    showcase->gunExplanationText = &Label("GunExplanationText", top.gameObject(), kTop, {0, -360}, {960, 140}, "", 44);
    for (int i = 0; i < 2; ++i) {
        // The two bursts stand to the left and right of the middle at -330 and 330, hidden until
        // the showcase shows them.
        GameObject& burst = UiObject("ShowParticles" + std::to_string(i), canvasGo, kCentre,
                                     {i == 0 ? -330.0f : 330.0f, 250}, {160, 160});
        AddImage(burst, kGold, "star");
        burst.AddComponent<RotatingMenuAsset>();
        burst.SetActive(false);
        showcase->showParticles.emplace_back(&burst);
    }
    engine::Button& weaponClaim =
        MakeButton("WeaponClaimButton", canvasGo, kCentre, {0, -520}, {620, 190}, "KEEP IT", kGreen);
    weaponClaim.gameObject().AddComponent<ClaimWeaponRewardedButton>().button = &weaponClaim;
    Shine(weaponClaim);
    showcase->weaponClaimButton = &weaponClaim.gameObject();
    // Has the same place and size as the weapon's claim button, and neither is hidden here, so the
    // showcase has to leave only the one that fits the object on show.
    engine::Button& petClaim =
        MakeButton("PetClaimButton", canvasGo, kCentre, {0, -520}, {620, 190}, "KEEP IT", kGreen);
    petClaim.gameObject().AddComponent<ClaimPetRewardedButton>().button = &petClaim;
    Shine(petClaim);
    showcase->petClaimButton = &petClaim.gameObject();
    engine::Button& noThanks = MakeButton("ShowcaseNoThanksButton", canvasGo, kCentre, {0, -740}, {440, 120},
                                          "No thanks", Color{0.3f, 0.3f, 0.35f, 1});
    noThanks.onClick.Add(showcase, [ref = engine::Ref<ObjectShowOnUI>(showcase)] {
        if (auto* s = ref.get()) s->NoThanksButton();
    });
    // Starts hidden, like the other decline buttons, and is handed to the showcase, which holds it
    // as noThanksButton.
    noThanks.gameObject().SetActive(false);
    showcase->noThanksButton = &noThanks.gameObject();
    (void)parts;
}

}  // namespace content
