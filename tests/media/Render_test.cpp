/*
 * Checks who shares a material and who owns a copy, and how line renderers hold their points and
 * colours. Reading a material through a renderer gives that renderer its own copy, while the
 * shared accessors leave the common object in place, so the tests change a colour on one side and
 * read it on the other. Requests for a slot or point that does not exist are expected to be logged
 * and to change nothing.
 */
#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/RenderLine.h"

using namespace engine;

TEST(Materials, OwnCopyChangesOneRendererSharedChangesAll) {
    Engine e;
    auto body = Material::Create("Body", Color::white());
    auto& a = CreateGameObject("enemyA").AddComponent<SkinnedMeshRenderer>();
    auto& b = CreateGameObject("enemyB").AddComponent<SkinnedMeshRenderer>();
    a.SetSharedMaterial(body);
    b.SetSharedMaterial(body);

    a.material().color = Color(0.5f, 0.5f, 0.5f, 1);  // the hit flash of one enemy
    // This read gives the second renderer its own copy as well; it is still white because it is
    // made from the shared material, which the first renderer's change never reached.
    EXPECT_EQ(b.material().color, Color::white());
    EXPECT_EQ(body->color, Color::white());
    EXPECT_EQ(a.material().name, "Body (Instance)");
    EXPECT_EQ(a.GetMaterial(0), a.GetMaterial(0)) << "the copy is made once";

    // Assigning a shared material again (the road's remote look) replaces the copy.
    auto road = Material::Create("Road", Color::red());
    a.SetMaterial(road);
    EXPECT_EQ(a.sharedMaterial(), road);
    // The renderer holds the very material it was given, not a copy, so a change made through the
    // other reference shows up in it.
    road->color = Color::blue();
    EXPECT_EQ(a.sharedMaterial()->color, Color::blue());
}

TEST(Materials, SecondSlotAndMissingSlots) {
    Engine e;
    auto& r = CreateGameObject("armour").AddComponent<SkinnedMeshRenderer>();
    auto m0 = Material::Create("Skin"), m1 = Material::Create("Armour");
    r.SetSharedMaterials({m0, m1});
    // Copies belong to a slot: recolouring slot 1 touches neither the shared material it came from
    // nor slot 0.
    r.GetMaterial(1)->color = Color::green();
    EXPECT_EQ(r.GetMaterial(1)->color, Color::green());
    EXPECT_EQ(m1->color, Color::white());
    EXPECT_EQ(r.GetMaterial(0)->color, Color::white());

    Debug::ClearCaptured();
    EXPECT_EQ(r.GetMaterial(2), nullptr);
    EXPECT_TRUE(Debug::Contains("has no material 2"));

    auto& bare = CreateGameObject("bare").AddComponent<MeshRenderer>();
    EXPECT_EQ(bare.material().color, Color::white()) << "a renderer without material draws a white default";
    ASSERT_NE(bare.shape(), nullptr);
    EXPECT_EQ(bare.shape()->primitive, PrimitiveType::Cube);
}

TEST(LineRenderers, PointsOutOfRangeAreRefusedLoudly) {
    Engine e;
    auto& line = CreateGameObject("laser").AddComponent<LineRenderer>();
    EXPECT_EQ(line.positionCount(), 2);
    line.SetPosition(0, {1, 2, 3});
    line.SetPosition(1, {4, 5, 6});
    EXPECT_EQ(line.GetPosition(1), Vector3(4, 5, 6));

    Debug::ClearCaptured();
    line.SetPosition(2, {9, 9, 9});
    EXPECT_TRUE(Debug::Contains("point 2 is out of range"));
    EXPECT_EQ(line.positionCount(), 2);
    // Reading outside the range yields a zero vector, and the refused write above has not
    // lengthened the line.
    EXPECT_EQ(line.GetPosition(-1), Vector3());

    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(0), Vector3(1, 2, 3)) << "growing keeps the existing points";
    EXPECT_EQ(line.GetPosition(2), Vector3());
    EXPECT_EQ(line.shape(), nullptr);
}

TEST(LineRenderers, StartAndEndColoursAreTheGradientEnds) {
    Engine e;
    auto& outline = CreateGameObject("outline").AddComponent<LineRenderer>();
    Gradient g;
    // Colour keys pair a colour with its time, alpha keys an alpha with its time; the two lists
    // are independent and may differ in length.
    g.SetKeys({{Color::red(), 0}, {Color::green(), 0.5f}, {Color::blue(), 1}}, {{1, 0}, {0.25f, 1}});
    outline.colorGradient = g;
    EXPECT_EQ(outline.startColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(outline.endColor(), Color(0, 0, 1, 0.25f));
    // A quarter of the way is halfway between red at 0 and green at 0.5, so r and g are both 0.5.
    // Alpha runs from 1 to 0.25 over the whole length: 1 - 0.75 * 0.25 = 0.8125.
    const Color mid = g.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.8125f);

    // The laser sets both ends to one colour; the middle key of the gradient stays.
    outline.SetStartColor(Color(1, 1, 0, 0.5f));
    outline.SetEndColor(Color(1, 1, 0, 0.5f));
    EXPECT_EQ(outline.startColor(), Color(1, 1, 0, 0.5f));
    EXPECT_EQ(outline.endColor(), Color(1, 1, 0, 0.5f));
    EXPECT_EQ(outline.colorGradient.colorKeys().size(), 3u);
    // A gradient that was never given keys evaluates to opaque white.
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white());
}
