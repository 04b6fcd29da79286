#pragma once
// Colour gradients and line renderers (the pet's laser and its outline).
#include <vector>

#include "platform/Math.h"
#include "platform/Render.h"

namespace engine {

struct GradientColorKey {
    Color color;  // alpha ignored; alpha has its own keys
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

// Colour and alpha keys over 0..1, blended linearly; a gradient with no keys is opaque white.
class Gradient {
  public:
    Gradient() = default;
    Gradient(Color start, Color end);

    Color Evaluate(float t) const;
    // Keys are kept sorted by time, their times clamped to 0..1.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    // Replace the colour and alpha at one end (time 0 or 1), adding keys there if needed.
    void SetStart(Color c) { SetAt(0.0f, c); }
    void SetEnd(Color c) { SetAt(1.0f, c); }
    bool operator==(const Gradient&) const;

  private:
    void SetAt(float time, Color c);
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};
bool operator==(const GradientColorKey& a, const GradientColorKey& b);
bool operator==(const GradientAlphaKey& a, const GradientAlphaKey& b);

// A strip through a list of points. The start and end colours are the ends of its gradient.
class LineRenderer : public Renderer {
  public:
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    bool useWorldSpace = true;  // points in world space, else in the object's local space
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 is logged as an error and changes nothing.
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;  // zero (and an error logged) when out of range
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }

    Color startColor() const { return colorGradient.Evaluate(0.0f); }
    Color endColor() const { return colorGradient.Evaluate(1.0f); }
    void SetStartColor(Color c) { colorGradient.SetStart(c); }
    void SetEndColor(Color c) { colorGradient.SetEnd(c); }

    Gradient colorGradient;

  private:
    std::vector<Vector3> positions_{Vector3{0, 0, 0}, Vector3{0, 0, 1}};
};

}  // namespace engine
