// A tween: a value that runs from where it stands to a goal over time. Here a box rises and comes
// back down twice with an ease, then a sequence pulses its scale; completion callbacks report.
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Tween.h"

int main() {
    engine::Engine app;
    engine::Transform& box = engine::CreateGameObject("Box").transform();
    int completions = 0;

    engine::Tween::MoveY(box, 2.0f, 0.5f)
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(4, engine::LoopType::Yoyo)  // up, down, up, down
        .OnComplete([&] {
            ++completions;
            std::printf("rise done: y = %.2f\n", box.position().y);
        });
    app.RunSeconds(0.5f);
    std::printf("top of the first loop: y = %.2f\n", box.position().y);
    app.RunSeconds(1.7f);

    engine::Sequence pulse = engine::Tween::NewSequence();
    pulse.Append(engine::Tween::Scale(box, 1.5f, 0.2f)).Append(engine::Tween::Scale(box, 1.0f, 0.2f));
    pulse.OnComplete([&] {
        ++completions;
        std::printf("pulse done: scale = %.2f\n", box.localScale.x);
    });
    app.RunSeconds(0.6f);
    const bool back = box.position().y < 0.01f && box.localScale.x > 0.99f && box.localScale.x < 1.01f;
    return completions == 2 && back ? 0 : 1;
}
