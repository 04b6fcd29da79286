/*
 * Plays the part of an advert network with a few flags, one slot for the open advert and a queue
 * of deferred events. Calls from the game fill the slot and raise the opening events at once; the
 * controller empties it through AnswerRewarded or CloseAdvert. What would arrive later is queued
 * as a closure and run by DeliverPending at the next frame start. Init has to come first for
 * banners, while interstitials and rewarded videos depend only on their availability flags and a
 * free slot.
 */
#include "platform/Ads.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/Debug.h"

namespace engine {
namespace {

// Enough of the key to tell two deployments apart in a log, never enough to use it.
std::string MaskedKey(std::string_view key) {
    // A ten-character key logs as eight stars and its last two characters; one under eight
    // characters becomes stars only.
    const std::size_t shown = key.size() >= 8 ? 2 : 0;
    return std::string(key.size() - shown, '*') + std::string(key.substr(key.size() - shown));
}

// The enumerator's value is the index into revenue_, so the order of AdFormat and of that array
// must agree.
std::size_t Slot(AdFormat format) { return static_cast<std::size_t>(format); }

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::RewardedVideo:
            return "rewarded_video";
    }
    return "unknown";
}

const char* RewardedResultName(RewardedResult result) {
    switch (result) {
        case RewardedResult::Failed:
            return "failed";
        case RewardedResult::Skipped:
            return "skipped";
        case RewardedResult::Finished:
            return "finished";
    }
    return "unknown";
}

AdMediation::AdMediation(Clock clock) : clock_(std::move(clock)) {}

AdMediation& AdMediation::Current() {
    if (!Engine::HasCurrent()) throw std::logic_error("the advert service needs a running application (no Engine)");
    return Engine::Current().GetSystem<AdSystem>().service();
}

std::string AdMediation::ConfiguredAppKey() {
    const char* key = std::getenv("ERACROWD_AD_APP_KEY");
    return key ? std::string(key) : std::string();
}

void AdMediation::Init(std::string_view appKey) {
    // Tests the request and not initialized_, which turns true a frame later, so a second call
    // within the same frame is caught too.
    if (initRequested_) {
        Debug::LogWarning("ads: init called again; the service is already started");
        return;
    }
    initRequested_ = true;
    if (appKey.empty())
        Debug::LogWarning("ads: no application key set (ERACROWD_AD_APP_KEY); the simulated service runs without one");
    else
        Debug::Log("ads: initialising with application key " + MaskedKey(appKey));
    Later([this] {
        initialized_ = true;
        onInitialized.Invoke();
    });
}

void AdMediation::LoadBanner() {
    // A load asked for between Init and the next frame is dropped, not queued; wait for
    // onInitialized.
    if (!initialized_) {
        Debug::LogWarning("ads: banner load before the service is initialised; ignored");
        return;
    }
    Later([this] {
        // Set on delivery, so ShowBanner in the same frame as LoadBanner still finds nothing to
        // show.
        bannerLoaded_ = true;
        onBannerLoaded.Invoke();
    });
}

void AdMediation::ShowBanner() {
    if (!bannerLoaded_) {
        Debug::LogWarning("ads: no banner loaded to show");
        return;
    }
    // Showing a visible banner reports no second impression; hiding it and showing it again does.
    if (bannerShown_) return;
    bannerShown_ = true;
    onImpressionSuccess.Invoke(Impression(AdFormat::Banner));
}

void AdMediation::HideBanner() { bannerShown_ = false; }

void AdMediation::Open(AdFormat format) {
    // The slot is filled before the events go out, so a handler that tries to show another advert
    // is refused.
    openAdvert_ = OpenAdvert{format, clock_ ? clock_() : 0.0};
    if (format == AdFormat::Interstitial)
        onInterstitialOpened.Invoke();
    else
        onRewardedVideoOpened.Invoke();
    onImpressionSuccess.Invoke(Impression(format));
}

bool AdMediation::ShowInterstitial() {
    if (openAdvert_) {
        Debug::LogWarning("ads: interstitial refused, another advert is open");
        return false;
    }
    if (!interstitialReady_) {
        Debug::LogWarning("ads: no interstitial ready to show");
        return false;
    }
    Open(AdFormat::Interstitial);
    return true;
}

bool AdMediation::ShowRewardedVideo() {
    // An open advert is the reason given even when no video is available either.
    const char* why = openAdvert_ ? "another advert is open" : !rewardedAvailable_ ? "none available" : nullptr;
    if (why) {
        Debug::LogWarning(std::string("ads: rewarded video refused, ") + why);
        // Failed arrives before this call returns, so the caller's handler has to be in the slot
        // beforehand.
        rewardedResult.Invoke(RewardedResult::Failed);
        return false;
    }
    Open(AdFormat::RewardedVideo);
    return true;
}

void AdMediation::SetInterstitialReady(bool ready) {
    // Only the change from off to on raises the event; setting the flag on twice raises it once.
    const bool becameReady = ready && !interstitialReady_;
    interstitialReady_ = ready;
    if (becameReady) onInterstitialLoaded.Invoke();
}

void AdMediation::SetRewardedAvailable(bool available) {
    const bool becameAvailable = available && !rewardedAvailable_;
    rewardedAvailable_ = available;
    if (becameAvailable) onRewardedVideoLoaded.Invoke(AdFormatName(AdFormat::RewardedVideo));
}

void AdMediation::SetImpressionRevenue(AdFormat format, std::optional<double> revenue) {
    revenue_[Slot(format)] = revenue;
}

bool AdMediation::AnswerRewarded(RewardedResult result) {
    if (!openAdvert_ || openAdvert_->format != AdFormat::RewardedVideo) {
        Debug::LogWarning(std::string("ads: no rewarded video open to answer with ") + RewardedResultName(result));
        return false;
    }
    // Emptied before the events, so their handlers see no open advert and may show the next one.
    openAdvert_.reset();
    onRewardedVideoClosed.Invoke();
    rewardedResult.Invoke(result);
    // The network loads the next video while the game goes on.
    Later([this] {
        // Availability is read on delivery, so a controller that switches it off in the meantime
        // suppresses the event.
        if (rewardedAvailable_) onRewardedVideoLoaded.Invoke(AdFormatName(AdFormat::RewardedVideo));
    });
    return true;
}

bool AdMediation::CloseAdvert() {
    if (!openAdvert_) {
        Debug::LogWarning("ads: no advert open to close");
        return false;
    }
    // AnswerRewarded empties the slot itself and raises both the closed event and the result.
    if (openAdvert_->format == AdFormat::RewardedVideo) return AnswerRewarded(RewardedResult::Skipped);
    openAdvert_.reset();
    onInterstitialClosed.Invoke();
    Later([this] {
        if (interstitialReady_) onInterstitialLoaded.Invoke();
    });
    return true;
}

void AdMediation::DeliverPending() {
    std::vector<std::function<void()>> due;
    // Swapping first leaves pending_ empty, so an event that queues another does not disturb this
    // loop and the new one waits a frame.
    due.swap(pending_);
    for (auto& event : due) event();
}

ImpressionData AdMediation::Impression(AdFormat format) const {
    return ImpressionData{"simulated", AdFormatName(format), "default", revenue_[Slot(format)], "estimated"};
}

// The clock holds the engine by reference and reads its time at each call, so the engine has to
// outlive the service.
AdSystem::AdSystem(Engine& engine) : service_([&engine] { return engine.time().unscaledTime; }) {}

}  // namespace engine
