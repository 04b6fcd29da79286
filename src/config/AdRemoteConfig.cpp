/*
 * Copies the advert-pacing numbers from whichever remote service is current when Load runs,
 * replacing both fields.
 */
#include "config/AdRemoteConfig.h"

#include "platform/RemoteConfig.h"

void AdRemoteConfig::Load() {
    const engine::RemoteConfig& service = engine::RemoteConfigSystem::Current();
    interstitialMinStartingLevel = service.GetInt("InterstitialMinStartingLevel", 2);
    interstitialTimerCountdown = service.GetFloat("InterstitialTimerCountDown", 30.0f);
}
