#pragma once
// Scenes are numbered by build index; loading one replaces the active scene at the frame boundary.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Delegate.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

struct Scene {
    int buildIndex = -1;
    std::string name;
    int handle = 0;
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

// One entry of the build list: a name and the function that fills a fresh scene with its objects.
struct SceneDef {
    std::string name;
    std::function<void()> build;
};

class AsyncOperation {
  public:
    float progress = 0.0f;  // stops at 0.9 while activation is held
    bool allowSceneActivation = true;
    bool isDone = false;
    int sceneIndex = -1;
};

// Works on the running Engine's scenes.
class SceneManager {
  public:
    static void SetBuildList(std::vector<SceneDef> list);
    static int sceneCountInBuildSettings();
    static Scene GetActiveScene();
    // Both take effect at the end of the current frame (or the next frames, for the asynchronous one).
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static Delegate<void(Scene, LoadSceneMode)>& sceneLoaded();
};

}  // namespace engine
