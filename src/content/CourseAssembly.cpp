/*
 * Turns a read course into objects in the loaded scene, under one "Road" object. BuildCourse lays
 * the road pieces first, because BuildRoad returns the RoadLayout that turns a distance along the
 * road into a position and heading, and the builders after it place their objects through it.
 * Gates, upgrade gates, bridges, the finish and the fighters follow, then BuildHazards adds the
 * hazards and sets up the formation. The level-end controller receives references to the places
 * made behind the finish line, and the fighters come from the active catalogue, which has to be
 * set before this runs.
 */
#include "content/CourseAssembly.h"
#include "content/SceneParts.h"

#include <algorithm>
#include <string>

#include "combat/LevelEndController.h"
#include "content/Catalogue.h"
#include "content/CatalogueTemplates.h"
#include "crowd/BridgeTrigger.h"
#include "crowd/MovingBridge.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/UI.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

constexpr float kGateHeight = 3.0f;
constexpr float kTriggerDepth = 0.5f;
constexpr Color kPositive{0.2f, 0.55f, 1.0f, 1};
constexpr Color kNegative{1.0f, 0.25f, 0.2f, 1};
constexpr Color kUpgradeColour{0.85f, 0.5f, 1.0f, 1};
constexpr Color kPost{0.95f, 0.95f, 0.95f, 1};
constexpr Color kPit{0.04f, 0.04f, 0.07f, 1};
constexpr Color kPlank{0.55f, 0.36f, 0.2f, 1};

// Makes a child with a mesh of the given size and no collider, so what it draws has no part in
// collisions; the triggers are added separately. The name serves for both the object and its
// material.
void Block(const std::string& name, GameObject& parent, Vector3 localPos, Vector3 size, Color colour,
           engine::PrimitiveType shape = engine::PrimitiveType::Cube) {
    auto& mr = Child(name, parent, localPos).AddComponent<engine::MeshRenderer>();
    mr.mesh.primitive = shape;
    mr.mesh.size = size;
    mr.SetSharedMaterial(engine::Material::Create(name, colour));
}

// A glowing sheet across the gate; its colour is the gate's to set.
engine::ParticleSystem& Wall(GameObject& parent, float width, Color colour) {
    GameObject& go = Child("Wall", parent, {0, kGateHeight * 0.5f, 0});
    // The sheet is shaped by the object's scale, while its centre at half the gate's height makes
    // it stand on the road.
    go.transform().localScale = {width, kGateHeight, 0.08f};
    auto& wall = go.AddComponent<engine::ParticleSystem>();
    wall.main().loop = true;
    wall.main().playOnAwake = true;
    wall.main().startLifetime = 1.2f;
    wall.main().startSize = 0.6f;
    wall.main().startColor = colour;
    return wall;
}

// The posts are centred on the gate's edges, 1.1 gate heights tall with their middle at 0.55, so
// they run from the road up to 3.3, a little above the wall.
void Posts(GameObject& parent, float width) {
    for (float side : {-1.0f, 1.0f})
        Block(side < 0 ? "PostLeft" : "PostRight", parent, {side * width * 0.5f, kGateHeight * 0.55f, 0},
              {0.3f, kGateHeight * 1.1f, 0.3f}, kPost, engine::PrimitiveType::Cylinder);
}

// The gate's two labels on a canvas standing above the wall, read by the oncoming crowd: the label on
// top, the value under it.
std::pair<engine::Text*, engine::Text*> Labels(GameObject& parent, float width) {
    // Set 0.1 towards the crowd, so the text clears the near face of the sheet, which is 0.08
    // thick and so reaches 0.04 forward.
    GameObject& canvasGo = Child("Labels", parent, {0, kGateHeight * 0.6f, -0.1f});
    canvasGo.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
    engine::RectTransform::Of(canvasGo).SetSizeDelta({width, 2.0f});
    // With a zero size delta the text fills exactly the share of the canvas between its anchors.
    // On a canvas 2 high, the top label from 0.6 to 1.0 gets 0.8 and the value from 0 to 0.6 gets
    // 1.2, room for font sizes 0.55 and 0.95.
    auto label = [&](const char* name, float y0, float y1, float size) -> engine::Text& {
        GameObject& go = Child(name, canvasGo, {0, 0, 0});
        auto& rt = engine::RectTransform::Of(go);
        rt.SetAnchorMin({0, y0});
        rt.SetAnchorMax({1, y1});
        rt.SetSizeDelta({0, 0});
        rt.SetAnchoredPosition({0, 0});
        auto& text = go.AddComponent<engine::Text>();
        text.fontSize = size;
        text.raycastTarget = false;
        return text;
    };
    engine::Text& top = label("TypeText", 0.6f, 1.0f, 0.55f);
    engine::Text& bottom = label("ValueText", 0.0f, 0.6f, 0.95f);
    // The pointers are to components owned by the canvas's children, so they hold for as long as
    // the gate's objects do.
    return {&top, &bottom};
}

