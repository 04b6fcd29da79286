// A component: a class on a scene object whose hooks the engine calls. This one spins its object a
// quarter turn a second and counts its frames; the run prints the hooks in the order they came, and a
// handle to it reads null once it is destroyed.
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Object.h"

namespace {

class Spinner : public engine::Component {
  public:
    float degreesPerSecond = 90;  // a setting: filled before the object wakes, like scene data
    int frames = 0;

  protected:
    void Awake() override { std::printf("Awake: %s is made\n", gameObject().name.c_str()); }
    void OnEnable() override { std::printf("OnEnable\n"); }
    void Start() override { std::printf("Start: the first frame\n"); }
    void Update() override {
        ++frames;
        transform().Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0});
    }
    void OnDisable() override { std::printf("OnDisable after %d frames\n", frames); }
    void OnDestroy() override { std::printf("OnDestroy\n"); }
};

}  // namespace

int main() {
    engine::Engine app;  // headless: a simulated clock, nothing drawn
    engine::GameObject& go = engine::CreateGameObject("Spinner");
    Spinner& spinner = go.AddComponent<Spinner>();
    app.RunSeconds(2.0f);  // 120 frames at 60 a second
    const float yaw = go.transform().eulerAngles().y;
    const int frames = spinner.frames;
    std::printf("after 2 s: %d frames, turned %.1f degrees\n", frames, yaw);

    // Keep a handle, not the reference, to anything that may go: the handle reads null once it has.
    const engine::Ref<Spinner> handle(spinner);
    go.SetActive(false);
    engine::Destroy(go);
    app.Step(1.0f / 60);  // destruction happens at the end of the frame
    std::printf("after the frame the handle reads %s\n", handle ? "a live spinner" : "null");
    return frames == 120 && yaw > 179 && yaw < 181 && !handle ? 0 : 1;
}
