#pragma once
// The player's crowd: the live members around the crowd centre (this object).
// Only what the level flow needs so far: the member list, its count and its
// reset at a level change.
//
// Scene fields: none yet.
#include <vector>

#include "framework/Singleton.h"

class Spawner : public utility::singleton::Singleton<Spawner> {
  public:
    // The live members, oldest first; the crowd count is its length.
    std::vector<engine::Ref<engine::GameObject>> activeObjects;

    int GetCount() const { return static_cast<int>(activeObjects.size()); }
    // Forgets every member; the objects are left to the scene.
    void ResetActiveObjects() { activeObjects.clear(); }
};
