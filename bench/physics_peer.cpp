// The crowd's physics against a general-purpose 2D engine (Box2D) on the same fixed-step workload, in
// one process: N members of radius 0.3 pulled toward the crowd's centre and pushing apart, N/2 sensor
// shots flying down the road, N/10 enemy boxes standing on it, 0.02 s steps. The two worlds step in
// alternating blocks so that both see the same machine load.
//
// Two pulls: "capped" moves a member 15% of the way to the centre but at most 6 units/s; "uncapped" is
// the plain 15% a step (a member far out is pulled in fast). Box2D gets the same pull as a velocity.
//
// Printed per size and pull: ms per step of each, their ratio, and the pack's shape: the farthest member
// from the centre over the ideal packed radius sqrt(N) x 0.3 x 1.05 (a disc at a packing of about 0.9),
// and the overlap between members (deepest, and the mean over touching pairs), both in units. Only the
// worlds' steps are timed; the pull between steps is not.
//
//   bench_physics_peer [blocks] [steps-per-block] [capped|uncapped|both] [largest N]
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace {

using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr float kRadius = 0.3f;
constexpr float kShare = 0.15f;    // of the way to the centre each step
constexpr float kMaxSpeed = 6.0f;  // units per second, for the capped pull
constexpr int kSettleSteps = 300;

enum class Pull { Capped, Uncapped };

// Where the pull takes a member at (x, z) this step, the centre at the origin.
void PullStep(Pull pull, float& x, float& z) {
    const float d = std::sqrt(x * x + z * z);
    if (d < 1e-6f) return;
    float move = kShare * d;
    if (pull == Pull::Capped) move = std::min(move, kMaxSpeed * kDt);
    x -= x / d * move;
    z -= z / d * move;
}

constexpr float kRoad = 300;  // the shots' flight, from the crowd's back

struct Layout {
    std::vector<float> mx, mz, sx, sz, ex, ez;
    float back = 0;  // where the shots start again
};

// Members scattered over a disc of twice the packed radius; enemies on an 8-wide road ahead of it,
// shots flying from the crowd's back to the last enemy.
Layout MakeLayout(int n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> unit(0, 1);
    Layout l;
    const float spread = 2.0f * std::sqrt(static_cast<float>(n)) * kRadius * 1.05f;
    for (int i = 0; i < n; ++i) {
        const float a = unit(rng) * 2 * engine::Mathf::PI, r = spread * std::sqrt(unit(rng));
        l.mx.push_back(r * std::cos(a));
        l.mz.push_back(r * std::sin(a));
    }
    for (int i = 0; i < n / 2; ++i) {
        l.sx.push_back(unit(rng) * 8 - 4);
        l.sz.push_back(-spread + unit(rng) * kRoad);
    }
    for (int i = 0; i < n / 10; ++i) {
        l.ex.push_back(unit(rng) * 8 - 4);
        l.ez.push_back(spread + 10 + unit(rng) * (kRoad - 2 * spread - 10));
    }
    l.back = -spread;
    return l;
}

struct Shape {
    float radius = 0;       // farthest member over the ideal radius
    float deepest = 0;      // deepest overlap of two members
    float meanOverlap = 0;  // over the pairs that overlap
};

Shape Measure(const std::vector<float>& x, const std::vector<float>& z) {
    const std::size_t n = x.size();
    Shape s;
    float far = 0;
    for (std::size_t i = 0; i < n; ++i) far = std::max(far, std::sqrt(x[i] * x[i] + z[i] * z[i]));
    s.radius = far / (std::sqrt(static_cast<float>(n)) * kRadius * 1.05f);
    // Pairs by a coarse grid of cells one diameter wide.
    const float cell = 2 * kRadius;
    std::vector<std::pair<long long, std::size_t>> keyed;
    auto key = [](long long cx, long long cz) { return cx * 1000003LL + cz; };
    for (std::size_t i = 0; i < n; ++i)
        keyed.emplace_back(
            key(static_cast<long long>(std::floor(x[i] / cell)), static_cast<long long>(std::floor(z[i] / cell))), i);
    std::sort(keyed.begin(), keyed.end());
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto cx = static_cast<long long>(std::floor(x[i] / cell));
        const auto cz = static_cast<long long>(std::floor(z[i] / cell));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dz = -1; dz <= 1; ++dz) {
                const long long k = key(cx + dx, cz + dz);
                auto it = std::lower_bound(keyed.begin(), keyed.end(), std::make_pair(k, std::size_t{0}));
                for (; it != keyed.end() && it->first == k; ++it) {
                    const std::size_t j = it->second;
                    if (j <= i) continue;
                    const float d = std::hypot(x[i] - x[j], z[i] - z[j]);
                    const float o = 2 * kRadius - d;
                    if (o <= 0) continue;
                    s.deepest = std::max(s.deepest, o);
                    sum += o;
                    ++count;
                }
            }
    }
    s.meanOverlap = count ? static_cast<float>(sum / count) : 0;
    return s;
}

