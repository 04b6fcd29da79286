#pragma once
// One frame of the window and its timings: the engine steps (drawing in its drawing phase), the frame
// is shown, and the update, draw, present and whole-frame times are kept for a summary at the end.
// The game's window loop and the window benchmarks run their frames through this, so both report
// the same figures the same way.
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::gl {

class FrontEnd;
struct DrawStats;

struct FrameSummary {
    int frames = 0;
    double updateMeanMs = 0, updateP99Ms = 0;
    double drawMeanMs = 0, drawP99Ms = 0;
    double presentMeanMs = 0;
    double frameMeanMs = 0, frameP99Ms = 0;
    int maxMeshInstances = 0, maxDrawCalls = 0;
    long maxTriangles = 0;
    double meanDrawCalls = 0;
};

class FrameStats {
  public:
    void Add(double updateSeconds, double drawSeconds, double presentSeconds, const DrawStats& drawn);
    FrameSummary Summary() const;
    // {"stats":{...}}: the summary and the frame rate over `wallSeconds`.
    std::string Json(double wallSeconds) const;
    void Clear();

  private:
    std::vector<double> update_, draw_, present_, frame_;
    int maxInstances_ = 0, maxDrawCalls_ = 0;
    long maxTriangles_ = 0;
    long long drawCalls_ = 0;
};

// Steps `e` by `dt` (the front end draws inside the step), shows the frame and records its times.
void RunFrame(Engine& e, FrontEnd& frontEnd, FrameStats& stats, float dt);

}  // namespace engine::gl
