#pragma once
// The simulated advert as a player sees it: a full-screen card over the game with a countdown. An
// interstitial can be closed once its countdown ends; a rewarded video can be skipped at any time
// (the service hears "skipped") and closed once it has played (the service hears "finished"). The
// results reach the game only through the advert service, as a real network's would. A banner the
// service shows is a dark band along the bottom edge, under any full-screen advert.
#include "platform/Ads.h"
#include "platform/window/GlRenderer.h"

namespace engine::gl {

class AdvertOverlay {
  public:
    // Seconds before an interstitial can be closed, and a rewarded video's length.
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 10.0f;

    // Draws the open advert, if any, over everything, else the banner if one is shown. `now` is
    // unscaled seconds since start.
    void Draw(GlRenderer& r, const AdMediation& ads, double now);
    // The banner's height in pixels along the bottom edge of a window of this size.
    static float BannerHeight(int width, int height);
    // A press and a release at window pixels (top-left origin), while an advert is open: the advert
    // takes every press. A release on the control the press began on acts on it.
    void Press(float x, float y);
    void Release(AdMediation& ads, float x, float y, double now, int width, int height);

  private:
    enum class Control { None, Close, Skip };
    Control ControlAt(const AdMediation& ads, float x, float y, double now, int width, int height) const;
    float Remaining(const AdMediation& ads, double now) const;
    void DrawBanner(GlRenderer& r);

    float pressX_ = -1, pressY_ = -1;
};

}  // namespace engine::gl