// The project's world, built as the game builds a crowd: members are children of the crowd's centre
// with a capsule and a rigid body; shots are trigger spheres moved by code; enemies kinematic boxes.
struct Ours {
    engine::Engine engine;
    engine::PhysicsWorld& world = engine.GetSystem<engine::PhysicsWorld>();
    std::vector<engine::Transform*> members, shots;
    Pull pull;
    float back;

    Ours(const Layout& l, Pull p) : pull(p), back(l.back) {
        engine::GameObject& centre = engine.CreateGameObject("crowd");
        for (std::size_t i = 0; i < l.mx.size(); ++i) {
            engine::GameObject& m = engine.CreateGameObject("member");
            m.transform().SetParent(&centre.transform(), false);
            m.transform().localPosition = {l.mx[i], 0, l.mz[i]};
            auto& cap = m.AddComponent<engine::CapsuleCollider>();
            cap.radius = kRadius;
            cap.height = 1.8f;
            cap.center = {0, 0.9f, 0};
            m.AddComponent<engine::Rigidbody>();
            members.push_back(&m.transform());
        }
        for (std::size_t i = 0; i < l.ex.size(); ++i) {
            engine::GameObject& e = engine.CreateGameObject("enemy");
            e.transform().SetPosition({l.ex[i], 0, l.ez[i]});
            auto& box = e.AddComponent<engine::BoxCollider>();
            box.size = {1, 2, 1};
            box.center = {0, 1, 0};
            e.AddComponent<engine::Rigidbody>().isKinematic = true;
        }
        for (std::size_t i = 0; i < l.sx.size(); ++i) {
            engine::GameObject& s = engine.CreateGameObject("shot");
            s.transform().SetPosition({l.sx[i], 1, l.sz[i]});
            auto& sphere = s.AddComponent<engine::SphereCollider>();
            sphere.radius = 0.15f;
            sphere.isTrigger = true;
            shots.push_back(&s.transform());
        }
    }
    void Move() {
        for (engine::Transform* t : members) {
            Vector3 p = t->position();
            PullStep(pull, p.x, p.z);
            t->SetPosition({p.x, 0, p.z});
        }
        for (engine::Transform* t : shots) {
            Vector3 p = t->position();
            p.z = p.z > back + kRoad ? p.z - kRoad : p.z + 25 * kDt;
            t->SetPosition(p);
        }
    }
    void Step() { world.OnFixedStep(kDt); }
    Shape Measure() const {
        std::vector<float> x, z;
        for (const engine::Transform* t : members) {
            x.push_back(t->position().x);
            z.push_back(t->position().z);
        }
        return ::Measure(x, z);
    }
};

struct CountBegins final : b2ContactListener {
    long long begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

// Box2D: members are dynamic circles, shots dynamic bodies with a sensor circle (sensors on static or
// kinematic bodies would meet no enemy), enemies static boxes. Default solver iterations (8, 3), no
// continuous collision.
struct Peer {
    b2World world{b2Vec2(0, 0)};
    CountBegins listener;
    std::vector<b2Body*> members, shots;
    Pull pull;
    float back;

