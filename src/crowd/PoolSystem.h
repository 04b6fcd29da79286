#pragma once
// The string-keyed pool: inactive objects waiting for reuse, keyed by the object's name. Used for crowd
// members and enemy bullets. The key list lives for the whole application.
#include <deque>
#include <string>
#include <vector>

#include "platform/AppStatic.h"
#include "platform/Engine.h"

class IPoolObject {
  public:
    virtual ~IPoolObject() = default;
    virtual engine::GameObject& poolGameObject() = 0;
};

// Marker for objects that may be stacked by the pools.
class IStackObject {
  public:
    virtual ~IStackObject() = default;
};

class PoolObject : public engine::Component, public IPoolObject, public IStackObject {
  public:
    bool autoDestroyWithTime = false;
    float time = 1.0f;

    engine::GameObject& poolGameObject() override { return gameObject(); }

  protected:
    void Start() override;

  private:
    engine::Routine ReturnAfterTime();
};

class PoolClass {
  public:
    PoolClass(std::string type_, engine::Ref<engine::Transform> parent_) : type(std::move(type_)), parent(parent_) {}
    std::string type;
    engine::Ref<engine::Transform> parent;
    std::vector<engine::Ref<engine::GameObject>> pools;  // oldest first

    const std::string& TypePool() const { return type; }
    engine::Transform* Parent() const { return parent.get(); }
};

class PoolSystem {
  public:
    static engine::GameObject& InstantiniatePool(IPoolObject& obj);
    static void DestroyPool(IPoolObject& obj);
    static std::vector<engine::Ref<engine::GameObject>>& GetAllPool(engine::GameObject* unused, const std::string& key);
    static const std::string& GetPoolType(IPoolObject& obj);
    static void ResetPools();

    // A deque: a pool class found once stays where it is while new keys are added.
    static std::deque<PoolClass>& pools();

  private:
    static PoolClass& FindPoolClass(const std::string& type);
};
