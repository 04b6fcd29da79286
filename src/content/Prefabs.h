#pragma once
// The game's prefabs, built in code and found by name (level files name them).
#include <string>
#include <string_view>

#include "platform/Template.h"

namespace content {

// What a prefab is for: a level file may name only a prefab of the kind its member asks for.
enum class PrefabKind { EventSystem, CrowdMember, LevelTracker };

class Prefabs {
  public:
    // Null when no prefab has that name.
    static engine::TemplateRef Find(std::string_view name);
    // Null when no prefab of that kind has that name.
    static engine::TemplateRef Find(std::string_view name, PrefabKind kind);
    // "A", "B", ... for messages: every prefab, or those of one kind.
    static std::string NamesList();
    static std::string NamesList(PrefabKind kind);

    // The per-level tracker the start scene hands every loaded scene.
    static engine::TemplateRef LevelTracker();
};

}  // namespace content
