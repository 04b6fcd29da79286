/*
 * Turns an upgrade gate's kind and amount into its two texts, once, in Start; a multiplier changed
 * later is not shown. A fire rate of 1.5 reads "x1.5", a damage of 2 reads "+2".
 */
#include "evolution/UpgradeGate.h"

#include <cctype>
#include <charconv>

#include "platform/UI.h"

std::string UpgradeGate::FloatText(float v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general);
    // to_chars writes no terminating zero, so the text's end comes from result.ptr.
    std::string text(buffer, result.ptr);
    // Exponents read "1E+10", "1E-05".
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void UpgradeGate::Start() {
    switch (currentUpgrade) {
        case Upgrades::FireRate:
            if (engine::Text* t = multiplierText.get()) t->SetText("x" + FloatText(multiplier));
            if (engine::Text* t = upgradeText.get()) t->SetText("FIRE RATE");
            break;
        case Upgrades::Damage:
            if (engine::Text* t = multiplierText.get()) t->SetText("+" + FloatText(multiplier));
            if (engine::Text* t = upgradeText.get()) t->SetText("DAMAGE");
            break;
            // Any other value leaves both texts as they are.
    }
}
