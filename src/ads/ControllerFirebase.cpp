/*
 * On start the surviving controller asks the crash service to check its dependencies and
 * subscribes to the advert service's impressions. From then on each impression with a revenue
 * becomes one parameter set, logged under two event names.
 */
#include "ads/ControllerFirebase.h"

#include <fmt/format.h>

#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"

void ControllerFirebase::Awake() {
    if (Instance.get()) {
        // Destruction waits for the end of the frame, so the duplicate is switched off first.
        gameObject().SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Instance = engine::Ref<ControllerFirebase>(this);
    engine::DontDestroyOnLoad(gameObject());

    engine::CrashAnalytics::Current().CheckAndFixDependencies([](engine::DependencyStatus status) {
        engine::CrashAnalytics& crash = engine::CrashAnalytics::Current();
        // Collection is switched on whatever the status; only the default app depends on
        // Available.
        crash.SetAnalyticsCollectionEnabled(true);
        if (status == engine::DependencyStatus::Available)
            crash.StartDefaultApp();
        else
            engine::Debug::LogError(
                fmt::format("Could not resolve all Firebase dependencies: {}", engine::DependencyStatusName(status)));
    });
    // Never removed: the controller lives as long as the application and its service.
    const engine::Ref<ControllerFirebase> self(this);
    // The callback goes through a handle that reads null after destruction, so a late impression
    // is then ignored.
    engine::AdMediation::Current().onImpressionSuccess.Add(this, [self](const engine::ImpressionData& impression) {
        if (auto* controller = self.get()) controller->OnImpressionTrackedEvent(impression);
    });
}

void ControllerFirebase::OnImpressionTrackedEvent(const engine::ImpressionData& impression) {
    // A network that reported no revenue has nothing to attribute.
    if (!impression.revenue) return;
    // The check above asks whether a revenue is present, so a reported zero is still logged.
    engine::EventParams parameters;
    parameters.Set("ad_platform", "ironSource")
        .Set("ad_source", impression.adNetwork)
        .Set("ad_unit_name", impression.adUnit)
        .Set("ad_format", impression.instanceName)
        .Set("value", *impression.revenue)
        .Set("currency", "USD")
        .Set("precision", impression.precision);
    engine::CrashAnalytics& crash = engine::CrashAnalytics::Current();
    crash.LogEvent("ad_impression", parameters);
    crash.LogEvent("custom_ad_impression", parameters);
}
