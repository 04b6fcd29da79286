#pragma once
// A follow camera that moves the main camera itself after the crowd, for scenes
// that carry it.
//
// Scene fields:
//   _offset, _camRotation (Euler degrees), _followSpeed (default 6),
//   _rotateSpeed (degrees per physics step, default 6), _xValue,
//   _followWithXOffset, _lookAtValue (0..1), isFollowingOnXAxis,
//   _camChildForData (Ref<Transform>: its rotation gives the look direction),
//   levelEndPos (Ref<Transform>), Spawner (Ref<Transform>: the crowd centre)
#include "platform/AppStatic.h"
#include "platform/Engine.h"

class CameraManager : public engine::Component {
  public:
    using TransformRef = engine::Ref<engine::Transform>;

    static inline engine::AppStatic<engine::Ref<CameraManager>> _instance;
    static inline engine::AppStatic<TransformRef> _target;
    static inline engine::AppStatic<TransformRef> _lookAtTarget;
    static inline engine::AppStatic<TransformRef> _cam;

    engine::Vector3 _offset;
    engine::Vector3 _camRotation;
    float _followSpeed = 6;
    float _rotateSpeed = 6;
    float _xValue = 0;
    bool _followWithXOffset = false;
    float _lookAtValue = 0;
    bool isFollowingOnXAxis = false;
    TransformRef _camChildForData;
    TransformRef levelEndPos;
    bool isLevelEnd = false;
    TransformRef Spawner;

    // The stored instance, looked up in the scene when absent (null when the
    // scene has none).
    static CameraManager* Instance();
    static void SetTarget(engine::Transform* tr, engine::Transform* lookAtTarget);
    void LevelEndMove();

  protected:
    void Start() override;
    void FixedUpdate() override;

  private:
    void FollowFunction();
};
