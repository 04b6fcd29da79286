#pragma once
// The crowd's year and age model. So far: the age and shooting enumerations and
// the animation refresh the level control asks for at the start tap.
//
// Scene fields: none yet.
#include "framework/Singleton.h"

class YearManager : public utility::singleton::Singleton<YearManager> {
public:
  enum class Age {
    FirstAge,
    SecondAge,
    ThirdAge,
    FourthAge,
    FifthAge,
    SixthAge,
    SeventhAge,
    EighthAge,
    NinthAge,
    TenthAge,
    EleventhAge,
    TwelfthAge,
    ThirteenthAge,
    FourteenthAge,
    FifteenthAge,
    SixteenthAge,
    SeventeenthAge,
    EighteenthAge,
    NineteenthAge,
    TwentiethAge,
    FirstBonusAge,
    SecondBonusAge,
    ThirdBonusAge,
    FourthBonusAge,
    FifthBonusAge,
    SixthBonusAge,
  };
  enum class ShootingType {
    Throw = 0,
    Arrow = 1,
    Shoot = 2,
    Shotgun = 3,
    LevelEnd = 4,
    Magic = 5,
    Idle = 6
  };

  Age currentAge = Age::FirstAge;

  // Refreshes every crowd body's animation state.
  void SetAnims();
};
