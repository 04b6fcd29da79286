/*
 * Passes a finished video on to the wheel's SpinButton, if spinnerManager yields one.
 */
#include "ads/SpinnerSpinRewardedButton.h"

#include "meta/SpinnerManager.h"

void SpinnerSpinRewardedButton::OnRewardedFinished() {
    if (auto* wheel = spinnerManager.get()) wheel->SpinButton();
}
