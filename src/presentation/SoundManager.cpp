#include "presentation/SoundManager.h"

#include "platform/Engine.h"

namespace {

void Play(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.get()) s->Play();
}

// Shots and hits layer on top of each other up to the burst limit, instead of cutting the last one off.
void Layer(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.get()) s->PlayOneShot(s->clip);
}

// One leaky counter: a slot drains every 0.15 s of frame time while any is taken.
void Drain(int& count, float& timer) {
    if (count <= 0) return;
    timer += engine::Time::deltaTime();
    if (timer >= 0.15f) {
        timer = 0;
        --count;
    }
}

}  // namespace

void SoundManager::Start() {
    onButtonClick->Add(this, [this] { Play(buttonClick); });
    onLevelWin->Add(this, [this] { Play(levelWin); });
    onGate->Add(this, [this] { Play(gate); });
    onCollectAlly->Add(this, [this] { Play(collectAllySound); });
    onEnemyDeath->Add(this, [this] { Play(enemyDeath); });
    onBarrelExplosion->Add(this, [this] { Play(barrelExplosion); });
    onchangeAge->Add(this, [this](bool isUpgradeAge) { Play(isUpgradeAge ? upgradeAge : downgradeAge); });
    onHit->Add(this, [this](WeaponSoundType type) { PlayHit(type); });
    onFire->Add(this, [this] { PlayFire(); });
    onObstacleButton->Add(this, [this] { PlayObstacleButton(); });
    attached_ = true;
}

void SoundManager::OnDestroy() {
    if (!attached_) return;
    onButtonClick->RemoveAll(this);
    onLevelWin->RemoveAll(this);
    onGate->RemoveAll(this);
    onCollectAlly->RemoveAll(this);
    onEnemyDeath->RemoveAll(this);
    onBarrelExplosion->RemoveAll(this);
    onchangeAge->RemoveAll(this);
    onHit->RemoveAll(this);
    onFire->RemoveAll(this);
    onObstacleButton->RemoveAll(this);
    attached_ = false;
}

void SoundManager::Update() {
    Drain(fireSoundIndex, fireSoundTimer);
    Drain(hitSoundIndex, hitSoundTimer);
}

void SoundManager::PlayObstacleButton() { Play(obstacleButton); }

void SoundManager::PlayFire() {
    if (fireSoundIndex >= maxFireSoundCount) return;
    Layer(fire);
    ++fireSoundIndex;
}

void SoundManager::PlayHit(WeaponSoundType type) {
    if (hitSoundIndex >= maxHitSoundCount) return;
    switch (type) {
        case WeaponSoundType::Arrow:
            Layer(arrowHit);
            break;
        case WeaponSoundType::Rifle:
            Layer(rifleHit);
            break;
        case WeaponSoundType::Shotgun:
            Layer(shotgunHit);
            break;
        case WeaponSoundType::Laser:
            Layer(laserHit);
            break;
    }
    // A kind outside the four plays nothing but still takes its slot.
    ++hitSoundIndex;
}
