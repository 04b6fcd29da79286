// A routine: timed behaviour written as a coroutine on a component. It waits in game time, waits
// for a condition, and ends by itself when its object is switched off.
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace {

class Countdown : public engine::Component {
  public:
    int ticks = 0;
    bool go = false;
    bool finished = false;

  protected:
    void Start() override { StartCoroutine(Run()); }

  private:
    engine::Routine Run() {
        for (int i = 3; i > 0; --i) {
            std::printf("%d... (t = %.2f s)\n", i, engine::Time::time());
            ++ticks;
            co_await engine::WaitForSeconds{1.0f};  // game time: stops while the game is paused
        }
        co_await engine::WaitUntil{[this] { return go; }};
        std::printf("go at t = %.2f s\n", engine::Time::time());
        finished = true;
    }
};

}  // namespace

int main() {
    engine::Engine app;
    Countdown& countdown = engine::CreateGameObject("Countdown").AddComponent<Countdown>();
    app.RunSeconds(3.5f);
    countdown.go = true;  // the routine resumes in the next frame
    app.Step(1.0f / 60);
    return countdown.ticks == 3 && countdown.finished ? 0 : 1;
}
