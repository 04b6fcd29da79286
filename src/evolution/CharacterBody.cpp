/*
 * Runs one crowd member from its spawn to its death. Awake gathers the weapon slots and the
 * upgrade level, then Start shows the model of the current age, which in turn picks the weapon and
 * with it shootingMode. The shooting routine reads that mode and the held weapon afresh at each
 * shot, so a new body or weapon takes effect without restarting it. activeType, shownModel_ and
 * heldSlot_ record what is on display; with a shared set they track copies on loan that have to go
 * back to the set. isDead closes the cycle: PlayerDie sets it once, and the contact, firing and
 * per-frame checks stop on it.
 */
#include "evolution/CharacterBody.h"

#include <fmt/format.h>

#include <algorithm>

#include "combat/EnemyBase.h"
#include "combat/LevelEndController.h"
#include "combat/Projectile.h"
#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "combat/WeaponSlot.h"
#include "crowd/CrowdController.h"
#include "crowd/MovementController.h"
#include "crowd/Spawner.h"
#include "crowd/StickMan.h"
#include "crowd/TarnwickPoolManager.h"
#include "evolution/BodyManager.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "framework/GameControl.h"
#include "framework/LevelManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Animation.h"
#include "platform/Debug.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/SaveStore.h"
#include "platform/Tween.h"
#include "presentation/SoundManager.h"
#include "save/SaveKeys.h"
#include "save/SaveManager.h"

using ShootingType = YearManager::ShootingType;

void CharacterBody::Awake() {
    // Built afresh from the direct children only. If two children carry the same type, the later
    // one takes the entry, so there should be one slot per type.
    weaponSlots.clear();
    // A shared set's slots are found once, by the set, for every body.
    engine::GameObject* parent = SharedSlots() ? nullptr : weaponSlotsParent.get();
    if (parent)
        for (engine::Transform* child : parent->transform().children())
            if (auto* slot = child->gameObject().GetComponent<WeaponSlot>()) weaponSlots[slot->type] = slot;

    yearManager = &YearManager::I();
    // When the year manager has randomising off, the body's own isRandomized and percentage stay
    // as they were set.
    if (yearManager->isFiringRandomized) {
        isRandomized = true;
        randomizationPercentage = yearManager->randomizationPercentage;
    }
    BodyManager& bodies = BodyManager::I();
    // The save is read only when the manager holds no level. The body keeps its own copy, and the
    // wait and animation speed are worked out from that copy, not from the manager.
    rateUpgradeLevel = static_cast<float>(bodies.joiningRateUpgradeLevel ? *bodies.joiningRateUpgradeLevel
                                                                         : Save::Load(Save::Keys::rateUpgradeLevel));
    bodies.AddToBodies(*this);

    // The turn is added to the rotation the body was spawned with, so Forward needs none.
    switch (MovementController::I().currentDir) {
        case MovementController::Direction::Right:
            transform().Rotate({0, 90, 0});
            break;
        case MovementController::Direction::Left:
            transform().Rotate({0, -90, 0});
            break;
        case MovementController::Direction::Back:
            transform().Rotate({0, 180, 0});
            break;
        case MovementController::Direction::Forward:
            break;
    }
}

void CharacterBody::Start() {
    YearManager& years = yearManager ? *yearManager : YearManager::I();
    // This has to come before StartShooting: it chooses the weapon whose waitTime sets the first
    // interval.
    ChangeBody(years.currentAge);
    if (BodyManager::I().isShooting) StartShooting();
    // Only itself: the rest of the roster was refreshed already and nothing of theirs changed.
    BodyManager::I().SetAnim(*this);
}

