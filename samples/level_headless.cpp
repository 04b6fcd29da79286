// A level file played headless: the level is read, its scene built by the game's own level builder,
// the run started with the start tap, and a finger steers left and right until the level ends or a
// minute has passed. Usage: sample_level_headless [LEVEL.json] (default: the first shipped level).
#include <cstdio>
#include <exception>
#include <string>

#include "content/ContentError.h"
#include "content/LevelBuilder.h"
#include "crowd/CrowdController.h"
#include "crowd/Spawner.h"
#include "framework/GameControl.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : std::string(ERACROWD_ASSETS_DIR) + "/levels/01.json";
    content::LevelData level;
    try {
        level = content::ParseLevel(engine::ReadTextFile(file), file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    engine::EngineConfig config;
    config.seed = 1;  // the same seed and input give the same run
    engine::Engine app(config);
    content::LevelParts parts;
    // Scene 0 stands for the start scene; the level is scene 1 (a level at 0 would start at once).
    app.SetBuildList(
        {{"Start", nullptr}, {"Level", [&] { parts = content::BuildLevelScene(level, {.appWide = true}); }}});
    app.LoadSceneImmediate(1);
    app.Step(1.0f / 60);

    GameControl& control = *parts.control;
    control.BeforeStartButton();
    engine::Input& input = engine::Input::Current();
    input.FingerDown(0, {540, 900});
    float seconds = 0;
    for (int frame = 0; frame < 60 * 60 && !control.isLevelEnded; ++frame) {
        const float phase = static_cast<float>(frame % 240) / 240.0f;
        input.FingerMove(0, {540 + 200 * (phase < 0.5f ? phase : 1 - phase) - 50, 900});
        app.Step(1.0f / 60);
        seconds += 1.0f / 60;
    }
    const engine::Vector3 at = parts.crowd ? parts.crowd->transform().position() : engine::Vector3{};
    const int members = parts.spawner ? parts.spawner->GetCount() : 0;
    std::printf("%s: after %.1f s the crowd of %d stands at (%.1f, %.1f); the level %s\n", file.c_str(), seconds,
                members, at.x, at.z, control.isLevelEnded ? "ended" : "is still running");
    // The crowd ran: it left the start.
    return at.x * at.x + at.z * at.z > 100 ? 0 : 1;
}
