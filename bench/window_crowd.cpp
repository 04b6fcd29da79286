// The crowd in the window: the real window front end (the frame loop and frame statistics of
// `eracrowd --window 540x960 --stats`) drawing a level built as the game builds it, with the crowd's
// ceiling lifted, a first gate growing the crowd to N, the crowd running a straight road through rows
// of enemies and firing its age's rifle at them. After the crowd has joined and settled, a fixed run of
// frames is measured on the script's clock (1/60 s a frame, drawn as fast as the machine draws).
// Printed per size: mean and 99th percentile of the update, draw and whole frame, the present, the
// mesh instances and draw calls, and the draw per member (how the draw grows with the crowd).
//
//   bench_window_crowd [members...]      (default 150 500; needs a display: run under xvfb-run)
//   environment: ERACROWD_BENCH_FRAMES (measured frames, default 600), ERACROWD_BENCH_SIZE (540x960),
//   ERACROWD_BENCH_SHOT (a path prefix: the last measured frame of each size is kept as PREFIX-N.png)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchLevel.h"

#include "content/Catalogue.h"
#include "content/LevelBuilder.h"
#include "crowd/Spawner.h"
#include "evolution/Gate.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/window/FrameStats.h"
#include "platform/window/FrontEnd.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kSpeed = 8;
constexpr int kSettleFrames = 150;  // the gate at 8 units is passed and the newcomers spread out

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {150, 500};
    const int frames = std::max(1, EnvInt("ERACROWD_BENCH_FRAMES", 600));
    int width = 540, height = 960;
    if (const char* size = std::getenv("ERACROWD_BENCH_SIZE"); size && std::sscanf(size, "%dx%d", &width, &height) != 2)
        width = 540, height = 960;

    static const auto catalogue = content::LoadCatalogue([](const std::string& relative) {
        return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
    });
    content::SetActiveCatalogue(catalogue);

    engine::gl::FrontEnd frontEnd;
    engine::gl::FrontEndOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.sound = false;
    options.playerInput = false;
    if (!frontEnd.Open(options)) {
        std::fprintf(stderr, "bench_window_crowd: %s\n", frontEnd.error().c_str());
        return 3;
    }
    std::printf("window %dx%d, %s; %d settling frames, then %d measured frames at 1/60 s\n", width, height,
                frontEnd.rendererName().c_str(), kSettleFrames, frames);
    std::printf("%7s %7s | %8s %8s | %8s %8s | %8s %8s | %8s | %9s %9s %6s %6s | %12s\n", "members", "reached",
                "upd mean", "upd p99", "draw mn", "draw p99", "frame mn", "frm p99", "present", "instances",
                "triangles", "calls", "calls*", "draw us/memb");
    for (int members : sizes) {
        engine::Engine e;
        bench::LoadUncappedLevel(e, bench::FiringCrowdLevel(members, kSpeed), kFrame);
        frontEnd.Attach(e);
        GameControl::I().BeforeStartButton();
        engine::gl::FrameStats stats;
        for (int f = 0; f < kSettleFrames; ++f) engine::gl::RunFrame(e, frontEnd, stats, kFrame);
        stats.Clear();
        for (int f = 0; f < frames; ++f) engine::gl::RunFrame(e, frontEnd, stats, kFrame);
        if (const char* shot = std::getenv("ERACROWD_BENCH_SHOT"); shot && *shot) {
            std::string error;
            if (!frontEnd.Screenshot(std::string(shot) + "-" + std::to_string(members) + ".png", error))
                std::fprintf(stderr, "bench_window_crowd: %s\n", error.c_str());
        }
        const int reached = Spawner::I().GetCount();
        const engine::gl::FrameSummary s = stats.Summary();
        std::printf("%7d %7d | %8.3f %8.3f | %8.3f %8.3f | %8.3f %8.3f | %8.3f | %9d %9ld %6d %6.1f | %12.2f\n",
                    members, reached, s.updateMeanMs, s.updateP99Ms, s.drawMeanMs, s.drawP99Ms, s.frameMeanMs,
                    s.frameP99Ms, s.presentMeanMs, s.maxMeshInstances, s.maxTriangles, s.maxDrawCalls, s.meanDrawCalls,
                    reached > 0 ? s.drawMeanMs * 1000.0 / reached : 0.0);
        std::fflush(stdout);
        frontEnd.Detach(e);
    }
    std::printf("(times in ms; instances, triangles and calls: the most in one frame, calls*: the mean a frame)\n");
    return 0;
}
