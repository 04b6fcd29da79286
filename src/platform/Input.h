#pragma once
// Touch input: the list of fingers on the screen and a touch joystick. A front end (the window, the
// headless script) reports finger down / move / up at screen positions whenever they happen; the
// engine folds them into the finger list once per frame, at the frame's start, so every component
// sees the same fingers for the whole frame.
//
// Screen positions are pixels with the origin at the lower-left corner and y up, as on the UI canvases;
// the window front end flips its top-left coordinates before reporting them.
#include <functional>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace engine {

class TouchJoystick;

struct Finger {
    int index = 0;                // the front end's id: the mouse is 0, touches count from 1
    Vector2 screenPosition;       // now
    Vector2 lastScreenPosition;   // at the previous frame (writable: the steering re-bases on it)
    Vector2 startScreenPosition;  // where it went down (writable)
    bool isTouching = false;      // on the screen in this frame
    bool wasTouching = false;     // on the screen in the previous frame
    bool startedOverGui = false;  // went down over a UI element
    bool tap = false;             // lifted in this frame after a short press that barely moved
    float age = 0;                // unscaled seconds since it went down
    float travel = 0;             // screen distance moved since it went down, in pixels

    Vector2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
    bool WentDown() const { return isTouching && !wasTouching; }
    bool WentUp() const { return !isTouching && wasTouching; }
};

class Input {
  public:
    // A press counts as a tap when it lasted at most this long and moved at most this far.
    float tapSeconds = 0.3f;
    float tapPixels = 20.0f;

    // The running application's input; throws std::logic_error without an Engine.
    static Input& Current();

    // ---- for the front end ----
    // Reported events wait for the next BeginFrame. A finger id that is already down, or one that is
    // not, makes the event a no-op (a lost up or down from the platform does not wedge the list).
    void FingerDown(int id, Vector2 screenPosition);
    void FingerMove(int id, Vector2 screenPosition);
    void FingerUp(int id, Vector2 screenPosition);
    // Tells whether a screen point lies over the UI (for startedOverGui); none: never.
    void SetGuiHitTest(std::function<bool(Vector2)> overGui) { overGui_ = std::move(overGui); }

    // ---- for the game ----
    // Fingers in the order they went down. A lifted finger stays for the frame it went up in.
    std::vector<Finger>& fingers() { return fingers_; }
    const std::vector<Finger>& fingers() const { return fingers_; }
    const Finger* FindFinger(int id) const;
    // The primary pointer (the mouse button or the first touch) went down in this frame.
    bool PrimaryWentDown() const { return !fingers_.empty() && fingers_.front().WentDown(); }

    // ---- for the engine ----
    // Ages the fingers by `unscaledDt`, drops those lifted last frame, applies the reported events and
    // updates the joysticks. A finger that goes down and up between two frames is kept down for one
    // frame so that both edges are seen; its up (and anything after it) is applied a frame later.
    void BeginFrame(float unscaledDt);

    void AddJoystick(TouchJoystick& joystick);
    void RemoveJoystick(const TouchJoystick& joystick);

  private:
    enum class EventType { Down, Move, Up };
    struct Event {
        EventType type;
        int id;
        Vector2 position;
    };
    Finger* Find(int id);

    std::vector<Finger> fingers_;
    std::vector<Event> queued_;
    std::function<bool(Vector2)> overGui_;
    std::vector<Ref<TouchJoystick>> joysticks_;
};

// Keeps the application's input and folds the reported events in at the start of each frame.
class InputSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Input;
    explicit InputSystem(Engine& engine) : engine_(engine) {}
    Input& input() { return input_; }
    void OnFrameStart() override { input_.BeginFrame(engine_.time().unscaledDeltaTime); }

  private:
    Engine& engine_;
    Input input_;
};

// An on-screen stick driven by one finger: it takes the first finger that goes down inside its area
// and gives horizontal and vertical values in [-1, 1] until that finger lifts.
class TouchJoystick : public Component {
  public:
    enum class Mode {
        Fixed,     // the base stays at `basePosition`
        Floating,  // the base moves to where the finger went down
    };
    Mode mode = Mode::Floating;
    Vector2 basePosition;        // screen pixels; the resting place of the base
    float handleRange = 100.0f;  // finger distance from the base for full deflection, pixels
    float deadZone = 0.0f;       // deflection (0..1) below which both values read 0
    bool snapX = false;          // horizontal reads -1, 0 or 1 (0 when the stick points mostly up or down)
    bool snapY = false;          // vertical reads -1, 0 or 1 (0 when the stick points mostly sideways)
    // Where a finger may take the stick, in screen pixels; an empty area (the default) is the whole screen.
    Vector2 areaMin, areaMax;

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    bool isHeld() const { return fingerId_ >= 0; }
    // Where a front end draws the base and the handle.
    Vector2 currentBase() const { return base_; }
    Vector2 handlePosition() const { return base_ + input_ * handleRange; }

    // Called by the input once per frame with the fresh finger list.
    void Track(const std::vector<Finger>& fingers);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool InArea(Vector2 p) const;
    void Release();

    int fingerId_ = -1;
    Vector2 base_;
    Vector2 input_;  // deflection after the dead zone, inside the unit circle
};

}  // namespace engine
