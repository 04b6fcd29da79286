/*
 * Draws a simulated advert from the state the advert service holds, and turns a press and a
 * release into one answer to that service. The time left is worked out from the advert's opening
 * time on each call, so drawing and hit testing agree on which control applies without a timer of
 * their own. Press only stores a point; Release tests that point and its own, then tells the
 * service. Sizes are in units of a 540 by 960 layout, with y running down from the top.
 */
#include "platform/window/AdvertOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::gl {
namespace {

struct Box {
    float x, y, w, h;
    bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The smaller ratio wins, so the layout fits both ways: 1080 by 1920 gives 2, while 1920 by 1080
// gives 1.125 from its height.
float Unit(int width, int height) {
    return std::min(static_cast<float>(width) / 540.0f, static_cast<float>(height) / 960.0f);
}

// Anchored to the top right: at 540 by 960 it spans x 464 to 520 and y 24 to 80. Draw and
// ControlAt both use it, so the mark and its touch area move together.
Box CloseBox(int width, int height) {
    const float u = Unit(width, height);
    return {static_cast<float>(width) - 76 * u, 24 * u, 56 * u, 56 * u};
}
Box SkipBox(int width, int height) {
    const float u = Unit(width, height);
    return {static_cast<float>(width) - 196 * u, static_cast<float>(height) - 104 * u, 172 * u, 64 * u};
}

}  // namespace

float AdvertOverlay::Remaining(const AdMediation& ads, double now) const {
    const auto& open = ads.openAdvert();
    if (!open) return 0;
    const float total = open->format == AdFormat::RewardedVideo ? rewardedSeconds : interstitialSeconds;
    // Subtracts in double before narrowing, which keeps fractions of a second late in a long
    // session. A 10 s video opened at 100 has 2.5 s left at 107.5. No advert also gives 0, so
    // callers check for one first.
    return std::max(0.0f, total - static_cast<float>(now - open->openedAt));
}

AdvertOverlay::Control AdvertOverlay::ControlAt(const AdMediation& ads, float x, float y, double now, int width,
                                                int height) const {
    const auto& open = ads.openAdvert();
    if (!open) return Control::None;
    const bool done = Remaining(ads, now) <= 0;
    // A generous touch area around the small close mark.
    Box close = CloseBox(width, height);
    // Adds 0.3 of the size on each side, keeping the centre: 56 units become 89.6, starting 16.8
    // further left and up.
    close = {close.x - close.w * 0.3f, close.y - close.h * 0.3f, close.w * 1.6f, close.h * 1.6f};
    if (done && close.Contains(x, y)) return Control::Close;
    // Skip needs time left and Close needs none, so the two are not offered together.
    if (open->format == AdFormat::RewardedVideo && !done && SkipBox(width, height).Contains(x, y)) return Control::Skip;
    return Control::None;
}

void AdvertOverlay::Press(float x, float y) {
    pressX_ = x;
    pressY_ = y;
}

void AdvertOverlay::Release(AdMediation& ads, float x, float y, double now, int width, int height) {
    // The press point is judged at release time as well, so a press on Skip let go after the
    // countdown has ended does nothing.
    const Control down = ControlAt(ads, pressX_, pressY_, now, width, height);
    // Outside both boxes, so a release without a new press finds no control.
    pressX_ = pressY_ = -1;
    if (down == Control::None || ControlAt(ads, x, y, now, width, height) != down) return;
    const auto& open = ads.openAdvert();
    if (!open) return;
    if (down == Control::Skip) {
        // A rewarded video ends with a result either way, because the service must learn whether
        // it was watched; an interstitial is just closed.
        ads.AnswerRewarded(RewardedResult::Skipped);
    } else if (open->format == AdFormat::RewardedVideo) {
        ads.AnswerRewarded(RewardedResult::Finished);
    } else {
        ads.CloseAdvert();
    }
}

float AdvertOverlay::BannerHeight(int width, int height) {
    // A phone banner's band, grown with the window as the game's screen UI grows (halfway between
    // fitting the width and the height), so it covers the backing box the game keeps free for it.
    return 100.0f * std::sqrt(static_cast<float>(width) / 540.0f * static_cast<float>(height) / 960.0f);
}

void AdvertOverlay::DrawBanner(GlRenderer& r) {
    const float W = static_cast<float>(r.width()), H = static_cast<float>(r.height());
    const float u = Unit(r.width(), r.height());
    // The band grows by the geometric mean of the two ratios but its contents by the smaller one:
    // at 1920 by 1080 the band is 200 pixels high and u is 1.125.
    const float bh = BannerHeight(r.width(), r.height()), top = H - bh;
    ShapeStyle band;
    band.gradient = 0.5f;
    r.DrawScreenRect(0, top, W, bh, {0.07f, 0.08f, 0.13f, 0.94f}, band);
    r.DrawScreenRect(0, top, W, 2 * u, {1, 1, 1, 0.18f});
    // The little "ad" tag every banner carries, then what it stands for.
    const float tag = 30 * u;
    ShapeStyle chip{ShapeKind::Rounded, 6 * u};
    r.DrawScreenRect(14 * u, top + 12 * u, 2 * tag, tag, {1, 0.82f, 0.2f, 1}, chip);
    r.DrawScreenText("广告", 14 * u, top + 12 * u, 2 * tag, tag, 20 * u, {0.1f, 0.1f, 0.15f, 1});
    r.DrawScreenText("Advert  ·  a simulated banner", 0, top, W, bh, 24 * u, {1, 1, 1, 0.8f});
}

void AdvertOverlay::Draw(GlRenderer& r, const AdMediation& ads, double now) {
    const auto& open = ads.openAdvert();
    if (!open && !ads.bannerShown()) return;
    r.BeginScreenUI();
    if (!open) {
        DrawBanner(r);
        return;
    }
    const int width = r.width(), height = r.height();
    const float W = static_cast<float>(width), H = static_cast<float>(height), u = Unit(width, height);
    const bool rewarded = open->format == AdFormat::RewardedVideo;
    const float total = rewarded ? rewardedSeconds : interstitialSeconds;
    const float left = Remaining(ads, now);
    // Unlike the time left, this is not held to a range, so the ball keeps moving after the
    // countdown ends.
    const float played = static_cast<float>(now - open->openedAt);

    r.DrawScreenRect(0, 0, W, H, {0.05f, 0.06f, 0.12f, 0.97f});
    // The "video": a card with a bouncing ball, so it is plain that something plays.
    ShapeStyle card;
    card.kind = ShapeKind::Rounded;
    card.radius = 28 * u;
    card.gradient = 1.0f;
    const float cx = 40 * u, cy = H * 0.2f, cw = W - 80 * u, ch = H * 0.5f;
    r.DrawScreenRect(cx, cy, cw, ch, rewarded ? Color{0.95f, 0.55f, 0.15f, 1} : Color{0.25f, 0.55f, 0.95f, 1}, card);
    ShapeStyle ball;
    ball.kind = ShapeKind::Ellipse;
    // The absolute value turns the sine into hops, one about every 0.98 s. The ball's top edge
    // moves between 62% and 22% of the card's height.
    const float bounce = std::fabs(std::sin(played * 3.2f));
    const float bs = 70 * u;
    r.DrawScreenRect(cx + cw * 0.5f - bs * 0.5f + std::sin(played * 1.3f) * cw * 0.3f,
                     cy + ch * 0.62f - bounce * ch * 0.4f, bs, bs, {1, 1, 1, 0.95f}, ball);
    r.DrawScreenText(rewarded ? "奖励视频  Rewarded video" : "广告  Advert", cx, cy + 30 * u, cw, 60 * u, 36 * u,
                     Color::white());
    r.DrawScreenText("A simulated advert", cx, cy + ch - 80 * u, cw, 50 * u, 26 * u, {1, 1, 1, 0.85f});

    // The countdown bar and its seconds.
    const float barY = cy + ch + 40 * u;
    r.DrawScreenRect(cx, barY, cw, 16 * u, {1, 1, 1, 0.2f}, {ShapeKind::Rounded, 8 * u});
    ShapeStyle fill{ShapeKind::Rounded, 8 * u};
    fill.fill.method = FillSpec::Method::Horizontal;
    // With 2.5 of 10 s left the bar is 0.75 full. A length of zero or less shows a full bar and
    // avoids the division.
    fill.fill.amount = total > 0 ? std::clamp(1.0f - left / total, 0.0f, 1.0f) : 1.0f;
    r.DrawScreenRect(cx, barY, cw, 16 * u, {1, 0.85f, 0.2f, 1}, fill);
    const std::string status =
        left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) + (rewarded ? " s  奖励倒计时" : " s")
                 : (rewarded ? "奖励已获得  Reward earned" : "");
    r.DrawScreenText(status, cx, barY + 28 * u, cw, 50 * u, 30 * u, Color::white());

    // These two conditions must match ControlAt's, or a control would show without reacting or
    // react without showing.
    if (left <= 0) {
        const Box c = CloseBox(width, height);
        r.DrawScreenRect(c.x, c.y, c.w, c.h, {1, 1, 1, 0.92f}, {ShapeKind::Ellipse});
        r.DrawScreenText("×", c.x, c.y, c.w, c.h, 40 * u, {0.1f, 0.1f, 0.15f, 1});
    }
    if (rewarded && left > 0) {
        const Box s = SkipBox(width, height);
        ShapeStyle b{ShapeKind::Rounded, 18 * u};
        b.gradient = 1.0f;
        r.DrawScreenRect(s.x, s.y, s.w, s.h, {0.3f, 0.32f, 0.4f, 0.95f}, b);
        r.DrawScreenText("跳过 Skip ▶", s.x, s.y, s.w, s.h, 28 * u, Color::white());
    }
}

}  // namespace engine::gl
