// The game in a window, run as a player's machine runs it: the real executable, a real (virtual)
// display with software OpenGL. What the window shows is checked against the scene the same start-up
// builds in this process: the road's surface and the crowd's bodies must be on screen where the
// camera sees them, in their materials' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WindowRun.h"
#include "content/GameContent.h"
#include "crowd/Road.h"
#include "evolution/CharacterBody.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"

using windowtest::Image;
using windowtest::TempDir;

namespace {

using windowtest::kHeight;
using windowtest::kWidth;

std::string ReadAsset(const std::string& relative) {
    return engine::ReadTextFile(std::filesystem::path(ERACROWD_ASSETS_DIR) / relative);
}

// A straight road with a gate and the finish, so the picture does not hang on the shipped levels.
const std::filesystem::path kLevel = std::filesystem::path(ERACROWD_TESTS_DIR) / "levels" / "straight.json";

// Lighting scales a colour and tints it a little; the hue and rough brightness stay.
bool LooksLike(const unsigned char* px, engine::Color want) {
    const float r = px[0] / 255.0f, g = px[1] / 255.0f, b = px[2] / 255.0f;
    const float sum = r + g + b, wantSum = want.r + want.g + want.b;
    if (sum < 0.03f || wantSum < 0.03f) return sum < 0.2f && wantSum < 0.2f;
    const float dr = r / sum - want.r / wantSum, dg = g / sum - want.g / wantSum, db = b / sum - want.b / wantSum;
    const float brightness = sum / wantSum;
    return std::sqrt(dr * dr + dg * dg + db * db) < 0.09f && brightness > 0.45f && brightness < 1.9f;
}

struct Sample {
    int x, y;  // PNG pixels, top-left origin
    engine::Color color;
};

// The level's before-start view, built here as the executable builds it.
struct ReferenceScene {
    TempDir data;
    std::unique_ptr<engine::Engine> engine;
    std::vector<Sample> road, crowd;
    std::vector<engine::Rect> ui;  // screen rectangles covered by drawn UI, top-left origin

    ReferenceScene(const std::filesystem::path& levelFile, int frames) {
        content::GameContent c = content::LoadGameContent(ReadAsset);
        content::LevelData level = content::ParseLevel(engine::ReadTextFile(levelFile), levelFile.string());
        content::CheckLevelPrefabs(level);
        c.PlayFirst(std::move(level));
        engine::EngineConfig config;
        config.dataDir = data.path();
        engine = std::make_unique<engine::Engine>(config);
        engine::Screen::SetResolution(*engine, kWidth, kHeight);
        engine->SetBuildList(content::MakeScenes(c));
        engine->LoadSceneImmediate(0);
        engine->RunFrames(frames);
        Collect();
    }

    bool Hidden(int x, int y) const {
        for (const engine::Rect& r : ui)
            if (r.Contains({static_cast<float>(x), static_cast<float>(y)})) return true;
        return false;
    }

