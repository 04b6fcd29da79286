/*
 * Checks the UI layer from single widgets up to whole screens: fill values, presses, hit testing,
 * anchored layout, canvas scaling, draw order, root canvases and rich text. The shared fixture
 * builds an engine, an event system and a canvas, and its buttons write their name into one click
 * list, so a press can be judged by both the returned value and the listener's trace. Positions
 * are worked out by hand in screen pixels. When a value is read is part of the test: some reads
 * follow RefreshLayout or a frame, others come straight after the change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

using namespace engine;

namespace {

// A 1080 x 1920 screen with one overlay canvas and an event system.
struct Screenful : ::testing::Test {
    // Must stay the first member: the initialisers below run in declaration order and need a
    // living engine to take the UI system from and to create their objects in.
    Engine e;
    UISystem& ui = e.GetSystem<UISystem>();
    GameObject& events = CreateGameObject("EventSystem");
    EventSystem& es = events.AddComponent<EventSystem>();
    GameObject& canvasObj = CreateGameObject("Canvas");
    Canvas& canvas = canvasObj.AddComponent<Canvas>();
    std::vector<std::string> clicks;

    // A button of `size` whose centre sits at `centre` pixels from the canvas centre.
    Button& MakeButton(const std::string& name, Vector2 centre, Vector2 size = {200, 100},
                       Transform* parent = nullptr) {
        // Each new button joins its parent as the last sibling, so of two overlapping buttons the
        // one made later is in front. Without a parent it goes under the fixture's canvas.
        GameObject& go = CreateGameObject(name);
        go.transform().SetParent(parent ? parent : &canvasObj.transform(), false);
        go.AddComponent<Image>();
        auto& rt = RectTransform::Of(go);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(centre);
        auto& b = go.AddComponent<Button>();
        // The name is captured by value, because the parameter may refer to a temporary string
        // that is gone by the time the button is clicked.
        b.onClick.Add(this, [this, name] { clicks.push_back(name); });
        return b;
    }
    // Turns an offset from the screen's middle into pixels, so {25, 0} becomes (565, 960). It
    // holds for 1080 x 1920; tests that change the resolution write their pixels out.
    static Vector2 Centre(Vector2 offset) { return {540 + offset.x, 960 + offset.y}; }
    void SetUp() override { ui.RefreshLayout(); }
};

}  // namespace

TEST(ImageFill, IsHeldBetweenZeroAndOne) {
    Engine e;
    auto& bar = CreateGameObject("slide").AddComponent<Image>();
    // NaN needs its own row because it fails every ordered comparison, so a clamp written as two
    // comparisons can let it through. The expected result is an empty bar. Infinity goes to the
    // full end like any number above 1.
    const struct {
        float in, out;
    } cases[] = {{0.3f, 0.3f},
                 {-0.5f, 0.0f},
                 {1.0f, 1.0f},
                 {55.0f, 1.0f},  // progress x 100 on a loading bar
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        bar.SetFillAmount(c.in);
        EXPECT_EQ(bar.fillAmount(), c.out) << "fill " << c.in;
    }
}

// One row has all three conditions met and each other row breaks a single one, so a failing row
// names the condition that was ignored.
TEST_F(Screenful, ClickRunsListenersOnlyWhenActiveEnabledAndInteractable) {
    const struct {
        bool active, enabled, interactable, reacts;
    } cases[] = {
        {true, true, true, true}, {false, true, true, false}, {true, false, true, false}, {true, true, false, false}};
    for (const auto& c : cases) {
        Button& b = MakeButton("Continue", {0, 0});
        b.gameObject().SetActive(c.active);
        b.SetEnabled(c.enabled);
        b.interactable = c.interactable;
        clicks.clear();
        // The selection is cleared as well as the click list, or the button selected by an earlier
        // case could hide a wrong result in this one.
        es.SetSelectedGameObject(nullptr);
        EXPECT_EQ(b.Click(), c.reacts);
        EXPECT_EQ(clicks.size(), c.reacts ? 1u : 0u);
        EXPECT_EQ(es.currentSelectedGameObject(), c.reacts ? &b.gameObject() : nullptr)
            << "a press selects the pressed button";
        Destroy(b.gameObject());
        // A frame after Destroy clears this case's button away before the next case makes another
        // at the same place with the same name.
        e.Step(0.01f);
    }
}

TEST_F(Screenful, HitTestPicksTheTopMostButtonInSiblingOrder) {
    Button& under = MakeButton("Under", {0, 0});
    Button& over = MakeButton("Over", {50, 0});  // later sibling: drawn on top where they overlap
    // Under spans x from -100 to 100 and Over from -50 to 150. So 25 lies in both, -90 in Under
    // alone, and (400, 400) in neither.
    EXPECT_EQ(ui.ButtonAt(Centre({25, 0})), &over);
    EXPECT_EQ(ui.ButtonAt(Centre({-90, 0})), &under) << "only the lower one reaches here";
    EXPECT_EQ(ui.ButtonAt(Centre({400, 400})), nullptr);

    // The first sibling is drawn first and so lies at the back: the same point now belongs to
    // Under although nothing has moved.
    over.transform().SetAsFirstSibling();
    EXPECT_EQ(ui.ButtonAt(Centre({25, 0})), &under);

    // A non-interactable button still takes the press, and nothing happens.
    under.interactable = false;
    EXPECT_EQ(ui.ButtonAt(Centre({25, 0})), &under);
    // ButtonAt still finds Under while ClickAt returns null: the press is swallowed and does not
    // fall through to Over, which is interactable and lies beneath the same point.
    EXPECT_EQ(ui.ClickAt(Centre({25, 0})), nullptr);
    EXPECT_TRUE(clicks.empty());

    // Unlike a non-interactable button, an inactive one is out of the hit test, so the press
    // reaches Over.
    under.gameObject().SetActive(false);
    EXPECT_EQ(ui.ClickAt(Centre({25, 0})), &over);
    EXPECT_EQ(clicks, std::vector<std::string>{"Over"});
}

TEST_F(Screenful, PanelsInFrontBlockAndHigherCanvasesComeFirst) {
    Button& shop = MakeButton("Shop", {0, 0});
    // A label on the button passes the press to its button.
    auto& label = CreateGameObject("Label");
    // The label is the front-most graphic at this point but holds no button itself, so the search
    // has to climb to its parent to find one.
    label.transform().SetParent(&shop.transform(), false);
    label.AddComponent<Text>().text = "商店";
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), &shop);

    auto& panel = CreateGameObject("Popup");
    panel.transform().SetParent(&canvasObj.transform(), false);
    auto& panelImage = panel.AddComponent<Image>();
    // As large as the canvas and a later sibling than the shop button, so it covers every point of
    // it. It has no button on itself or above it, hence null instead of a look at what lies
    // behind.
    RectTransform::Of(panel).SetSizeDelta({1080, 1920});
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), nullptr) << "the pop-up covers the shop button";
    panelImage.color.a = 0.0f;
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), nullptr) << "even when transparent";
    // Whether a graphic blocks presses is decided by this flag and not by its alpha, so a
    // faded-out panel goes on blocking until the flag is cleared.
    panelImage.raycastTarget = false;
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), &shop);

    auto& overlayObj = CreateGameObject("Overlay");
    auto& overlay = overlayObj.AddComponent<Canvas>();
    // The fixture's canvas keeps its default order, which lies between the 5 and the -1 used here,
    // so the overlay goes from in front of it to behind it.
    overlay.sortingOrder = 5;
    Button& close = MakeButton("Close", {0, 0}, {100, 100}, &overlayObj.transform());
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), &close);
    overlay.sortingOrder = -1;
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), &shop);
    // Put back in front, so that the zero scale on the next line is the one thing that can keep
    // Close from being hit.
    overlay.sortingOrder = 5;
    close.transform().localScale = {0, 0, 1};  // a pop-up still growing from nothing
    EXPECT_EQ(ui.ButtonAt(Centre({0, 0})), &shop);
}

TEST_F(Screenful, TapsNeedAnEventSystem) {
    MakeButton("Play", {0, 0});
    // With the only event system inactive there is no current one, and ClickAt returns null
    // without running the listener, though the button itself could be pressed.
    events.SetActive(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
    EXPECT_EQ(ui.ClickAt(Centre({0, 0})), nullptr);
    EXPECT_TRUE(clicks.empty());

    // The second argument decides whether inactive event systems are included: none without it,
    // the fixture's one with it.
    EXPECT_EQ(EventSystem::FindAll(e, false).size(), 0u);
    ASSERT_EQ(EventSystem::FindAll(e, true).size(), 1u);
    events.SetActive(true);
    EXPECT_EQ(EventSystem::current(), &es);
    EXPECT_NE(ui.ClickAt(Centre({0, 0})), nullptr);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Screenful, FindButtonByNameAndListActiveOnes) {
    Button& a = MakeButton("Reload", {0, 0});
    Button& b = MakeButton("Reload", {0, 300});
    Button& c = MakeButton("Settings", {0, -300});
    // Sharing a name with an interactable button, it has to be passed over by the search although
    // it comes first.
    a.interactable = false;
    EXPECT_EQ(ui.FindButton("Reload"), &b) << "the first that can be pressed";
    b.gameObject().SetActive(false);
    EXPECT_EQ(ui.FindButton("Reload"), nullptr);
    // The list asks for active buttons, not pressable ones: the non-interactable first button is
    // in it and the deactivated second is not.
    EXPECT_EQ(ui.ActiveButtons(), (std::vector<Button*>{&a, &c}));
}

TEST_F(Screenful, AnchoredPositionsFollowTheScreenAndTheTransform) {
    // A corner badge 50 px in from the top-left corner.
    auto& badge = CreateGameObject("badge");
    badge.transform().SetParent(&canvasObj.transform(), false);
    auto& rt = RectTransform::Of(badge);
    // Anchor and pivot are both the top-left corner, so the position is measured from (0, 1920) to
    // the badge's own top-left corner: 0 + 50 and 1920 - 50 give (50, 1870).
    rt.SetAnchorMin({0, 1});
    rt.SetAnchorMax({0, 1});
    rt.SetPivot({0, 1});
    rt.SetAnchoredPosition({50, -50});
    ui.RefreshLayout();
    EXPECT_EQ(badge.transform().position(), Vector3(50, 1870, 0));

    // One unit is one pixel in this mode, so the smaller screen does not shrink the margin: the
    // badge lands at 1280 - 50 = 1230.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    Screen::SetResolution(720, 1280);
    e.Step(0.01f);
    EXPECT_EQ(rt.anchoredPosition(), Vector2(50, -50));
    EXPECT_EQ(badge.transform().position(), Vector3(50, 1230, 0));

    // A tween moves the Transform in world x: the anchored position follows.
    badge.transform().SetPosition({-280, 1230, 0});
    // The position is worked back from the anchor at (0, 1280): -280 - 0 and 1230 - 1280.
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-280, -50));

    // A bar stretched across its parent is as wide as the parent plus its size delta.
    auto& bar = CreateGameObject("bannerWhiteBox");
    bar.transform().SetParent(&canvasObj.transform(), false);
    auto& barRt = RectTransform::Of(bar);
    barRt.SetAnchorMin({0, 0});
    barRt.SetAnchorMax({1, 0});
    barRt.SetSizeDelta({0, 200});
    // The anchors span the full width, so 1 x 720 plus a delta of 0 gives 720. Vertically they
    // coincide, so the height is the delta alone, 200.
    EXPECT_EQ(barRt.rect().width, 720.0f);
    EXPECT_EQ(barRt.rect().height, 200.0f);
}

// Layout runs only when something changes; a rectangle still follows each change of what it hangs on.
TEST_F(Screenful, RectanglesFollowTheirParentTheCanvasAndTheScreenWhenTheyChange) {
    // A panel measured from its lower-left corner: a child's anchor point is the panel's centre.
    auto& panel = CreateGameObject("panel");
    panel.transform().SetParent(&canvasObj.transform(), false);
    auto& panelRt = RectTransform::Of(panel);
    panelRt.SetPivot({0, 0});
    panelRt.SetSizeDelta({200, 200});
    auto child = [&](const char* name) -> GameObject& {
        auto& go = CreateGameObject(name);
        go.transform().SetParent(&panel.transform(), false);
        // Called for its effect, not its result: the child has to have a RectTransform before its
        // position is set, and the check further down reads that component.
        RectTransform::Of(go);
        go.transform().localPosition = {150, 150, 0};  // placed by its Transform (a tween), 50 off the centre
        return go;
    };
    GameObject& early = child("early");
    e.Step(1.0f / 60);  // a frame ends: the early child's place is taken against the 200-wide panel
    GameObject& late = child("late");
    // The panel's centre moves from (100, 100) to (200, 200). Early already has its offset of 50
    // fixed and goes to 250. Late keeps its local 150, which now reads as 150 - 200 = -50.
    panelRt.SetSizeDelta({400, 400});  // the same frame the late child came in: it is placed against the new size
    EXPECT_EQ(early.transform().localPosition, Vector3(250, 250, 0));
    EXPECT_EQ(late.transform().localPosition, Vector3(150, 150, 0));
    EXPECT_EQ(late.GetComponent<RectTransform>()->anchoredPosition(), Vector2(-50, -50));
    EXPECT_EQ(panelRt.rect().width, 400.0f);

    // A badge in the top-left corner follows the canvas's reference size, the screen and the canvas moved.
    auto& badge = CreateGameObject("badge");
    badge.transform().SetParent(&canvasObj.transform(), false);
    auto& rt = RectTransform::Of(badge);
    rt.SetAnchorMin({0, 1});
    rt.SetAnchorMax({0, 1});
    rt.SetPivot({0, 1});
    rt.SetAnchoredPosition({50, -50});
    e.Step(1.0f / 60);
    EXPECT_EQ(badge.transform().position(), Vector3(50, 1870, 0));
    // 1080 / 540 and 1920 / 960 both give 2, so the badge sits at x 100 and y 1920 - 100 = 1820,
    // while its anchored position stays in units at (50, -50).
    canvas.referenceResolution = {540, 960};  // twice the scale: 50 units are 100 pixels
    ui.RefreshLayout();
    EXPECT_EQ(badge.transform().position(), Vector3(100, 1820, 0));
    EXPECT_EQ(rt.anchoredPosition(), Vector2(50, -50));
    canvasObj.transform().localPosition = {0, 0, 0};  // knocked off the screen's centre
    // The layout owns the place of an overlay canvas: a frame puts it back at the screen's centre,
    // and the badge with it.
    e.Step(1.0f / 60);
    EXPECT_EQ(canvasObj.transform().position(), Vector3(540, 960, 0));
    EXPECT_EQ(badge.transform().position(), Vector3(100, 1820, 0));
    Screen::SetResolution(720, 1280);  // the same width-height blend: the scale is 2 x 2/3
    e.Step(1.0f / 60);
    // The scale is 720 / 540 = 4/3, which a float cannot hold exactly, hence the tolerant
    // comparison. The badge is about 66.7 pixels in from both edges.
    EXPECT_FLOAT_EQ(badge.transform().position().x, 50.0f * 2 * 2 / 3);
    EXPECT_FLOAT_EQ(badge.transform().position().y, 1280.0f - 50.0f * 2 * 2 / 3);
    EXPECT_EQ(rt.anchoredPosition(), Vector2(50, -50));
}

TEST_F(Screenful, ScaledCanvasKeepsItsReferenceUnits) {
    Screen::SetResolution(540, 960);  // half the reference size
    ui.RefreshLayout();
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(540, 960), 0.5f);
    // The canvas's rectangle is in reference units, so it stays 1080 wide on a screen of 540
    // pixels.
    EXPECT_EQ(canvas.rectTransform().rect().width, 1080.0f);
    Button& b = MakeButton("Claim", {200, 0});
    ui.RefreshLayout();
    // 200 units are 100 pixels from the centre at (270, 480), giving x 370. The button's half
    // width of 100 units is 50 pixels, so 45 to the side hits and 55 misses.
    EXPECT_EQ(b.transform().position(), Vector3(370, 480, 0));
    EXPECT_EQ(ui.ButtonAt({370 + 45, 480}), &b);
    EXPECT_EQ(ui.ButtonAt({370 + 55, 480}), nullptr) << "200 reference units are 100 pixels";
}

TEST_F(Screenful, DrawListIsBackToFrontWithDisabledTint) {
    Button& a = MakeButton("A", {0, 0});
    Button& b = MakeButton("B", {0, 0});
    b.interactable = false;
    auto items = ui.DrawList();
    ASSERT_EQ(items.size(), 2u);
    // Both buttons share one place, so sibling order alone decides: the earlier one comes first
    // and is painted under the later.
    EXPECT_EQ(items[0].graphic, a.GetComponent<Graphic>());
    EXPECT_EQ(items[1].graphic, b.GetComponent<Graphic>());
    EXPECT_EQ(items[0].color, Color::white());
    EXPECT_EQ(items[1].color, b.colors.disabledColor);
    // Corner 0 is the lower left and corner 2 the upper right: 540 and 960 less or plus half of
    // the 200 x 100 size.
    EXPECT_EQ(items[0].corners[0], Vector3(440, 910, 0));
    EXPECT_EQ(items[0].corners[2], Vector3(640, 1010, 0));
    canvas.SetEnabled(false);
    EXPECT_TRUE(ui.DrawList().empty());
}

// Almost every question follows its change without a frame between, so an answer kept from before
// must be dropped at once when a parent changes or a canvas comes or goes anywhere above.
TEST_F(Screenful, ACanvasIsARootUntilAnAncestorHoldsOne) {
    // inner canvas <- holder <- grandparent, moved about and given canvases between the questions.
    GameObject& grandparent = CreateGameObject("Grandparent");
    GameObject& holder = CreateGameObject("Holder");
    holder.transform().SetParent(&grandparent.transform(), false);
    Canvas& inner = CreateGameObject("Inner").AddComponent<Canvas>();
    EXPECT_TRUE(inner.isRootCanvas());
    inner.transform().SetParent(&holder.transform(), false);
    EXPECT_TRUE(inner.isRootCanvas()) << "no ancestor holds a canvas";

    grandparent.transform().SetParent(&canvasObj.transform(), false);
    EXPECT_FALSE(inner.isRootCanvas()) << "an ancestor three up was moved under a canvas";
    grandparent.transform().SetParent(nullptr, false);
    EXPECT_TRUE(inner.isRootCanvas());

    Canvas& added = grandparent.AddComponent<Canvas>();
    EXPECT_FALSE(inner.isRootCanvas()) << "a canvas joined an ancestor";
    EXPECT_TRUE(added.isRootCanvas());
    Destroy(added);
    EXPECT_TRUE(inner.isRootCanvas()) << "a canvas being destroyed no longer counts";
    // The answer must also hold once a frame has passed after the destruction.
    e.Step(1.0f / 60);
    EXPECT_TRUE(inner.isRootCanvas());

    // A canvas on an object without children, which then takes the inner one's holder.
    GameObject& other = CreateGameObject("Other");
    other.AddComponent<Canvas>();
    EXPECT_TRUE(inner.isRootCanvas());
    // Inner's own parent does not change here, only its holder's, so the new canvas has to be
    // noticed from two levels up.
    holder.transform().SetParent(&other.transform(), false);
    EXPECT_FALSE(inner.isRootCanvas());
}

// Known tags vanish, a line break tag turns into a newline, and brackets that form no known tag
// stay as text.
TEST(RichText, TagsAreDroppedOtherBracketsKept) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"关卡 7", "关卡 7"},
                 {"<color=#FFD700>达到等级</color> <b>5</b>", "达到等级 5"},
                 {"<size=120%>x2</size><br>next", "x2\nnext"},
                 {"a < b and c > d", "a < b and c > d"},
                 {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
                 {"<#ff0000>red", "red"}};
    for (const auto& c : cases) EXPECT_EQ(StripRichTextTags(c.in), c.out) << c.in;

    Engine e;
    auto& t = CreateGameObject("label").AddComponent<Text>();
    t.text = "<b>NEW PET!</b>";
    EXPECT_EQ(t.PlainText(), "NEW PET!");
    // The text itself keeps its tags; stripping happens when the plain form is asked for, so the
    // flag takes effect without setting the text again.
    t.richText = false;
    EXPECT_EQ(t.PlainText(), "<b>NEW PET!</b>");
    EXPECT_EQ(t.canvas(), nullptr) << "a label standing in the world";
}
