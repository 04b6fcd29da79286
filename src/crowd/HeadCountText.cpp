/*
 * Compares the spawner's count with the last one written and sets the text only on a change;
 * shown_ starts at -1, so the first count is written even when it is 0.
 */
#include "crowd/HeadCountText.h"

#include <string>

#include "crowd/Spawner.h"
#include "platform/UI.h"

void HeadCountText::LateUpdate() {
    const Spawner* crowd = spawner.get();
    if (!crowd) return;
    const int count = crowd->GetCount();
    if (auto* shown = labels.get(); shown && shown->activeSelf() != (count > 0)) shown->SetActive(count > 0);
    if (count == shown_) return;
    shown_ = count;
    if (auto* text = countText.get()) text->SetText(std::to_string(count));
}
