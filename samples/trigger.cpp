// A trigger: a collider that reports what enters it instead of pushing it. A ball rolls through a
// gate; the gate's component hears it once, in the physics step after they meet.
#include <cstdio>
#include <string>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

class GateSensor : public engine::Component {
  public:
    int entries = 0;

  protected:
    void OnTriggerEnter(engine::Collider& other) override {
        ++entries;
        std::printf("%s entered the gate at z = %.2f\n", other.gameObject().name.c_str(),
                    other.transform().position().z);
    }
};

class Roll : public engine::Component {
  protected:
    void Update() override { transform().Translate({0, 0, 5 * engine::Time::deltaTime()}); }
};

}  // namespace

int main() {
    engine::Engine app;
    engine::GameObject& gate = engine::CreateGameObject("Gate");
    gate.transform().SetPosition({0, 1, 10});
    auto& box = gate.AddComponent<engine::BoxCollider>();
    box.size = {6, 2, 0.5f};
    box.isTrigger = true;
    GateSensor& sensor = gate.AddComponent<GateSensor>();

    engine::GameObject& ball = engine::CreateGameObject("Ball");
    ball.transform().SetPosition({0, 1, 0});
    ball.AddComponent<engine::SphereCollider>().radius = 0.5f;
    ball.AddComponent<engine::Rigidbody>().isKinematic = true;  // moved by code, not by forces
    ball.AddComponent<Roll>();

    app.RunSeconds(4.0f);  // 20 units: through the gate and out the far side
    std::printf("the gate heard %d entries\n", sensor.entries);
    return sensor.entries == 1 ? 0 : 1;
}
