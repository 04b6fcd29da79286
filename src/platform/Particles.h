#pragma once
// Particle systems as timed effects: the engine runs their clock, the front end draws the sparks from
// the settings and the time. Defaults suit one-shot effects started from code (no loop, no play on
// enable); looping scenery such as a gate's wall opts in.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/SceneList.h"
#include "platform/TickingList.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    struct MainModule {
        float duration = 1.0f;  // seconds of emission per cycle
        bool loop = false;
        Color startColor = Color::white();
        float startLifetime = 1.0f;  // how long a spark lives after it is emitted
        float startSize = 1.0f;
        float startSpeed = 5.0f;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = false;  // play whenever the object becomes active
    };

    MainModule& main() { return main_; }
    const MainModule& main() const { return main_; }

    // These act on this system and, by default, on the particle systems of its active descendants.
    // Play starts from time 0 unless paused (then it resumes); a system that is already playing goes on.
    void Play(bool withChildren = true);
    // Emission stops; sparks already out live their lifetime.
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Removes the living sparks; a playing system keeps emitting new ones.
    void Clear(bool withChildren = true);
    // Runs the clock forward by `t` seconds (from 0 when `restart`) and leaves the system paused, so
    // Simulate(0, true, true) then Play() restarts an effect from its beginning.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_; }
    // Playing, or sparks from an earlier play still alive.
    bool IsAlive() const { return playing_ || paused_ || linger_ > 0; }
    float time() const { return time_; }  // into the current cycle
    int completedLoops() const { return loops_; }
    int playCount() const { return plays_; }  // times a play started from the beginning

    // Advances the clock by `dt` seconds of engine time (the system's own speed applies on top).
    void Tick(float dt);

  protected:
    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class ParticleSimulation;
    template <typename F>
    void ForTree(bool withChildren, F&& f);
    void Advance(float dt);
    // A tick changes something only while playing or lingering: only then is the system listed.
    bool NeedsTick() const { return playing_ || (!paused_ && linger_ > 0); }
    void ListIfTicking();

    MainModule main_;
    float time_ = 0;
    float linger_ = 0;
    int loops_ = 0;
    int plays_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool switchedOn_ = false;  // between OnEnable and OnDisable
    TickEntry tick_;
    SceneListEntry listed_;  // with the window's drawn particle systems while switched on
    friend class DrawnLists;
};

}  // namespace engine
