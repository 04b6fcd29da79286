#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

using namespace engine;

namespace {

// Objects that come and go every few frames, with routines and tweens on them, across scene loads:
// the sanitizer build runs this to catch use-after-free and leaks in the object lifecycle.
struct Spawner : Component {
    TemplateRef shot = MakeTemplate("Shot", [](GameObject& root) { root.AddComponent<Spawner::Shot>(); });
    int spawned = 0;
    struct Shot : Component {
        void Start() override {
            StartCoroutine(Live());
            Tween::Move(transform(), transform().position() + Vector3{0, 0, 5}, 0.3f);
        }
        Routine Live() {
            co_await WaitForSeconds{0.25f};
            Destroy(gameObject());
        }
    };
    void Update() override {
        if (Time::frameCount() % 3 == 0) {
            Instantiate(shot, transform().position(), Quaternion::identity());
            ++spawned;
        }
    }
};

TEST(EngineSoak, TenThousandFramesOfObjectsComingAndGoingAcrossSceneLoads) {
    Debug::ClearCaptured();
    Engine e;
    Spawner* current = nullptr;
    e.SetBuildList({SceneDef{"a", [&] { current = &CreateGameObject("spawner").AddComponent<Spawner>(); }},
                    SceneDef{"b", [&] { current = &CreateGameObject("spawner").AddComponent<Spawner>(); }}});
    e.LoadSceneImmediate(0);
    int total = 0;
    for (int frame = 1; frame <= 10000; ++frame) {
        if (frame % 2500 == 0) {
            total += current->spawned;
            SceneManager::LoadScene(frame / 2500 % 2);
        }
        e.Step(1.0f / 60);
    }
    total += current->spawned;
    EXPECT_GT(total, 3000);
    // Only the last quarter second's shots are alive: nothing piles up.
    EXPECT_LT(e.objects().size(), 40u);
    for (const auto& entry : Debug::Captured()) EXPECT_NE(entry.type, LogType::Error) << entry.text;
}

}  // namespace
