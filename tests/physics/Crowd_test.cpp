#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace engine;

namespace {

// A crowd member as the game drives it: every fixed step its velocity is cleared and it is pulled 15%
// of the way to the centre; the physics step then pushes the members apart.
// With `maxSpeed` set, the pull moves it at most that fast (units per second).
struct Puller : Component {
    Transform* centre = nullptr;
    Rigidbody* rb = nullptr;
    float maxSpeed = 0;
    void Awake() override { rb = GetComponent<Rigidbody>(); }
    void FixedUpdate() override {
        rb->velocity = Vector3::zero();
        const Vector3 p = transform().position();
        const Vector3 c = centre->position();
        Vector3 to = Vector3::Lerp(p, Vector3{c.x, 0, c.z}, 0.15f);
        const float step = maxSpeed * Time::fixedDeltaTime();
        if (maxSpeed > 0 && (to - p).magnitude() > step) to = p + (to - p).normalized() * step;
        transform().SetPosition(to);
    }
};

struct Pack {
    Engine engine;
    GameObject* centre = nullptr;
    std::vector<GameObject*> members;
    static constexpr float kRadius = 0.3f;

    std::mt19937 rng{7};
    float maxSpeed = 0;

    explicit Pack(int n, Vector3 at = {5, 0, 100}, float maxSpeedOfPull = 0) : maxSpeed(maxSpeedOfPull) {
        centre = &engine.CreateGameObject("centre");
        centre->transform().SetPosition(at);
        Join(n);
    }
    void Join(int n) {
        std::uniform_real_distribution<float> angle(0, 2 * Mathf::PI);
        const bool first = members.empty();
        for (int i = 0; i < n; ++i) {
            GameObject& m = engine.CreateGameObject("member");
            m.transform().SetParent(&centre->transform(), false);
            const float a = angle(rng);
            // Members join on a circle of 1.5 around the centre, as the spawner places them.
            m.transform().localPosition =
                first && i == 0 ? Vector3{} : Vector3{1.5f * std::cos(a), 0, 1.5f * std::sin(a)};
            auto& cap = m.AddComponent<CapsuleCollider>();
            cap.radius = kRadius;
            cap.height = 1.8f;
            cap.center = {0, 0.9f, 0};
            m.AddComponent<Rigidbody>();
            auto& pull = m.AddComponent<Puller>();
            pull.centre = &centre->transform();
            pull.maxSpeed = maxSpeed;
            members.push_back(&m);
        }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    float DeepestOverlap() const {
        float worst = 0;
        for (std::size_t i = 0; i < members.size(); ++i)
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                const Vector3 a = members[i]->transform().position(), b = members[j]->transform().position();
                worst = std::max(worst, 2 * kRadius - std::hypot(a.x - b.x, a.z - b.z));
            }
        return worst;
    }
    // The farthest member from the centre.
    float Farthest() const {
        float far = 0;
        const Vector3 c = centre->transform().position();
        for (auto* m : members) {
            const Vector3 p = m->transform().position();
            far = std::max(far, std::hypot(p.x - c.x, p.z - c.z));
        }
        return far;
    }
    // The radius of the disc the members fill: a uniform disc of radius R has a mean squared distance
    // from its centre of R^2 / 2.
    float Radius() const {
        double sum = 0;
        const Vector3 c = centre->transform().position();
        for (auto* m : members) {
            const Vector3 p = m->transform().position();
            sum += (p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z);
        }
        return static_cast<float>(std::sqrt(2 * sum / static_cast<double>(members.size()))) + kRadius;
    }
};

TEST(CrowdSeparation, PackSettlesIntoDiscThatGrowsWithSquareRootOfCount) {
    float radius[2];
    const int counts[2] = {50, 200};
    for (int k = 0; k < 2; ++k) {
        Pack pack(counts[k]);
        // Everyone joins on one small circle, far too tight; within two steps they stand apart.
        pack.Steps(2);
        EXPECT_LT(pack.DeepestOverlap(), 0.05f * Pack::kRadius) << counts[k] << " members, second step";
        pack.Steps(148);
        radius[k] = pack.Radius();
        // Not denser than discs can pack, and not loose either.
        const float tight = Pack::kRadius * std::sqrt(counts[k] / 0.9069f);
        EXPECT_GT(radius[k], tight) << counts[k];
        EXPECT_LT(radius[k], 1.25f * tight) << counts[k];
        // Settled: every step's pull is undone within that step, and the disc holds its size.
        for (int step = 0; step < 5; ++step) {
            pack.Steps(1);
            EXPECT_LT(pack.DeepestOverlap(), 0.05f * Pack::kRadius) << counts[k] << " members, settled";
        }
        pack.Steps(45);
        EXPECT_NEAR(pack.Radius(), radius[k], 0.03f * radius[k]) << counts[k];
    }
    // The disc's radius, less the boundary layer of one member, grows with the square root of the count.
    EXPECT_NEAR((radius[1] - Pack::kRadius) / (radius[0] - Pack::kRadius), 2.0f, 0.15f);
}

// A thousand members join on the spawner's circle and are pulled in, plainly or at most 6 units/s: either
// way the pack becomes and stays a disc, no halo around a dense core and no collapse. The ideal is the
// radius of discs packed at 0.9, sqrt(N) x 0.3 x 1.05.
TEST(CrowdSeparation, ThousandStayADiscUnderEitherPull) {
    for (const float maxSpeed : {0.0f, 6.0f}) {
        Pack pack(1000, {5, 0, 100}, maxSpeed);
        const float ideal = std::sqrt(1000.0f) * Pack::kRadius * 1.05f;
        pack.Steps(200);
        for (int check = 0; check < 3; ++check) {
            pack.Steps(50);
            EXPECT_LT(pack.Farthest(), 1.25f * ideal) << "max speed " << maxSpeed << ", check " << check;
            EXPECT_GT(pack.Farthest(), 0.95f * ideal) << "max speed " << maxSpeed << ", check " << check;
            EXPECT_LT(pack.DeepestOverlap(), 0.05f * Pack::kRadius) << "max speed " << maxSpeed;
        }
    }
}

// A gate's thousand newcomers land on the spawner's circle in a settled crowd of a thousand: a pile as
// dense as it gets. It spreads out within a second, and no step of it searches for contacts again and
// again (a search of the pile costs as much as many passes of pushing).
TEST(CrowdSeparation, ThousandJoiningAThousandSpreadOutWithFewSearchesAStep) {
    Pack pack(1000, {5, 0, 100}, 6.0f);
    pack.Steps(200);
    pack.Join(1000);
    const PhysicsWorld& world = pack.engine.GetSystem<PhysicsWorld>();
    int most = 0;
    for (int step = 0; step < 50; ++step) {
        pack.Steps(1);
        most = std::max(most, world.lastStep().contactSearches);
    }
    EXPECT_LE(most, 3);
    EXPECT_LT(pack.DeepestOverlap(), 0.05f * Pack::kRadius);
    EXPECT_LT(pack.Farthest(), 1.25f * std::sqrt(2000.0f) * Pack::kRadius * 1.05f);
}

TEST(CrowdSeparation, GapLeftByRemovedMembersClosesUp) {
    Pack pack(120);
    pack.Steps(150);
    // Take the 40 in the middle away (a subtracting gate takes the oldest, who stand there).
    const Vector3 c = pack.centre->transform().position();
    auto fromCentre = [&](GameObject* m) {
        const Vector3 p = m->transform().position();
        return std::hypot(p.x - c.x, p.z - c.z);
    };
    std::sort(pack.members.begin(), pack.members.end(),
              [&](GameObject* a, GameObject* b) { return fromCentre(a) < fromCentre(b); });
    for (int i = 0; i < 40; ++i) pack.members[static_cast<std::size_t>(i)]->SetActive(false);
    pack.members.erase(pack.members.begin(), pack.members.begin() + 40);
    pack.Steps(150);
    Pack reference(80);
    reference.Steps(150);
    EXPECT_LT(pack.DeepestOverlap(), 0.05f * Pack::kRadius);
    EXPECT_LT(pack.Radius(), 1.1f * reference.Radius());
}

}  // namespace
