#pragma once
// The advert mediation service, simulated. The game talks to it as it would to a real one (init, banner,
// interstitial, rewarded video, their events and the rewarded result); a controller (tests, the headless
// script, the window front end) decides what is available and how an open advert ends. An advert that
// is open stays open until the controller closes it or answers it.
//
// Everything runs on the main thread. Events caused by the game's own calls (opened, impression) fire
// inside the call; events a real service would send later (initialised, banner loaded, the next video
// loaded after one was watched) fire at the start of the next frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Delegate.h"
#include "platform/Engine.h"

namespace engine {

enum class AdFormat { Banner, Interstitial, RewardedVideo };
// "banner", "interstitial", "rewarded_video": also the simulated advert unit of each format.
const char* AdFormatName(AdFormat format);

enum class RewardedResult { Failed, Skipped, Finished };
const char* RewardedResultName(RewardedResult result);  // "failed", "skipped", "finished"

// One shown advert, as the impression-success event reports it.
struct ImpressionData {
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    std::optional<double> revenue;  // none when the network did not report one
    std::string precision;
};

// The advert on screen, for a front end that draws it over the game.
struct OpenAdvert {
    AdFormat format;
    double openedAt;  // unscaled seconds since start (the game's time stops while an advert is open)
};

class AdMediation {
  public:
    using Clock = std::function<double()>;
    // `clock` gives unscaled seconds since start; none reads as 0.
    explicit AdMediation(Clock clock = {});
    AdMediation(const AdMediation&) = delete;  // deferred events refer to this instance
    AdMediation& operator=(const AdMediation&) = delete;

    // The running application's service (made on first use); throws std::logic_error without an Engine.
    static AdMediation& Current();

    // ---- what the game calls ----

    // Starts the service; `onInitialized` follows on the next frame. The key is never logged in the
    // clear. A second call is ignored with a warning.
    void Init(std::string_view appKey);
    bool isInitialized() const { return initialized_; }
    // The deployment's application key: the environment variable ERACROWD_AD_APP_KEY, empty when unset.
    // The simulated service runs without a key (with a warning); a real one would refuse.
    static std::string ConfiguredAppKey();

    // Loads a banner (needs the service initialised); `onBannerLoaded` follows on the next frame.
    void LoadBanner();
    // Shows the loaded banner at the bottom edge of the screen; its impression is reported at once.
    void ShowBanner();
    void HideBanner();
    bool bannerShown() const { return bannerShown_; }

    bool IsInterstitialReady() const { return interstitialReady_; }
    // Opens the interstitial: `onInterstitialOpened`, then the impression. False (with a warning) when
    // none is ready or another advert is open.
    bool ShowInterstitial();

    bool IsRewardedVideoAvailable() const { return rewardedAvailable_; }
    // Opens the rewarded video: `onRewardedVideoOpened`, then the impression; its result comes later
    // through `rewardedResult`. When none can be shown, `rewardedResult` gets Failed at once.
    bool ShowRewardedVideo();

    Delegate<void()> onInitialized;
    Delegate<void()> onBannerLoaded;
    Delegate<void()> onInterstitialLoaded;
    Delegate<void()> onInterstitialOpened;
    Delegate<void()> onInterstitialClosed;
    Delegate<void(const std::string& adUnitId)> onRewardedVideoLoaded;
    Delegate<void()> onRewardedVideoOpened;
    Delegate<void()> onRewardedVideoClosed;
    // The rewarded result slot: buttons add themselves before a video and remove themselves after.
    Delegate<void(RewardedResult)> rewardedResult;
    Delegate<void(const ImpressionData&)> onImpressionSuccess;

    // ---- what the controller calls ----

    // Both on at start. Switching one on raises its loaded event.
    void SetInterstitialReady(bool ready);
    void SetRewardedAvailable(bool available);
    // The revenue reported with each impression of a format; none leaves it out of the record.
    void SetImpressionRevenue(AdFormat format, std::optional<double> revenue);

    // Ends the open rewarded video with `result`: `onRewardedVideoClosed`, then `rewardedResult`.
    // False (with a warning) when no rewarded video is open.
    bool AnswerRewarded(RewardedResult result);
    // Closes the open advert: an interstitial raises `onInterstitialClosed`; a rewarded video closed
    // before it was answered counts as skipped. False (with a warning) when nothing is open.
    bool CloseAdvert();

    bool IsAdvertOpen() const { return openAdvert_.has_value(); }
    const std::optional<OpenAdvert>& openAdvert() const { return openAdvert_; }

    // Runs the events a real service would have sent since the last frame (the engine calls this at
    // the start of every frame). Events queued while delivering wait for the next call.
    void DeliverPending();

  private:
    void Later(std::function<void()> event) { pending_.push_back(std::move(event)); }
    void Open(AdFormat format);
    ImpressionData Impression(AdFormat format) const;

    Clock clock_;
    bool initialized_ = false;
    bool initRequested_ = false;
    bool bannerLoaded_ = false;
    bool bannerShown_ = false;
    bool interstitialReady_ = true;
    bool rewardedAvailable_ = true;
    std::optional<double> revenue_[3] = {0.0004, 0.012, 0.025};
    std::optional<OpenAdvert> openAdvert_;
    std::vector<std::function<void()>> pending_;
};

// Keeps the application's advert service and delivers its deferred events each frame.
class AdSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Ads;
    explicit AdSystem(Engine& engine);
    AdMediation& service() { return service_; }
    void OnFrameStart() override { service_.DeliverPending(); }

  private:
    AdMediation service_;
};

}  // namespace engine
