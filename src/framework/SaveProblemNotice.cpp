/*
 * Polls the save store each frame and shows the label when a problem is first reported. A negative
 * shownAt_ means the notice is not up, and the static flag keeps later scenes from repeating it.
 */
#include "framework/SaveProblemNotice.h"

#include <string>

#include "platform/SaveStore.h"
#include "platform/UI.h"

bool SaveProblemNotice::showing() const {
    const engine::Text* text = label.get();
    return text && text->gameObject().activeSelf();
}

void SaveProblemNotice::Start() {
    if (engine::Text* text = label.get()) {
        text->SetText(std::string(kText));
        text->gameObject().SetActive(false);
    }
}

void SaveProblemNotice::Update() {
    engine::Text* text = label.get();
    // Leaves before the flag is set, so a scene without a label does not use up the notice.
    if (!text) return;
    if (shownAt_ >= 0) {
        // Unscaled time runs on while the game is paused: shown at 10, the notice goes at 16.
        if (engine::Time::unscaledTime() - shownAt_ >= kSeconds) {
            text->gameObject().SetActive(false);
            shownAt_ = -1;
        }
        return;
    }
    if (told.get() || engine::Saves().savingProblem().empty()) return;
    told = true;
    shownAt_ = engine::Time::unscaledTime();
    text->gameObject().SetActive(true);
}