// The old model is hidden before the search, so an age without a match leaves nothing shown. The
// steps after the loop run in either case.
void CharacterBody::ChangeBody(YearManager::Age age) {
    if (engine::GameObject* shown = activeType.get()) shown->SetActive(false);
    for (const auto& entry : BodyTypes()) {
        engine::GameObject* model = entry.get();
        if (!model) continue;
        const Character* character = model->GetComponent<Character>();
        if (!character) break;  // accepted with nothing shown
        const CharacterSO* so = character->characterSO.get();
        if (!so || so->age != age) continue;
        // A mesh body is tested first, so an equipped skin is not even looked up for it.
        if (so->isMeshBody) {
            // A complete mesh with its own animator replaces the shared one.
            if (engine::Animator* a = anim.get()) a->SetEnabled(false);
            if (engine::SkinnedMeshRenderer* r = renderer.get()) r->SetEnabled(false);
            // The old animator is switched off above, before this line drops the reference to it.
            // Show may return a copy, so the animator is read from its result and not from the
            // prepared model.
            anim = Show(*model).GetComponent<engine::Animator>();
            if (engine::Animator* a = anim.get()) a->SetEnabled(true);
        } else if (const auto skin = SkinManager::I().GetSkinFromCharacter(so)) {
            ChangeSkin(skin);
        } else {
            // Parts sit on the shared stick-man mesh, so the mesh and the body's own animator are
            // brought back after a mesh body or skin had hidden them.
            if (engine::SkinnedMeshRenderer* r = renderer.get()) r->SetEnabled(true);
            anim = GetComponent<engine::Animator>();
            if (engine::Animator* a = anim.get()) a->SetEnabled(true);
            Show(*model);
        }
        break;
    }
    if (engine::ParticleSystem* p = levelUpParticle.get()) p->Play();
    Bump();
    // The order matters: PickUpWeapon finds the character through activeType, which Show has just
    // set, and SetAnim then branches on the shootingMode that the weapon brings.
    PickUpWeapon();
    SetAnim();
}

// Skins match by asset identity, not by content. Only the model and animator change here; the
// bump, weapon and animator flags are left to the caller, as ChangeBody does them after its loop.
void CharacterBody::ChangeSkin(const std::shared_ptr<SkinSO>& skinSO) {
    if (engine::GameObject* shown = activeType.get()) shown->SetActive(false);
    for (const auto& entry : Skins()) {
        engine::GameObject* model = entry.get();
        if (!model) continue;
        const Skin* skin = model->GetComponent<Skin>();
        // The test for a missing asset also keeps a null argument from matching a skin that has
        // none.
        if (!skin || !skin->skinSO || skin->skinSO != skinSO) continue;
        if (engine::Animator* a = anim.get()) a->SetEnabled(false);
        if (engine::SkinnedMeshRenderer* r = renderer.get()) r->SetEnabled(false);
        anim = Show(*model).GetComponent<engine::Animator>();
        if (engine::Animator* a = anim.get()) a->SetEnabled(true);
        return;
    }
}

engine::GameObject& CharacterBody::Show(engine::GameObject& model) {
    engine::GameObject* shown = &model;
    if (BodyModels* set = models.get()) {
        shown = activeType.get();
        // Asking again for the model already shown reuses the copy in hand, so changing to the
        // same age twice takes only one copy from the set.
        if (!shown || shownModel_.get() != &model) {
            // The tween is stopped first, or it would go on scaling a copy that has already gone
            // back to the set.
            bump_.Kill();
            // A copy can go back only together with the prepared model it was made from, hence
            // both are checked.
            if (shown && shownModel_) set->Give(*shownModel_, *shown);
            shown = &set->Take(model, transform());
            // A throwing figure's release fires for whichever body shows it now.
            if (auto* thrower = shown->GetComponent<ThrowFromParent>()) thrower->CharacterBody = this;
        }
    }
    shown->SetActive(true);
    activeType = shown;
    shownModel_ = &model;
    return *shown;
}

void CharacterBody::Bump() {
    // The shown model pops, not the member: scaling the member would swell its capsule too and shove a
    // packed crowd against the walls.
    engine::GameObject* shown = activeType.get();
    if (!shown) return;
    engine::Transform& t = shown->transform();
    // 1.3 is an absolute scale, not a factor. A model resting at 1 grows to 1.3 in 0.08 s and
    // returns to 1 in another 0.08 s.
    const engine::Vector3 rest = t.localScale;
    engine::Ref<engine::Transform> ref(&t);
    engine::Ref<CharacterBody> self(this);
    // The callback may run after the model or the body is gone, so it holds checked references.
    // Storing the second half in bump_ lets Show stop whichever half is running.
    bump_ = engine::Tween::Scale(t, engine::Vector3{1.3f, 1.3f, 1.3f}, 0.08f).OnComplete([ref, rest, self] {
        if (!ref) return;
        engine::TweenHandle back = engine::Tween::Scale(*ref, rest, 0.08f);
        if (self) self->bump_ = back;
    });
}