// Copies the definition's values into the Gate component, then builds the wall, sparks and labels
// as children and gives the component references to them, since it changes their look later.
// `width` is this gate's own width, already halved for a pair, and `lateral` is the offset of its
// middle from the middle of the road.
void BuildGate(const GateDef& def, engine::Transform& root, const RoadLayout& road, float at, float width,
               float lateral, const char* name) {
    GameObject& go = OnRoad(name, root, road, at, lateral);
    Gate& gate = go.AddComponent<Gate>();
    gate.currentGateType = def.type;
    gate.currentTimeGateType = def.unit;
    gate.mathOperation = def.mathOperation;
    gate.yearOperation = def.yearOperation;
    gate.dayOperation = def.dayOperation;
    gate.value = def.value;
    gate.colorPositive = kPositive;
    gate.colorNegative = kNegative;
    // The crowd looks the gate up on the parent of the collider it meets.
    Trigger(Child("Trigger", go, {0, 0, 0}), {width, kGateHeight, kTriggerDepth}, {0, kGateHeight * 0.5f, 0});
    // The wall is 0.3 narrower than the gate because the posts are 0.3 thick and centred on the
    // edges: a gate 4 wide has its posts' inner faces at 1.85 either side, just where a sheet 3.7
    // wide ends.
    gate.gradientWall = &Wall(go, width - 0.3f, Color::white());
    Posts(go, width);
    GameObject& sparks = Child("SmallParticles", go, {0, kGateHeight * 1.1f, 0});
    sparks.transform().localScale = {width, 0.4f, 0.4f};
    auto& sparkSystem = sparks.AddComponent<engine::ParticleSystem>();
    sparkSystem.main().loop = true;
    sparkSystem.main().playOnAwake = true;
    // The sparks start switched off, and the gate is given the object rather than the particle
    // system, so the whole effect is switched by the object's active state.
    sparks.SetActive(false);
    gate.gateSmallParticles.emplace_back(&sparks);
    const auto [type, value] = Labels(go, width);
    gate.gateTypeText = type;
    gate.gateValueText = value;
}

// Unlike a gate of a gate row, the trigger sits on the gate's own object, next to the UpgradeGate
// component, so moving it to a child would hide the upgrade from the crowd. The wall keeps its
// fixed colour, so no reference to it is kept.
void BuildUpgradeGate(const UpgradeGateDef& def, engine::Transform& root, const RoadLayout& road, float width) {
    const float w = def.side == GateSide::Full ? width : width * 0.5f;
    // A half gate is centred a quarter of the road from the middle. On a road 8 wide, a right-hand
    // gate is 4 wide at +2 and covers 0 to 4; a full one is 8 wide at 0.
    const float lateral = def.side == GateSide::Left ? -width * 0.25f : def.side == GateSide::Right ? width * 0.25f : 0;
    GameObject& go = OnRoad("UpgradeGate", root, road, def.at, lateral);
    // The crowd reads the upgrade on the collider's own object and hides that object.
    Trigger(go, {w, kGateHeight, kTriggerDepth}, {0, kGateHeight * 0.5f, 0});
    UpgradeGate& gate = go.AddComponent<UpgradeGate>();
    gate.currentUpgrade = def.upgrade;
    gate.multiplier = def.multiplier;
    Wall(go, w - 0.3f, kUpgradeColour);
    Posts(go, w);
    const auto [label, amount] = Labels(go, w);
    gate.upgradeText = label;
    gate.multiplierText = amount;
}

