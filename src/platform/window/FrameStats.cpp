/*
 * Times each frame and condenses the timings into means, 99th percentiles and peaks. RunFrame
 * measures one step and one present and passes the times to Add, which stores them in
 * milliseconds; Summary works the figures out afresh from the stored samples, and Json rounds them
 * for output. The samples grow with every frame until Clear.
 */
#include "platform/window/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/window/FrontEnd.h"

namespace engine::gl {
namespace {

// A steady clock never jumps when the system time is set; only differences between two readings
// mean anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Round(double v) { return std::round(v * 1000.0) / 1000.0; }

double Mean(const std::vector<double>& v) {
    if (v.empty()) return 0;
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

// Nearest-rank percentile: 10 samples give ceil(9.9) - 1 = index 9, the largest. The vector is
// taken by value because nth_element reorders it, and the empty check keeps size() - 1 from
// wrapping round.
double P99(std::vector<double> v) {
    if (v.empty()) return 0;
    const std::size_t k =
        std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

}  // namespace

void FrameStats::Add(double updateSeconds, double drawSeconds, double presentSeconds, const DrawStats& drawn) {
    update_.push_back(updateSeconds * 1000.0);
    draw_.push_back(drawSeconds * 1000.0);
    present_.push_back(presentSeconds * 1000.0);
    frame_.push_back((updateSeconds + drawSeconds + presentSeconds) * 1000.0);
    maxInstances_ = std::max(maxInstances_, drawn.meshInstances);
    maxDrawCalls_ = std::max(maxDrawCalls_, drawn.drawCalls);
    maxTriangles_ = std::max(maxTriangles_, drawn.triangles);
    drawCalls_ += drawn.drawCalls;
}

FrameSummary FrameStats::Summary() const {
    FrameSummary s;
    s.frames = static_cast<int>(update_.size());
    s.updateMeanMs = Mean(update_);
    s.updateP99Ms = P99(update_);
    s.drawMeanMs = Mean(draw_);
    s.drawP99Ms = P99(draw_);
    s.presentMeanMs = Mean(present_);
    s.frameMeanMs = Mean(frame_);
    s.frameP99Ms = P99(frame_);
    s.maxMeshInstances = maxInstances_;
    s.maxDrawCalls = maxDrawCalls_;
    s.maxTriangles = maxTriangles_;
    s.meanDrawCalls = s.frames > 0 ? static_cast<double>(drawCalls_) / s.frames : 0.0;
    return s;
}

std::string FrameStats::Json(double wallSeconds) const {
    const FrameSummary s = Summary();
    nlohmann::ordered_json j;
    j["frames"] = s.frames;
    j["seconds"] = Round(wallSeconds);
    // Uses the caller's wall time, not the sum of frame times, so time spent between frames lowers
    // the rate: 120 frames in 2 seconds give 60.
    j["fps"] = wallSeconds > 0 ? Round(static_cast<double>(s.frames) / wallSeconds) : 0.0;
    j["updateMeanMs"] = Round(s.updateMeanMs);
    j["updateP99Ms"] = Round(s.updateP99Ms);
    j["drawMeanMs"] = Round(s.drawMeanMs);
    j["drawP99Ms"] = Round(s.drawP99Ms);
    j["presentMeanMs"] = Round(s.presentMeanMs);
    j["frameMeanMs"] = Round(s.frameMeanMs);
    j["frameP99Ms"] = Round(s.frameP99Ms);
    j["maxMeshInstances"] = s.maxMeshInstances;
    j["maxDrawCalls"] = s.maxDrawCalls;
    j["meanDrawCalls"] = Round(s.meanDrawCalls);
    j["maxTriangles"] = s.maxTriangles;
    nlohmann::ordered_json out;
    out["stats"] = j;
    return out.dump();
}

void FrameStats::Clear() { *this = FrameStats{}; }

void RunFrame(Engine& e, FrontEnd& frontEnd, FrameStats& stats, float dt) {
    const double t0 = Now();
    e.Step(dt);
    const double t1 = Now();
    frontEnd.Present();
    const double t2 = Now();
    const double draw = frontEnd.lastDrawSeconds();
    // Drawing happens inside Step, so its time is taken out of the update: a 10 ms step with 4 ms
    // of drawing counts as 6 and 4. The clamp stops a draw time longer than the measured step from
    // giving a negative update.
    stats.Add(std::max(0.0, t1 - t0 - draw), draw, t2 - t1, frontEnd.drawStats());
}

}  // namespace engine::gl