// Tries weapons in rising priority, each accepted one replacing the last. With A remembered, B
// equipped and C picked up in this level, the body ends up holding C, or B if C has no slot. The
// return value is B in both cases: the equipped or default weapon, not necessarily the one held.
std::shared_ptr<WeaponSO> CharacterBody::PickUpWeapon() {
    Character* character = GetCharacterFromCurrentBody();
    const CharacterSO* so = character ? character->characterSO.get() : nullptr;
    if (!so) return nullptr;
    WeaponManager& catalogue = WeaponManager::I();
    Save::SaveManager& save = Save::SaveManager::I();

    const auto remembered = save.savedWeaponsForCharacters.find(so->type);
    if (remembered != save.savedWeaponsForCharacters.end())
        ChangeWeapon(catalogue.GetWeaponSOByType(remembered->second));

    // The weapon's own ChangeWeapon takes its shooting type, so a weapon refused for want of a slot
    // leaves the mode with the weapon still held.
    std::shared_ptr<WeaponSO> chosen = save.GetEquippedWeaponForCharacter(so);
    // If there is no default either, the null is ignored by ChangeWeapon and the remembered weapon
    // stays in the hand.
    if (!chosen) chosen = so->defaultWeaponSO;
    ChangeWeapon(chosen);

    const auto [picked, type] = catalogue.GetWeaponPickedUpInLevel(LevelManager::levelCount.get(), so->type);
    if (picked) ChangeWeapon(catalogue.GetWeaponSOByType(type));
    return chosen;
}

// Null is ignored, so a catalogue lookup can be passed in unchecked. The mode and currentWeapon
// change only after a slot has been found, which keeps the two in step.
void CharacterBody::ChangeWeapon(const std::shared_ptr<WeaponSO>& weaponSO) {
    if (!weaponSO) return;
    const auto& slots = Slots();
    const auto found = slots.find(weaponSO->type);
    if (found == slots.end() || !found->second) {
        engine::Debug::LogError(
            fmt::format("Weapon slot does not exist for type {}", engine::EnumName(weaponSO->type)));
        return;
    }
    if (SharedSlots()) {
        // The set's slot is the model; the hand holds a copy of the one slot shown.
        BodyModels* set = models.get();
        WeaponSlot* held = heldSlot_.get();
        // A copy of another type goes back before a new one is taken, so the hand holds one copy
        // at a time. A weapon of the same type keeps the copy and only updates the mode and
        // weapon.
        if (held && held->type != weaponSO->type) {
            const auto was = slots.find(held->type);
            // Giving back needs the prepared slot the copy came from; if that is gone, the copy is
            // merely hidden.
            if (was != slots.end() && was->second)
                set->Give(was->second->gameObject(), held->gameObject());
            else
                held->gameObject().SetActive(false);
            held = nullptr;
        }
        shootingMode = weaponSO->shootingType;
        if (!held) {
            engine::GameObject& hand = weaponSlotsParent ? *weaponSlotsParent : gameObject();
            held = set->Take(found->second->gameObject(), hand.transform()).GetComponent<WeaponSlot>();
            heldSlot_ = held;
        }
        if (held) held->gameObject().SetActive(true);
        currentWeapon = weaponSO;
        return;
    }
    // The body's own slots are all its children, so switching means hiding every other type and
    // showing one.
    for (const auto& [type, slot] : weaponSlots)
        if (slot && type != weaponSO->type) slot->gameObject().SetActive(false);
    shootingMode = weaponSO->shootingType;
    found->second->gameObject().SetActive(true);
    currentWeapon = weaponSO;
}

// Models and slots are shared independently: a set without a weaponSlotsParent supplies models
// while the body keeps its own slots.
bool CharacterBody::SharedSlots() const {
    const BodyModels* set = models.get();
    return set && set->weaponSlotsParent;
}

const std::map<WeaponType, engine::Ref<WeaponSlot>>& CharacterBody::Slots() const {
    return SharedSlots() ? models->weaponSlots : weaponSlots;
}

const WeaponSlot* CharacterBody::SlotOf(WeaponType type) const {
    if (SharedSlots()) {
        // The copy in the hand is used, not the set's prepared slot, because a shot has to leave
        // from this body.
        const WeaponSlot* held = heldSlot_.get();
        return held && held->type == type ? held : nullptr;
    }
    const auto slot = weaponSlots.find(type);
    return slot != weaponSlots.end() ? slot->second.get() : nullptr;
}