    void Collect() {
        engine::Engine& e = *engine;
        for (const engine::UIDrawItem& item : e.GetSystem<engine::UISystem>().DrawList()) {
            if (!item.canvas || !item.canvas->isScreenSpace() || item.color.a < 0.05f) continue;
            const float x0 = item.corners[0].x, x1 = item.corners[2].x;
            const float y0 = kHeight - item.corners[2].y, y1 = kHeight - item.corners[0].y;
            ui.push_back({x0 - 4, y0 - 4, x1 - x0 + 8, y1 - y0 + 8});
        }
        engine::Camera* cam = engine::Camera::main(e);
        if (!cam) return;
        auto project = [&](engine::Vector3 world, int& x, int& y) {
            const engine::Vector3 s = cam->WorldToScreenPoint(world);
            x = static_cast<int>(std::lround(s.x));
            y = static_cast<int>(std::lround(kHeight - s.y));
            return s.z > cam->nearClipPlane && x >= 2 && y >= 2 && x < kWidth - 2 && y < kHeight - 2;
        };
        // Crowd members: a point on each body's chest.
        std::vector<std::pair<int, int>> bodies;
        for (CharacterBody* body : e.FindObjectsOfType<CharacterBody>()) {
            // The shown age model when it is a whole figure, else the shared stick-man mesh in the colour of
            // the parts it wears.
            engine::GameObject* shown = body->activeType.get();
            engine::SkinnedMeshRenderer* own = shown ? shown->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
            engine::SkinnedMeshRenderer* r = own ? own : body->renderer.get();
            if (!r || !r->enabled() || !r->gameObject().activeInHierarchy() || !r->sharedMaterial()) continue;
            const auto* worn = !own && shown ? shown->GetComponent<engine::MeshRenderer>() : nullptr;
            const engine::Color colour =
                worn && worn->sharedMaterial() ? worn->sharedMaterial()->color : r->sharedMaterial()->color;
            const engine::Vector3 chest =
                r->transform().TransformPoint(r->mesh.center + engine::Vector3{0, r->mesh.size.y * 0.12f, 0});
            int x = 0, y = 0;
            if (project(chest, x, y) && !Hidden(x, y)) {
                crowd.push_back({x, y, colour});
                bodies.emplace_back(x, y);
            }
        }
        // The road's top surface on a grid, away from the bodies standing on it and short of the first
        // see-through thing (a gate's glowing wall tints what lies behind it).
        float clearDepth = cam->farClipPlane;
        for (engine::ParticleSystem* ps : e.FindObjectsOfType<engine::ParticleSystem>())
            if (ps->IsAlive() && ps->main().loop)  // bursts (a body's level-up) are gone in a moment
                clearDepth = std::min(clearDepth, cam->WorldToScreenPoint(ps->transform().position()).z - 1.0f);
        for (Road* piece : e.FindObjectsOfType<Road>()) {
            engine::MeshRenderer* r = piece->roadRenderer.get();
            if (!r || !r->enabled() || !r->sharedMaterial()) continue;
            const engine::MeshShape& m = r->mesh;
            for (float u = -0.35f; u <= 0.351f; u += 0.1f)
                for (float v = -0.45f; v <= 0.451f; v += 0.05f) {
                    const engine::Vector3 local =
                        m.center + engine::Vector3{u * m.size.x, 0.5f * m.size.y, v * m.size.z};
                    int x = 0, y = 0;
                    const engine::Vector3 world = r->transform().TransformPoint(local);
                    if (cam->WorldToScreenPoint(world).z > clearDepth) continue;
                    if (!project(world, x, y) || Hidden(x, y)) continue;
                    const bool nearBody = std::any_of(bodies.begin(), bodies.end(), [&](const auto& b) {
                        return std::abs(b.first - x) < 40 && b.second - y < 80 && y - b.second < 50;
                    });
                    if (!nearBody) road.push_back({x, y, r->sharedMaterial()->color});
                }
        }
    }
};

double Share(const Image& img, const std::vector<Sample>& samples) {
    if (samples.empty()) return 0;
    int hits = 0;
    for (const Sample& s : samples) {
        // A body is thin: any pixel of a small neighbourhood will do.
        bool hit = false;
        for (int dy = -2; dy <= 2 && !hit; ++dy)
            for (int dx = -2; dx <= 2 && !hit; ++dx) hit = LooksLike(img.At(s.x + dx, s.y + dy), s.color);
        hits += hit ? 1 : 0;
    }
    return static_cast<double>(hits) / static_cast<double>(samples.size());
}

class LevelShot : public windowtest::WindowPlay {};

}  // namespace

TEST_F(LevelShot, ScreenshotShowsTheRoadAndTheCrowdWhereTheCameraSeesThem) {
    const auto shot = dir_.path() / "level.png";
    const windowtest::Run r = Play("wait 0.5\n", {"--screenshot", shot.string(), "--level", kLevel.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = windowtest::ReadPng(shot);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    ReferenceScene scene(kLevel, 30);  // "wait 0.5" at 60 frames a second
    ASSERT_GE(scene.road.size(), 20u) << "the level's camera sees no road";
    EXPECT_GE(Share(img, scene.road), 0.8) << "road surface pixels in the road material's colour";
    ASSERT_GE(scene.crowd.size(), 1u) << "the level's camera sees no crowd";
    EXPECT_GE(Share(img, scene.crowd), 0.8) << "crowd bodies in their material's colour";

    // The sky is the camera's background colour, cleared and not covered everywhere.
    const engine::Color sky = engine::Camera::main(*scene.engine)->backgroundColor;
    int skyPixels = 0;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const unsigned char* p = img.At(x, y);
            skyPixels += std::abs(p[0] - sky.r * 255) < 3 && std::abs(p[1] - sky.g * 255) < 3 &&
                         std::abs(p[2] - sky.b * 255) < 3;
        }
    EXPECT_GT(skyPixels, 0) << "no pixel shows the camera's background colour";
}
