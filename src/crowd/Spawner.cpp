/*
 * Keeps the list of crowd members and the rules for joining, leaving and staying on the road.
 * AddNewStack takes members from the pool and starts Settle, which freezes their bodies after a
 * short wait; RemoveObjects and DestroyOnTouch take members off the list. Each frame Update warms
 * memory for a later join, then holds the crowd's centre near the road follower and raises the
 * runner's wall flags. StartLevelEndMove stops the runner and sends members to their end places.
 * The player's pet and damage sum are worked out here too, from the save, upgrades and remote
 * configuration.
 */
#include "crowd/Spawner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "combat/LevelEndController.h"
#include "combat/LevelEndEnemyManager.h"
#include "combat/WeaponSO.h"
#include "config/RemoteConfigData.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/PoolSystem.h"
#include "crowd/StickMan.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "framework/GameControl.h"
#include "meta/UpgradeManager.h"
#include "pets/PetController.h"
#include "platform/Debug.h"
#include "platform/Physics.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

using Direction = MovementController::Direction;

namespace {
// The heap a member takes as it joins, with its shown model and weapon and its share of the engine's
// and the physics' lists, the physics' pair lists of the frame after included (measured: with 12 KB a
// member, a thousand joining still met about 800 fresh pages in that next frame; with 18 KB, 26).
constexpr std::size_t kMemberBytes = 18 * 1024;
// Touched a frame while warming: some 64 pages, a tenth of a millisecond.
constexpr std::size_t kWarmBytesPerFrame = 256 * 1024;
}  // namespace

// Does nothing when a stickman is already set. The holder also marks that the attempt was made, so
// a template without a PoolObject is not cloned again at each join.
void Spawner::EnsurePrototype() {
    if (stickman || !stickmanTemplate || prototypeHolder_) return;
    // The prototype sits under an inactive holder so that it never wakes, moves or shoots itself.
    engine::GameObject& holder = engine::CreateGameObject(stickmanTemplate->name() + " prototype");
    // The holder has to be off before the clone is made under it, or the clone would wake at once.
    holder.SetActive(false);
    engine::GameObject& proto = engine::Instantiate(stickmanTemplate, &holder.transform());
    // PoolSystem keys its lists by the source's name, so the prototype carries the template's own.
    proto.name = stickmanTemplate->name();
    stickman = proto.GetComponent<PoolObject>();
    prototypeHolder_ = &holder;
    if (!stickman)
        engine::Debug::LogError(fmt::format("Spawner: template '{}' has no StickMan on its root", proto.name));
}

void Spawner::Start() {
    // Each count upgrade level is one more member at the start, up to the crowd's ceiling.
    const int upgrade = Save::Load(Save::Keys::countUpgradeLevel);
    // The sum is made in 64 bits so that the largest level cannot overflow. Level 4 gives 5
    // members and a negative level still gives 1; the clamp needs maxCount to be at least 1.
    const int start = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{upgrade} + 1, 1, maxCount));
    if (start < std::int64_t{upgrade} + 1)
        engine::Debug::LogWarning(fmt::format(
            "Spawner: the saved count upgrade level {} would start a crowd past its ceiling of {} members; the "
            "crowd starts with {}",
            upgrade, maxCount, start));
    AddNewStack(start);
    SpawnPet();
}

void Spawner::AddNewStack(int count) {
    // Frees the members already here, so that physics can push them aside for the newcomers until
    // Settle freezes them again.
    for (const auto& m : activeObjects)
        if (m)
            if (auto* body = m->GetComponent<engine::Rigidbody>()) body->isKinematic = false;

    // Compared by subtraction, because adding a huge count to the crowd's size could overflow.
    // With a ceiling of 100 and 95 members, a request for 10 is cut to 5.
    if (count > maxCount - GetCount()) {
        const int room = std::max(0, maxCount - GetCount());
        engine::Debug::Log(fmt::format("Spawner: the crowd is at its ceiling of {} members; {} more are not added",
                                       maxCount, count - room));
        count = room;
    }
    if (count > 0) EnsurePrototype();
    if (count > 0 && !stickman) {
        engine::Debug::LogError("Spawner has no member template: no member was added");
        count = 0;
    }
    // What is warm so far is there for these members.
    if (count > 0) warmRoom_.HandBack();
    // Nothing a member does as it wakes changes the save.
    BodyManager& bodies = BodyManager::I();
    // Read from the save once and lent to the members that wake in the loop. The reset must come
    // after the loop, and it ends the loan so that no old level lingers.
    if (count > 0) bodies.joiningRateUpgradeLevel = Save::Load(Save::Keys::rateUpgradeLevel);
    for (int i = 0; i < count; ++i) {
        engine::GameObject& member = PoolSystem::InstantiniatePool(*stickman);
        engine::Transform& t = member.transform();
        // The parent comes first, since the rotation and position set below are local to the
        // crowd's centre.
        t.SetParent(&transform());
        t.localRotation = engine::Quaternion::identity();
        activeObjects.emplace_back(&member);
        t.localPosition = GetNewLocationForNewStickMan(GetCount() + 1);
        // A reused body may still carry the speed of its earlier use.
        if (auto* body = member.GetComponent<engine::Rigidbody>()) body->velocity = engine::Vector3::zero();
    }
    bodies.joiningRateUpgradeLevel.reset();
    // A doubling gate is the largest join a crowd commonly meets.
    if (count > 0) warmRoom_.Want(activeObjects.size() * kMemberBytes);

    if (GameControl::I().isLevelStarted) BodyManager::I().SetAnims();

    // Stays false while the bodies are free to shift; Settle sets it once they are frozen.
    shouldStopMoving = false;
    StartCoroutine(Settle());
}

