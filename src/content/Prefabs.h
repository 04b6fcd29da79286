#pragma once
// The game's prefabs, built in code and found by name (level files name them).
#include <string>
#include <string_view>

#include "platform/Template.h"

namespace content {

class Prefabs {
  public:
    // Null when no prefab has that name.
    static engine::TemplateRef Find(std::string_view name);
    // "A", "B", ... for messages.
    static std::string NamesList();

    // The per-level tracker the start scene hands every loaded scene.
    static engine::TemplateRef LevelTracker();
};

}  // namespace content