// Can be null, for instance before a model is shown, so callers bring their own fallback or skip
// the shot.
std::shared_ptr<WeaponSO> CharacterBody::GetCurrentWeapon() const {
    if (currentWeapon) return currentWeapon;
    const Character* character = GetCharacterFromCurrentBody();
    const CharacterSO* so = character ? character->characterSO.get() : nullptr;
    return so ? so->defaultWeaponSO : nullptr;
}

Character* CharacterBody::GetCharacterFromCurrentBody() const {
    engine::GameObject* shown = activeType.get();
    if (!shown) return nullptr;
    if (auto* character = shown->GetComponent<Character>()) return character;
    // A skin model carries no Character of its own but points to the one it dresses, so weapon
    // choice works the same for both kinds of model.
    if (const auto* skin = shown->GetComponent<Skin>()) return skin->character.get();
    return nullptr;
}

const std::vector<engine::Ref<engine::GameObject>>& CharacterBody::BodyTypes() const {
    const BodyModels* set = models.get();
    // The lists are not merged: a single entry of the body's own is enough to leave the set's list
    // out.
    return bodyTypes.empty() && set ? set->bodyTypes : bodyTypes;
}

const std::vector<engine::Ref<engine::GameObject>>& CharacterBody::Skins() const {
    const BodyModels* set = models.get();
    return skins.empty() && set ? set->skins : skins;
}

std::shared_ptr<CharacterSO> CharacterBody::GetCharacterSOFromCurrentBody() const {
    const Character* character = GetCharacterFromCurrentBody();
    return character ? character->characterSO : nullptr;
}

// Searches the prepared models, not the one on show, so the result may belong to a hidden model or
// to the shared set.
Character* CharacterBody::GetCharacterByCharacterType(Character::CharacterType type) const {
    for (const auto& entry : BodyTypes()) {
        engine::GameObject* model = entry.get();
        Character* character = model ? model->GetComponent<Character>() : nullptr;
        if (character && character->characterSO && character->characterSO->type == type) return character;
    }
    return nullptr;
}

// ---- shooting ----

void CharacterBody::StartShooting() {
    if (isDead || !gameObject().activeInHierarchy()) return;
    // The handle is kept so that PlayerDie can stop the routine.
    shootingRoutine = StartCoroutine(ShootingRoutine());
}

engine::Routine CharacterBody::ShootingRoutine() {
    // The first pass only waits. A weapon changed during a wait is the one fired when it ends, but
    // the wait already running is not shortened or extended.
    for (bool first = true;; first = false) {
        if (!first) {
            switch (shootingMode) {
                case ShootingType::Arrow:
                    ShootArrow();
                    break;
                case ShootingType::Shotgun:
                    ShootShotgun();
                    break;
                case ShootingType::Shoot:
                    ShootStraight();
                    break;
                default:
                    break;  // a throwing body fires at its animation's release
            }
        }
        co_await engine::WaitForSeconds{NextWait()};
    }
}

float CharacterBody::GetWaitTime() {
    const auto weapon = GetCurrentWeapon();
    const float base = weapon ? weapon->waitTime : 1.0f;
    waitTime = base - UpgradeManager::I().GetRemoteRateUpgradeAmount() * rateUpgradeLevel;
    const CrowdController& crowd = CrowdController::I();
    // The test for a positive amount avoids dividing by zero when a boost is on without a value.
    if (crowd.isFireRateBoosted && crowd.currentFireRateBoostAmount > 0) waitTime /= crowd.currentFireRateBoostAmount;
    waitTime = std::max(waitTime, kShortestWaitTime);
    return waitTime;
}

float CharacterBody::NextWait() {
    waitTime = GetWaitTime();
    const float r = engine::Random::Range(0.0f, randomizationPercentage);
    // The level end's wait replaces the whole calculation, including the floor and the random
    // part.
    if (CrowdController::I().isLevelEnd) return LevelEndController::I().levelEndFireWaitTime;
    // r is a percentage to take off: a wait of 0.8 with r at 10 becomes 0.72. This comes after the
    // floor, so a randomised wait can be a little under kShortestWaitTime.
    return isRandomized ? waitTime - r * waitTime / 100.0f : waitTime;
}

float CharacterBody::GetAnimationSpeed() {
    const auto weapon = GetCurrentWeapon();
    float speed = 1.2f;
    // The same upgrade term that shortens the wait is added here, so throws speed up with the
    // level: 1.2 plus 0.05 times 4 gives 1.4. Without a weapon the speed starts from 1.2 and takes
    // no upgrade.
    if (weapon) speed = weapon->animationSpeed + UpgradeManager::I().GetRemoteRateUpgradeAmount() * rateUpgradeLevel;
    const CrowdController& crowd = CrowdController::I();
    if (crowd.isFireRateBoosted) speed *= crowd.currentFireRateBoostAmount;
    animationSpeed = speed;
    return speed;
}

