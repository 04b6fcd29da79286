#pragma once
// The pet's laser: a line that grows from the fire source to the target at laserSpeed, deals one hit
// when its head arrives, sticks to the target while the attack lasts, then its tail catches up.
//
// Scene fields: _petController, particleSize, laserSpeed, fireOffset; the hit effect, the two line
// renderers and the fire source come from the shown model.
#include <memory>

#include "platform/GameObject.h"
#include "platform/RenderLine.h"
#include "platform/Routine.h"
#include "platform/Template.h"

class PetController;

class PetFire : public engine::Component {
  public:
    engine::Ref<PetController> _petController;
    engine::TemplateRef fireParticle;
    float particleSize = 2;
    engine::Ref<engine::LineRenderer> laserLine, laserOutline;
    engine::Ref<engine::Transform> fireSource;
    float laserSpeed = 300;
    engine::Vector3 fireOffset{0, 1, 0};
    engine::Color laserColor;
    engine::Gradient laserOutlineGradient;
    float fireDuration = 0;
    engine::Ref<engine::Transform> fireTarget;
    std::shared_ptr<engine::RoutineState> laserRoutine;

    void GetLaserColors();
    void ChangeLaserColor();
    void Fire(float duration, engine::Transform& target);
    // The laser's whole life as a routine (started by the controller).
    engine::Routine FireLaser();
    void Hit();
    void ActivateLasers(bool on);
    void SetLaser(engine::Vector3 start, engine::Vector3 end);
    void SetLaserStart(engine::Vector3 pos);
    void SetLaserEnd(engine::Vector3 pos);

  protected:
    void Awake() override { GetLaserColors(); }
};
