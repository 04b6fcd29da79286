/*
 * Eases the main camera toward a target's position plus an offset on each physics step, and turns
 * it toward a blended rotation. Start takes the camera and makes Spawner the target, which
 * SetTarget can replace later. LevelEndMove hands the camera to a one-second tween and ends the
 * following.
 */
#include "framework/CameraManager.h"

#include "platform/Camera.h"
#include "platform/Tween.h"

CameraManager* CameraManager::Instance() {
    // A reference whose object is gone reads as null, so the scene is searched again; a failed
    // search is repeated on the next call.
    if (auto* live = _instance->get()) return live;
    CameraManager* found = engine::FindFirstObjectOfType<CameraManager>();
    _instance = engine::Ref<CameraManager>(found);
    return found;
}

void CameraManager::SetTarget(engine::Transform* tr, engine::Transform* lookAtTarget) {
    _target = TransformRef(tr);
    _lookAtTarget = TransformRef(lookAtTarget);
}

void CameraManager::Start() {
    if (engine::Camera* main = engine::Camera::main()) _cam = TransformRef(&main->transform());
    _target = Spawner;
    _lookAtTarget = Spawner;
    isLevelEnd = false;
}

void CameraManager::FixedUpdate() {
    if (_target->get() && !isLevelEnd) FollowFunction();
}

void CameraManager::FollowFunction() {
    engine::Transform* cam = _cam->get();
    engine::Transform* target = _target->get();
    if (!cam || !target) return;
    const engine::Vector3 t = target->position();
    float desiredX = 0;
    // _followWithXOffset wins over isFollowingOnXAxis; with neither set, the camera heads for x =
    // 0 wherever the target is.
    if (_followWithXOffset)
        desiredX = _xValue;
    else if (isFollowingOnXAxis)
        desiredX = t.x + _offset.x;
    const engine::Vector3 desired(desiredX, t.y + _offset.y, t.z + _offset.z);
    cam->SetPosition(engine::Vector3::Lerp(cam->position(), desired, _followSpeed));

    const engine::Quaternion look = _camChildForData ? _camChildForData->rotation() : engine::Quaternion::identity();
    // A _lookAtValue of 0 keeps _camRotation, 1 takes the child's rotation, and 0.5 lies halfway.
    const engine::Quaternion goal =
        engine::Quaternion::Slerp(engine::Quaternion::Euler(_camRotation), look, _lookAtValue);
    cam->SetRotation(engine::Quaternion::RotateTowards(cam->rotation(), goal, _rotateSpeed));
}

void CameraManager::LevelEndMove() {
    if (engine::Transform* cam = _cam->get(); cam && levelEndPos)
        engine::Tween::Move(*cam, levelEndPos->position(), 1.0f);
    // Stops FixedUpdate from pulling the camera back against the tween.
    isLevelEnd = true;
}