engine::Routine Spawner::Settle() {
    co_await engine::WaitForSeconds{kSettleSeconds};
    // The list is read after the wait, so members that have left it are not frozen here.
    for (const auto& m : activeObjects)
        if (m)
            if (auto* body = m->GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    shouldStopMoving = true;
}

engine::Vector3 Spawner::GetNewLocationForNewStickMan(int index) const {
    if (index == 1) return engine::Vector3::zero();
    // A uniformly random direction: a random point of the unit disc, normalised.
    float x = 0, y = 0;
    // Points outside the unit circle are drawn again; keeping the square's corners would favour
    // diagonal directions.
    do {
        x = engine::Random::Range(-1.0f, 1.0f);
        y = engine::Random::Range(-1.0f, 1.0f);
    } while (x * x + y * y > 1.0f);
    const float length = std::sqrt(x * x + y * y);
    // Too close to zero a division would be unreliable, so the tiny point is used as it is and the
    // member lands almost at the centre.
    if (length > 1e-5f) {
        x /= length;
        y /= length;
    }
    return engine::Vector3{kSpawnRadius * x, 0, kSpawnRadius * y};
}

// Takes members from the front of the list, those that joined first. Asking for more than there
// are empties the crowd.
void Spawner::RemoveObjects(int count) {
    Pool* characters = count > 0 ? TarnwickPoolManager::I().GetPool("characters") : nullptr;
    if (count > 0 && !characters)
        engine::Debug::LogError(
            "Spawner: the pool manager has no pool named \"characters\"; removed members are "
            "only switched off");
    for (int i = 0; i < count && !activeObjects.empty(); ++i) {
        engine::Ref<engine::GameObject> oldest = activeObjects.front();
        activeObjects.erase(activeObjects.begin());
        // An entry whose object is already gone still uses up one of the count.
        if (!oldest) continue;
        if (characters)
            characters->Despawn(*oldest);
        else
            oldest->SetActive(false);
    }
}

// The caller must make sure that the crowd has a living first member; otherwise this throws.
engine::GameObject& Spawner::GetAStickMan() const {
    if (activeObjects.empty() || !activeObjects.front())
        throw std::logic_error("Spawner::GetAStickMan: the crowd has no member");
    return *activeObjects.front();
}

// Only unlinks the object from the crowd's parent and list; it is neither despawned nor switched
// off here. An object that is not in the list is left untouched.
void Spawner::DestroyOnTouch(engine::GameObject& obj) {
    for (auto it = activeObjects.begin(); it != activeObjects.end(); ++it) {
        if (it->get() != &obj) continue;
        obj.transform().SetParent(nullptr);
        activeObjects.erase(it);
        return;
    }
}

void Spawner::Update() {
    // The last join asked for as much room as the whole crowd takes: 50 members ask for 900 KB,
    // which takes four frames at 256 KB each.
    warmRoom_.Step(kWarmBytesPerFrame);
    KeepInsideRoad();
}

void Spawner::KeepInsideRoad() {
    const engine::GameObject* follower = roadFollow.get();
    if (!follower || activeObjects.empty()) return;
    MovementController& runner = MovementController::I();
    const Direction heading = runner.currentDir;
    // The axis across the road is x while running along z, and z while running along x.
    const bool lateralX = heading == Direction::Forward || heading == Direction::Back;
    auto lateral = [lateralX](const engine::Vector3& v) { return lateralX ? v.x : v.z; };

    const float road = lateral(follower->transform().position());
    engine::Transform& centre = transform();
    engine::Vector3 s = centre.position();
    // With the follower at 20, the crowd at 25 and a limit of 4, the offset is 5 and the centre is
    // put back to 24.
    const float offset = lateral(s) - road;
    if (offset < -kCentreLimit || offset > kCentreLimit) {
        const float clamped = road + (offset < 0 ? -kCentreLimit : kCentreLimit);
        (lateralX ? s.x : s.z) = clamped;
        centre.SetPosition(s);
    }

    // Which flag each side of the centre line raises, by heading.
    const bool lowIsLeft = heading == Direction::Forward || heading == Direction::Left;
    bool& lowWall = lowIsLeft ? runner.isLeftWall : runner.isRightWall;
    bool& highWall = lowIsLeft ? runner.isRightWall : runner.isLeftWall;
    const float low = road - kWallDistance, high = road + kWallDistance;
    // Made after the clamp, so that members are measured from the corrected centre.
    const Lateral across(*this, lateralX);
    for (const auto& m : activeObjects) {
        const engine::GameObject* member = m.get();
        if (!member) continue;
        const float o = across.Of(member->transform());
        // One member at the wall is enough to raise a flag, and this loop never lowers one.
        if (o <= low) lowWall = true;
        if (o >= high) highWall = true;
    }
}

void Spawner::StartLevelEndMove() {
    MovementController::I().canPlayerMove = false;
    const auto& places = LevelEndController::I().levelEndPosArray;
    // Members beyond the last place are left out of the walk and stay where the crowd stopped.
    const auto members = activeObjects;
    // The walk runs over a copy, so it stays valid should LevelEndMove change the crowd's list.
    // Member k goes to place k; if either is missing, the pair is skipped and later ones do not
    // move up.
    for (std::size_t k = 0; k < members.size() && k < places.size(); ++k) {
        if (!members[k] || !places[k]) continue;
        if (auto* man = members[k]->GetComponent<StickMan>()) man->LevelEndMove(places[k]->position());
    }
    LevelEndEnemyManager::I().StartCheckForWin();
}

void Spawner::CheckPetBuy() { SpawnPet(); }

void Spawner::SpawnPet() {
    Save::SaveManager& save = Save::SaveManager::I();
    // Remembered for OnPetCollected, which reads this flag and not the save.
    hasPet_ = save.HasAnyPet();
    if (!hasPet_) return;
    // The old pet goes before the new one is made, so a repeated call, as from CheckPetBuy,
    // replaces the pet.
    if (currentPet) engine::Destroy(*currentPet);
    currentPet.reset();
    if (!petPrefab) {
        engine::Debug::LogError("Spawner has no pet template: the owned pet is not spawned");
        return;
    }
    engine::GameObject& pet = engine::Instantiate(petPrefab, transform().position(), engine::Quaternion::identity());
    currentPet = &pet;
    if (auto* controller = pet.GetComponent<PetController>()) {
        // Ownership and type are set before ActivatePet, so they are in place when it runs.
        controller->isPlayerOwnThis = true;
        controller->petType = save.LoadInUsePet();
        controller->ActivatePet(true);
    }
}

// A collected pet takes the place of the current one, but only when the last SpawnPet found an
// owned pet.
void Spawner::OnPetCollected(engine::GameObject& pet) {
    if (!hasPet_) return;
    if (currentPet)
        if (auto* controller = currentPet->GetComponent<PetController>()) controller->Despawn();
    currentPet = &pet;
}

// A remote base damage replaces the local one; the rest is added on. Base 10, upgrade 3, boost 2
// and weapon 5 give 20, or 18 without the boost.
float Spawner::GetPlayerDamage() const {
    const auto& upgrades = RemoteConfigData::I().upgradeConfig;
    UpgradeManager& upgradeManager = UpgradeManager::I();
    const float base = upgrades ? upgrades->playerBaseDamage : upgradeManager.playerBaseDamage;
    const float upgrade = upgradeManager.GetRemoteDamageUpgradeAmount();
    float damage = base + upgrade;
    const CrowdController& crowd = CrowdController::I();
    if (crowd.isDamageBoosted) {
        damage = base + upgrade + crowd.currentDamageRateBoostAmount;
        engine::Debug::Log(fmt::format("damage{}", damage));
    }
    if (const auto weapon = BodyManager::I().GetCurrentWeaponSO()) damage += weapon->extraDamage;
    return damage;
}