// The definition gives the near end of the bridge, while the parts are modelled around their
// middle, so the object goes half a length further on: a bridge at 40 that is 10 long is centred
// at 45.
void BuildBridge(const BridgeDef& def, engine::Transform& root, const RoadLayout& road, float width) {
    GameObject& go = OnRoad("Bridge", root, road, def.at + def.length * 0.5f);
    Block("Pit", go, {0, 0.01f, 0}, {width, 0.04f, def.length}, kPit);
    // The plank is an object of its own so that its surface and both fall zones are its children.
    // When MovingBridge moves it, the zones move along and the drop stays beside the plank.
    GameObject& plank = Child("Plank", go, {def.offset, 0, 0});
    if (def.moving) plank.AddComponent<MovingBridge>();
    // The surface is 0.6 longer than the pit, so it lies 0.3 over the road at either end, and its
    // top at 0.12 stands clear of the pit's top at 0.03.
    Block("PlankSurface", plank, {0, 0.06f, 0}, {def.plankWidth, 0.12f, def.length + 0.6f}, kPlank);
    // The drop on each side of the plank, wide enough to cover the road wherever the plank is.
    const float zone = width + 14.0f;
    for (float side : {-1.0f, 1.0f}) {
        GameObject& fall =
            Child(side < 0 ? "FallZoneLeft" : "FallZoneRight", plank, {side * (def.plankWidth + zone) * 0.5f, 0, 0});
        // Each zone begins exactly at the plank's edge. With a road 8 wide and a plank 2 wide, the
        // zone is 22 wide and centred 12 out, so it covers 1 to 23 on its side.
        Trigger(fall, {zone, 2.0f, def.length}, {0, 1.0f, 0});
        fall.AddComponent<BridgeTrigger>();
    }
}

// Adds the two tagged marks, the chequered strip and the level-end places. The marks are 2 wider
// than the road, so a body running along the edge still meets them.
void BuildFinish(const CourseDef& course, engine::Transform& root, const RoadLayout& road, float width,
                 LevelEndController& levelEnd) {
    // Both marks need a parent: the crowd stops looking at a parentless collider before the tags.
    GameObject& stop = OnRoad("StopShoot", root, road, course.stopShootingAt);
    stop.tag = "StopShoot";
    Trigger(stop, {width + 2.0f, 4.0f, kTriggerDepth}, {0, 2.0f, 0});

    GameObject& finish = OnRoad("FinishLine", root, road, course.finishAt);
    finish.tag = "Finish";
    Trigger(finish, {width + 2.0f, 4.0f, kTriggerDepth}, {0, 2.0f, 0});
    constexpr int squares = 10;
    // The squares are sized from the road's width, so ten always span it: at width 8 they are 0.8
    // wide with centres from -3.6 to 3.6. The two rows lie half a square before and behind the
    // line, and the parity of i + row alternates the colours.
    const float square = width / squares;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i)
            Block("Check", finish,
                  {(static_cast<float>(i) + 0.5f) * square - width * 0.5f, 0.01f, (row - 0.5f) * square},
                  {square, 0.02f, square}, (i + row) % 2 ? Color::black() : Color::white());

    GameObject& spots = OnRoad("LevelEndSpots", root, road, course.finishAt);
    for (int k = 0; k < course.finishSpots; ++k) {
        // Places fill row by row away from the finish line, with the columns centred on the road.
        // Index kSpotsPerRow starts the second row at column 0, kSpotSpacing further on.
        // SpotsDepth in the hazard code works out the depth from the same constants, so both have
        // to change together.
        const int row = k / kSpotsPerRow, col = k % kSpotsPerRow;
        const float x = (static_cast<float>(col) - (kSpotsPerRow - 1) * 0.5f) * kSpotSpacing;
        GameObject& spot = Child("Spot" + std::to_string(k), spots, {x, 0, kSpotsFrom + row * kSpotSpacing});
        // The places are appended in index order, and nothing clears the array first.
        levelEnd.levelEndPosArray.emplace_back(&spot.transform());
    }
}