    Peer(const Layout& l, Pull p) : pull(p), back(l.back) {
        world.SetContactListener(&listener);
        // Nothing here moves fast enough to tunnel, and the project's world has no such sweep either.
        world.SetContinuousPhysics(false);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        for (std::size_t i = 0; i < l.mx.size(); ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(l.mx[i], l.mz[i]);
            def.fixedRotation = true;
            b2Body* b = world.CreateBody(&def);
            b2FixtureDef fix;
            fix.shape = &circle;
            fix.density = 1;
            fix.friction = 0;
            b->CreateFixture(&fix);
            members.push_back(b);
        }
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (std::size_t i = 0; i < l.ex.size(); ++i) {
            b2BodyDef def;
            def.position.Set(l.ex[i], l.ez[i]);
            world.CreateBody(&def)->CreateFixture(&box, 0);
        }
        b2CircleShape small;
        small.m_radius = 0.15f;
        for (std::size_t i = 0; i < l.sx.size(); ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(l.sx[i], l.sz[i]);
            def.bullet = false;
            b2Body* b = world.CreateBody(&def);
            b2FixtureDef fix;
            fix.shape = &small;
            fix.isSensor = true;
            fix.density = 1;
            b->CreateFixture(&fix);
            shots.push_back(b);
        }
    }
    void Move() {
        for (b2Body* b : members) {
            const b2Vec2 at = b->GetPosition();
            float x = at.x, z = at.y;
            PullStep(pull, x, z);
            b->SetLinearVelocity(b2Vec2((x - at.x) / kDt, (z - at.y) / kDt));
        }
        for (b2Body* b : shots) {
            const b2Vec2 at = b->GetPosition();
            if (at.y > back + kRoad) b->SetTransform(b2Vec2(at.x, at.y - kRoad), 0);
            b->SetLinearVelocity(b2Vec2(0, 25));
        }
    }
    void Step() { world.Step(kDt, 8, 3); }
    Shape Measure() const {
        std::vector<float> x, z;
        for (const b2Body* b : members) {
            x.push_back(b->GetPosition().x);
            z.push_back(b->GetPosition().y);
        }
        return ::Measure(x, z);
    }
};

template <typename World>
double TimeBlock(World& w, int steps) {
    double seconds = 0;
    for (int i = 0; i < steps; ++i) {
        w.Move();
        const auto start = std::chrono::steady_clock::now();
        w.Step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int perBlock = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const std::string which = argc > 3 ? argv[3] : "both";
    const int largest = argc > 4 ? std::atoi(argv[4]) : 4000;
    std::printf(
        "Crowd physics against Box2D %d.%d.%d: %d blocks of %d steps each, alternating, after %d settling "
        "steps; dt %.2f s\n",
        b2_version.major, b2_version.minor, b2_version.revision, blocks, perBlock, kSettleSteps, kDt);
    std::printf(
        "members = N (radius %.1f), shots N/2 (sensors), enemies N/10 (boxes); ideal radius sqrt(N) x %.1f "
        "x 1.05\n\n",
        kRadius, kRadius);
    std::printf("%-9s %6s %10s %10s %7s | %-28s | %-28s\n", "pull", "N", "ours ms", "box2d ms", "ratio",
                "ours: radius deepest mean", "box2d: radius deepest mean");
    for (const Pull pull : {Pull::Capped, Pull::Uncapped}) {
        if (which != "both" && which != (pull == Pull::Capped ? "capped" : "uncapped")) continue;
        double perMember[2][3] = {};
        int row = 0;
        for (const int n : {250, 1000, 4000}) {
            if (n > largest) continue;
            const Layout layout = MakeLayout(n);
            Ours ours(layout, pull);
            Peer peer(layout, pull);
            for (int i = 0; i < kSettleSteps; ++i) {
                ours.Move();
                ours.Step();
                peer.Move();
                peer.Step();
            }
            double tOurs = 0, tPeer = 0;
            for (int b = 0; b < blocks; ++b) {
                tOurs += TimeBlock(ours, perBlock);
                tPeer += TimeBlock(peer, perBlock);
            }
            const double steps = static_cast<double>(blocks) * perBlock;
            const double msOurs = tOurs / steps * 1e3, msPeer = tPeer / steps * 1e3;
            const Shape so = ours.Measure(), sp = peer.Measure();
            std::printf("%-9s %6d %10.3f %10.3f %7.3f |   %5.2fx  %6.3f  %6.3f      |   %5.2fx  %6.3f  %6.3f\n",
                        pull == Pull::Capped ? "capped" : "uncapped", n, msOurs, msPeer, msOurs / msPeer, so.radius,
                        so.deepest, so.meanOverlap, sp.radius, sp.deepest, sp.meanOverlap);
            std::fflush(stdout);
            perMember[0][row] = msOurs / n * 1000;
            perMember[1][row] = msPeer / n * 1000;
            ++row;
        }
        std::printf(
            "%-9s growth, ms per 1,000 members at 250 / 1,000 / 4,000: ours %.3f / %.3f / %.3f, box2d %.3f / "
            "%.3f / %.3f\n\n",
            pull == Pull::Capped ? "capped" : "uncapped", perMember[0][0], perMember[0][1], perMember[0][2],
            perMember[1][0], perMember[1][1], perMember[1][2]);
    }
    return 0;
}
