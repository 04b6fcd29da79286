/*
 * Rolls the on-screen year from the last finished value to a new one, coloured by direction, then
 * restores the resting colour. Awake must have fetched the text first.
 */
#include "evolution/YearText.h"

#include <string>

#include "platform/Engine.h"
#include "platform/UI.h"

void YearText::Awake() { yearText = GetComponent<engine::Text>(); }

void YearText::UpdateYearText(int newYear) {
    // While hidden, the request is dropped and oldYear stays, so a later roll starts from the last
    // year rolled to.
    if (!gameObject().activeInHierarchy()) return;
    StartCoroutine(Roll(newYear));
}

engine::Routine YearText::Roll(int newYear) {
    float t = 0;
    if (engine::Text* text = yearText.get()) {
        if (newYear > oldYear)
            text->color = engine::Color::green();
        else if (newYear < oldYear)
            text->color = engine::Color::black();
    }
    while (t < kRollSeconds) {
        t += engine::Time::deltaTime();
        // In double, so that every point between two 32-bit years is itself a 32-bit year.
        const double p = engine::Mathf::Clamp01(t * 2);
        // The count arrives at 0.5 seconds: from 100 to 200, t = 0.25 shows 150.
        const double shown = oldYear + (static_cast<double>(newYear) - oldYear) * p;
        if (engine::Text* text = yearText.get()) text->SetText(std::to_string(static_cast<std::int32_t>(shown)));
        co_await engine::WaitForEndOfFrame{};
    }
    // Updated only after the loop, which reads oldYear as its starting point on each frame.
    oldYear = newYear;
    if (engine::Text* text = yearText.get()) {
        text->SetText(std::to_string(newYear));
        text->color = engine::Color(255, 255, 220, 1);
    }
}