Projectile* CharacterBody::TakeShot(const engine::Transform* from) {
    const auto weapon = GetCurrentWeapon();
    if (!weapon || !weapon->projectile) return nullptr;
    Pool* pool = TarnwickPoolManager::I().GetPool("projectiles");
    engine::GameObject* shot = pool ? pool->Spawn(weapon->projectile) : &engine::Instantiate(weapon->projectile);
    if (!shot) return nullptr;
    const engine::Vector3 at = from ? from->position() : transform().position() + engine::Vector3{0, 1.2f, 0};
    shot->transform().SetPosition(at);
    // A pooled shot may still have the rotation of its last use, such as a pellet's yaw, so it is
    // reset.
    shot->transform().SetRotation(engine::Quaternion::identity());
    return shot->GetComponent<Projectile>();
}

void CharacterBody::RaiseFire() {
    auto& fire = SoundManager::onFire.get();
    if (fire.HasListeners()) fire.Invoke();
}

namespace {
void Replay(engine::GameObject& shot) {
    if (auto* ps = shot.GetComponent<engine::ParticleSystem>()) {
        // A pooled shot may come with its effect already played, so it is set back to the start
        // before playing.
        ps->Simulate(0, true, true);
        ps->Play();
    }
}
}  // namespace

void CharacterBody::ShootStraight() {
    // The throw animation also calls this, outside the shooting routine, so stopping that routine
    // is not enough and both conditions are tested here.
    if (!BodyManager::I().isShooting || isDead) return;
    const auto weapon = GetCurrentWeapon();
    if (!weapon) return;
    // A weapon held without a slot of its own (none is refused in play, but a scene may lack one)
    // fires from the body's own shoot point.
    const engine::Transform* from = shootPoint.get();
    // The start point falls back in steps: the slot's own point, then the body's, then 1.2 above
    // the body in TakeShot.
    if (const WeaponSlot* slot = SlotOf(weapon->type))
        if (slot->shootPoint) from = slot->shootPoint.get();
    Projectile* shot = TakeShot(from);
    if (!shot) return;
    shot->OnSpawn();
    Replay(shot->gameObject());
    RaiseFire();
}

void CharacterBody::ShootArrow() {
    const auto weapon = GetCurrentWeapon();
    if (!weapon || !weapon->projectile) return;
    // The shot is taken here and not through TakeShot, which would reset its rotation.
    Pool* pool = TarnwickPoolManager::I().GetPool("projectiles");
    engine::GameObject* shot = pool ? pool->Spawn(weapon->projectile) : &engine::Instantiate(weapon->projectile);
    if (!shot) return;
    // The arrow keeps the rotation the pool gives it.
    shot->transform().SetPosition(shootPoint ? shootPoint->position()
                                             : transform().position() + engine::Vector3{0, 1.2f, 0});
    RaiseFire();
    if (auto* p = shot->GetComponent<Projectile>()) p->OnSpawn();
}

void CharacterBody::ShootShotgun() {
    // TakeShot returns each pellet unrotated, so the turns give a fan 8 degrees wide. The fire
    // event is raised once per pellet, three times for a full volley.
    for (const float yaw : {-4.0f, 0.0f, 4.0f}) {
        Projectile* pellet = TakeShot(shootPoint.get());
        if (!pellet) return;
        pellet->OnSpawn();
        pellet->transform().Rotate({0, yaw, 0}, engine::Space::Self);
        Replay(pellet->gameObject());
        RaiseFire();
    }
}

// ---- every frame, contacts, death ----

void CharacterBody::Update() {
    // Only a throwing body is frozen before the level starts. This runs ahead of the death check,
    // so a dead body's animator keeps moving.
    if (engine::Animator* a = anim.get())
        a->speed = (GameControl::I().isLevelStarted || shootingMode != ShootingType::Throw) ? 1.0f : 0.0f;
    if (isDead) return;
    const Spawner& crowd = Spawner::I();
    const engine::GameObject* follower = crowd.roadFollow.get();
    if (follower && !CrowdController::I().isLevelEnd &&
        engine::Vector3::Distance(follower->transform().position(), crowd.MemberPosition(transform())) >
            kFallBehindDistance)
        PlayerDie();
}

