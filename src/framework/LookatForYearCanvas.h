#pragma once
// The canvas showing the crowd's year; it faces the before-start view and tilts
// toward the running view when the run starts.
//
// Scene fields: none (the component sits on the year canvas object).
#include "framework/Singleton.h"

class LookatForYearCanvas final : public Tarnwick::Core::Singleton<LookatForYearCanvas> {
  public:
    void SwitchToLevelCam();

  protected:
    void Start() override;
};