void BuildFighters(const FightersDef& fighters, engine::Transform& root, const RoadLayout& road) {
    const Catalogue& cat = ActiveCatalogue();
    // Spreads a row evenly about its offset: three at spacing 2 stand at -2, 0 and 2, and a single
    // one stands at 0.
    auto across = [](int count, float spacing, int i) {
        return (static_cast<float>(i) - (count - 1) * 0.5f) * spacing;
    };
    for (const EnemyRowDef& row : fighters.enemies) {
        const auto found = cat.enemyTemplates.find(row.enemy);
        if (found == cat.enemyTemplates.end()) continue;  // the reader's check names it
        for (int i = 0; i < row.count; ++i) {
            const RoadPoint p = road.At(row.at);
            // Turned to look back down the road at the oncoming crowd.
            const engine::Quaternion facing = engine::Quaternion::Euler(0, p.yaw + 180.0f, 0);
            const Vector3 at = p.position + engine::Quaternion::Euler(0, p.yaw, 0) *
                                                Vector3{row.offset + across(row.count, row.spacing, i), 0, 0};
            // The enemy is turned by 180 degrees, so its local +z runs back towards the start. The
            // limit below is therefore its distance from the start less kNearestToStart, and a
            // volume already nearer than that keeps its place.
            engine::GameObject& enemy = engine::Instantiate(found->second, at, facing, &root);
            // A wake volume that would stand behind the start is moved up to it, so an enemy placed
            // close to the start still wakes as the run begins.
            for (const char* wake : {"EnemyRange", "EnemyRun", "EnemyShoot", "EnemyChase"})
                if (engine::Transform* v = enemy.transform().Find(wake))
                    v->localPosition.z = std::min(v->localPosition.z, row.at - kNearestToStart);
        }
    }
    // Without an ally template the rows are passed over. Offsets are turned by the road's heading
    // alone, not by the extra half turn, so a positive offset means the same side for allies,
    // enemies and weapons.
    if (cat.allyTemplate)
        for (const AllyRowDef& row : fighters.allies)
            for (int i = 0; i < row.count; ++i) {
                const RoadPoint p = road.At(row.at);
                const engine::Quaternion facing = engine::Quaternion::Euler(0, p.yaw + 180.0f, 0);
                const Vector3 at = p.position + engine::Quaternion::Euler(0, p.yaw, 0) *
                                                    Vector3{row.offset + across(row.count, row.spacing, i), 0, 0};
                engine::Instantiate(cat.allyTemplate, at, facing, &root);
            }
    for (const WeaponPickUpDef& w : fighters.weapons) {
        const WeaponDef* def = cat.FindWeapon(w.weapon);
        // An unknown weapon is skipped, like an unknown enemy above, and the rest of the level is
        // still built.
        if (!def) continue;
        const RoadPoint p = road.At(w.at);
        const Vector3 at = p.position + engine::Quaternion::Euler(0, p.yaw, 0) * Vector3{w.offset, 0, 0};
        engine::Instantiate(WeaponPickUpTemplate(cat, *def), at, engine::Quaternion::Euler(0, p.yaw, 0), &root);
    }
}

}  // namespace

void BuildCourse(const CourseDef& course, float forwardSpeed, LevelEndController& levelEnd, const FightersDef& fighters,
                 LevelEndEnemyManager* formation) {
    // Leaves before the "Road" object is made, so neither the scene, the level-end controller nor
    // the formation is touched.
    if (!course.road) return;
    const RoadDef& def = *course.road;
    GameObject& root = engine::CreateGameObject("Road");

    RoadPlan plan;
    plan.width = def.width;
    plan.kerbWidth = def.kerbWidth;
    plan.kerbHeight = def.kerbHeight;
    plan.forwardSpeed = forwardSpeed;
    plan.roadMat = engine::Material::Create("RoadSurface", def.surfaceColour);
    plan.turnRoadMat = engine::Material::Create("TurnRoadSurface", def.turnColour);
    plan.sideMat = engine::Material::Create("Kerb", def.kerbColour);
    plan.pieces = def.pieces;
    // Everything below reads its places from this layout, so the road has to be laid before it.
    const RoadLayout road = BuildRoad(plan, &root.transform());

    for (const GateRowDef& row : course.gates) {
        // A single gate spans the whole road. Any other count takes the path for a pair, which
        // reads elements 0 and 1, so a row needs one gate or two.
        if (row.gates.size() == 1) {
            BuildGate(row.gates[0], root.transform(), road, row.at, def.width, 0, "Gate");
            continue;
        }
        // Left first: a crowd running down the middle meets both and takes this one.
        BuildGate(row.gates[0], root.transform(), road, row.at, def.width * 0.5f, -def.width * 0.25f, "GateLeft");
        BuildGate(row.gates[1], root.transform(), road, row.at, def.width * 0.5f, def.width * 0.25f, "GateRight");
    }
    for (const UpgradeGateDef& up : course.upgradeGates) BuildUpgradeGate(up, root.transform(), road, def.width);
    for (const BridgeDef& bridge : course.bridges) BuildBridge(bridge, root.transform(), road, def.width);
    BuildFinish(course, root.transform(), road, def.width, levelEnd);
    BuildFighters(fighters, root.transform(), road);
    // Runs even when the course has no hazards, because it also adds the line where the
    // formation's chase starts and sets up the formation manager. A null formation is allowed.
    BuildHazards(course, root.transform(), road, def.width, forwardSpeed, formation);
}

}  // namespace content
