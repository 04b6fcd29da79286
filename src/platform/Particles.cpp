#include "platform/Particles.h"

#include <algorithm>
#include <vector>

#include "platform/DrawnLists.h"
#include "platform/Engine.h"

namespace engine {

// Runs the clock of every playing or lingering particle system on an active object, after the
// frame's updates. Most systems sit idle most of the time (a hit effect on every crowd member), so
// they join the list when they start playing or lingering and leave it after the tick that ends that.
class ParticleSimulation : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Particles;
    explicit ParticleSimulation(Engine& e) : engine_(e) {}

    TickingList<ParticleSystem, &ParticleSystem::tick_> systems;

    void OnAfterUpdate() override {
        systems.Sweep();
        const TimeState& t = engine_.time();
        systems.ForEach([&](ParticleSystem& p) {
            p.Tick(p.main().useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
            if (!p.NeedsTick()) decltype(systems)::Stop(p);
        });
    }

  private:
    Engine& engine_;
};

template <typename F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // The object's own system first, then its descendants' in hierarchy order.
    GameObject& go = gameObject();
    if (go.transform().children().empty()) {
        // A lone burst (every crowd member carries one): its own object's systems, without a list.
        for (const auto& c : go.components())
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get()))
                if (p == this || go.activeInHierarchy()) f(*p);
        return;
    }
    for (ParticleSystem* p : go.GetComponentsInChildren<ParticleSystem>(true))
        if (p == this || p->gameObject().activeInHierarchy()) f(*p);
}

void ParticleSystem::ListIfTicking() {
    if (switchedOn_ && NeedsTick()) gameObject().engine().GetSystem<ParticleSimulation>().systems.Start(*this);
}

void ParticleSystem::OnEnable() {
    switchedOn_ = true;
    gameObject().engine().GetSystem<DrawnLists>().particles.Add(*this);
    // Played (or simulated) while its object was being switched on, before this hook ran.
    ListIfTicking();
    if (main_.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    switchedOn_ = false;
    decltype(ParticleSimulation::systems)::Stop(*this);
    decltype(DrawnLists::particles)::Remove(*this);
    playing_ = paused_ = false;
    time_ = linger_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // A system on an inactive object cannot play.
        if (!p.gameObject().activeInHierarchy() || p.playing_) return;
        if (!p.paused_) {
            p.time_ = 0;
            p.loops_ = 0;
            ++p.plays_;
        }
        p.paused_ = false;
        p.playing_ = true;
        p.ListIfTicking();
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.playing_ || p.paused_) p.linger_ = p.main_.startLifetime;
        p.playing_ = p.paused_ = false;
        p.time_ = 0;
        p.ListIfTicking();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (!p.playing_) return;
        p.playing_ = false;
        p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) { p.linger_ = 0; });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForTree(withChildren, [t, restart](ParticleSystem& p) {
        if (restart) {
            p.time_ = 0;
            p.loops_ = 0;
            p.linger_ = 0;
            ++p.plays_;
        }
        p.playing_ = true;
        p.Advance(std::max(0.0f, t));
        // Simulating leaves the effect paused where it got to, unless it ran out.
        if (p.playing_) {
            p.playing_ = false;
            p.paused_ = true;
        }
        p.ListIfTicking();
    });
}

void ParticleSystem::Tick(float dt) {
    if (playing_) {
        Advance(dt * main_.simulationSpeed);
    } else if (!paused_ && linger_ > 0) {
        linger_ = std::max(0.0f, linger_ - dt * main_.simulationSpeed);
    }
}

void ParticleSystem::Advance(float dt) {
    time_ += dt;
    if (time_ < main_.duration) return;
    if (main_.loop && main_.duration > 0) {
        while (time_ >= main_.duration) {
            time_ -= main_.duration;
            ++loops_;
        }
        return;
    }
    // One cycle done: emission ends, the last sparks fade out over their lifetime.
    const float over = time_ - main_.duration;
    ++loops_;
    playing_ = false;
    time_ = main_.duration;
    linger_ = std::max(0.0f, main_.startLifetime - over);
}

}  // namespace engine