void CharacterBody::OnTriggerEnter(engine::Collider& other) {
    if (isDead) return;
    engine::GameObject& hit = other.gameObject();
    if (auto* enemy = hit.GetComponent<EnemyBase>()) {
        // An enemy that is already dying costs no member; a live one is traded one for one.
        if (enemy->isDead()) return;
        PlayerDie();
        enemy->Die();
        return;
    }
    if (hit.GetComponent<CollectibleEnemy>()) {
        hit.SetActive(false);
        Spawner::I().AddNewStack(1);
        auto& ally = SoundManager::onCollectAlly.get();
        if (ally.HasListeners()) ally.Invoke();
        return;
    }
    if (hit.CompareTag("Obstacle")) PlayerDie();
}

void CharacterBody::SetAnim() {
    engine::Animator* a = anim.get();
    if (!a) return;
    switch (shootingMode) {
        case ShootingType::Throw:
            a->SetBool("Shoot", false);
            a->SetBool("Throw", true);
            // The speed is written only when SetAnim runs, so it has to be called again after the
            // level starts or the fire rate changes, or the throw keeps its old speed.
            a->SetFloat("ThrowSpeed", GameControl::I().isLevelStarted ? GetAnimationSpeed() : 0.0f);
            break;
        case ShootingType::Arrow:
        case ShootingType::Shoot:
        case ShootingType::Shotgun:
            a->SetBool("Throw", false);
            a->SetBool("Shoot", true);
            break;
        case ShootingType::LevelEnd: {
            a->SetTrigger("LevelEnd");
            const auto weapon = GetCurrentWeapon();
            // LevelEnd lasts for one call: the shooting routine fires nothing in that mode, so the
            // weapon's own mode is put back as soon as the trigger is set.
            shootingMode = weapon ? weapon->shootingType : ShootingType::Throw;
            break;
        }
        case ShootingType::Magic:
        case ShootingType::Idle:
            break;
    }
}

void CharacterBody::PlayerDie() {
    // The fall-behind check and a bullet can both reach a body that is already dying.
    if (isDead) return;
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
    if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* man = GetComponent<StickMan>()) man->isDead = true;
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->velocity = engine::Vector3::zero();
    if (shootingRoutine) StopCoroutine(shootingRoutine);

    // Most members never die: their burst is made when first needed, not with every member of a gate.
    if (!dieParticle && dieParticleTemplate) {
        engine::GameObject& burst = engine::Instantiate(dieParticleTemplate, &transform());
        burst.name = dieParticleTemplate->name();
        dieParticle = burst.GetComponent<engine::ParticleSystem>();
    }
    if (engine::ParticleSystem* p = dieParticle.get()) p->Play();
    if (engine::Animator* a = anim.get()) a->SetBool("Dead", true);
    if (engine::SkinnedMeshRenderer* r = renderer.get()) {
        // The member may be gone before the 0.3 s fade ends, so the tween checks a reference. Only
        // the shared mesh turns grey, not a mesh body or skin shown in its place.
        engine::Ref<engine::SkinnedMeshRenderer> ref(r);
        engine::Tween::ToColor(
            r, [ref] { return ref ? ref->material().color : engine::Color::white(); },
            [ref](engine::Color c) {
                if (ref) ref->material().color = c;
            },
            engine::Color::grey(), 0.3f);
    }

    // Set before the crowd is told, so a call that leads back into PlayerDie returns at the guard.
    isDead = true;
    Spawner::I().DestroyOnTouch(gameObject());
    // Also drops roster entries whose body no longer exists. Code that walks the roster must not
    // keep an iterator across a call to PlayerDie.
    std::erase_if(BodyManager::I().bodies,
                  [this](const engine::Ref<CharacterBody>& b) { return !b || b.get() == this; });
    CrowdController::I().CheckTotalCount();
    StartCoroutine(HideAfterDeath());
}

engine::Routine CharacterBody::HideAfterDeath() {
    // The delay leaves time for the burst and the fade, and does not stretch when game time is
    // slowed or paused.
    co_await engine::WaitForSecondsRealtime{2.0f};
    gameObject().SetActive(false);
}

void ThrowFromParent::Throw() {
    // The member has the same name as the class, so the type needs the leading colons. The link is
    // renewed by Show when a copy changes hands; without one the throw fires nothing.
    if (::CharacterBody* body = CharacterBody.get()) body->ShootStraight();
}
