#pragma once
// A plain state machine over state objects; states are owned elsewhere.

class IState {
  public:
    virtual ~IState() = default;
    virtual void Start() = 0;
    virtual void Exit() = 0;
    // The state to move to, or nullptr to stay.
    virtual IState* Update() = 0;
};

class StateMachine {
  public:
    virtual ~StateMachine() = default;
    virtual void Start() = 0;
    // Replaces the current state without calling Exit or Start.
    void SetState(IState* s) { state = s; }
    void Update() {
        if (!state) return;
        IState* next = state->Update();
        if (!next) return;
        state->Exit();
        state = next;
        state->Start();
    }
    IState* current() const { return state; }

  protected:
    IState* state = nullptr;
};
