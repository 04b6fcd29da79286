#pragma once
// The screen, cameras and virtual cameras. Screen points are pixels with the origin at the bottom-left
// corner and y up; the headless runner and the window set the screen size.
// Virtual cameras are poses addressed by id; the live one is the highest priority among the active
// ones (ties go to the one activated last), and a brain on a real camera cuts or blends to it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace engine {

// Layers by number (GameObject::layer); a camera's culling mask has bit n for layer n.
struct Layers {
    static constexpr int Default = 0;
    // 3D models that stand on a screen (the shop's display platforms), drawn by an overlay camera.
    static constexpr int UIModels = 5;
    static constexpr std::uint32_t Everything = 0xFFFFFFFFu;
    static constexpr std::uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
};

// The screen in pixels; a phone's 1080 x 1920 portrait until the front end says otherwise.
class Screen {
  public:
    static int width();
    static int height();
    // Sizes below 1 pixel are taken as 1.
    static void SetResolution(int w, int h);
    static int width(Engine& e);
    static int height(Engine& e);
    static void SetResolution(Engine& e, int w, int h);
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct CameraRay {
    Vector3 origin;
    Vector3 direction;  // unit length
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0;  // cameras draw in rising depth order
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    // The layers this camera draws.
    std::uint32_t cullingMask = Layers::Everything;
    // Drawn after the screen UI and over it, on its own depth and with no sky of its own: 3D models
    // that stand on a screen. Never the main camera.
    bool overlay = false;
    // The part of the screen it draws into, in fractions of the screen from the bottom-left corner.
    Rect viewport{0, 0, 1, 1};

    // The first active, enabled camera whose object is tagged "MainCamera" (in the order they were
    // switched on); null when there is none.
    static Camera* main();
    static Camera* main(Engine& e);
    // Active, enabled cameras in drawing order (depth, then the order they were switched on).
    static std::vector<Camera*> allCameras(Engine& e);
    // The active overlay cameras, in drawing order.
    static std::vector<Camera*> overlayCameras(Engine& e);

    bool DrawsLayer(int layer) const { return (cullingMask & Layers::Bit(layer)) != 0; }
    // The viewport in screen pixels.
    Rect pixelRect() const;
    // Objects whose renderer this camera shows now: active, enabled, on one of its layers, with the
    // shape's centre in front of it within its view. In creation order; what a headless run reports.
    std::vector<GameObject*> VisibleObjects() const;

    // Of the viewport.
    float aspect() const;
    // x, y in screen pixels; z the distance in front of the camera (negative: behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // x, y in screen pixels; z the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    CameraRay ScreenPointToRay(Vector2 screen) const;

  protected:
    void OnEnable() override;
};

struct CameraBlend {
    enum class Style { Cut, EaseInOut, Linear };
    Style style = Style::EaseInOut;
    float time = 2.0f;  // seconds
};

// How a following camera holds its offset: fixed in the world, or turned with the target's heading (so a
// chase view stays behind a runner that turns a corner).
enum class FollowBinding { World, TargetHeading };

class VirtualCamera : public Component {
  public:
    std::string id;  // the address; empty: the object's name
    int priority = 10;
    Ref<Transform> follow;  // when set, the camera sits at follow's position + followOffset
    Ref<Transform> lookAt;  // when set, the camera turns to face it
    Vector3 followOffset{0, 0, -10};
    FollowBinding binding = FollowBinding::World;
    // With TargetHeading and no look-at target: the view's angle relative to the target's heading.
    Quaternion followRotation;
    float fieldOfView = 60.0f;

    const std::string& cameraId() const { return id.empty() ? name() : id; }
    // Whether this is the live camera of its engine now.
    bool isLive() const;

    // The pose this camera asks for (its follow and look-at applied to its own transform).
    Vector3 DesiredPosition() const;
    Quaternion DesiredRotation() const;

    // Any virtual camera with that id, active or not; null when none.
    static VirtualCamera* Find(Engine& e, std::string_view cameraId);
    static VirtualCamera* Find(std::string_view cameraId);

  protected:
    void OnEnable() override;

  private:
    friend class CameraSystem;
    // The follow target's heading, kept with the world rotation it came from.
    Quaternion HeadingOf(const Transform& t) const;
    std::uint64_t activation_ = 0;
    mutable bool headingKept_ = false;
    mutable Quaternion headingFrom_;
    mutable Quaternion heading_;
};

// On a Camera's object: drives that camera to the live virtual camera.
class CameraBrain : public Component {
  public:
    CameraBlend defaultBlend;

    VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    float blendProgress() const;  // 0..1 through the current blend; 1 when not blending

  protected:
    void OnEnable() override;

  private:
    friend class CameraSystem;
    void Drive(VirtualCamera* live, float dt);

    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    float blendTime_ = 0;
    CameraBlend::Style blendStyle_ = CameraBlend::Style::Cut;
    bool hadLive_ = false;
    Vector3 fromPosition_;
    Quaternion fromRotation_;
    float fromFov_ = 60.0f;
};

class CameraSystem : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Cameras;
    explicit CameraSystem(Engine& e) : engine_(e) {}

    int screenWidth = 1080;
    int screenHeight = 1920;

    // Highest priority among active, enabled virtual cameras; ties: the most recently activated.
    VirtualCamera* LiveCamera() const;
    // Poses virtual cameras and drives every brain, after the late updates.
    void OnLateUpdate() override;

  private:
    friend class Camera;
    friend class VirtualCamera;
    friend class CameraBrain;
    template <typename T>
    static void Enlist(std::vector<Ref<T>>& list, T& item);
    template <typename T>
    static void Prune(std::vector<Ref<T>>& list);

    Engine& engine_;
    std::uint64_t activations_ = 0;
    // Components switched on at some point; entries that are off or gone are dropped each frame.
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<VirtualCamera>> virtualCameras_;
    std::vector<Ref<CameraBrain>> brains_;
};

}  // namespace engine
