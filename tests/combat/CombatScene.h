#pragma once
// The crowd tests' level scene built from the shipped catalogue: members showing the models and weapons
// of the shared set, the weapon and skin catalogues; with helpers that stand enemies ahead.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../crowd/CrowdScene.h"
#include "combat/EnemyBase.h"
#include "combat/Projectile.h"
#include "combat/WeaponManager.h"
#include "combat/WeaponSO.h"
#include "content/Catalogue.h"
#include "content/CatalogueTemplates.h"
#include "evolution/Skin.h"
#include "framework/LevelManager.h"
#include "framework/Score.h"
#include "platform/Files.h"

namespace combattest {

inline std::shared_ptr<const content::Catalogue> ShippedCatalogue() {
    static const auto catalogue = content::LoadCatalogue([](const std::string& relative) {
        return engine::ReadTextFile(std::string(ERACROWD_ASSETS_DIR) + "/" + relative);
    });
    return catalogue;
}

struct CombatOptions {
    int members = 1;
    int year = 0;  // the first age: stone throwers
    bool startRun = true;
    bool shooting = false;                              // the crowd's own fire, off so a test's shots are the only ones
    std::function<void(crowdtest::CrowdScene&)> first;  // before the managers
    std::function<void(crowdtest::CrowdScene&)> before;  // before the first frame
};

struct CombatScene {
    std::shared_ptr<const content::Catalogue> cat = ShippedCatalogue();
    std::unique_ptr<crowdtest::CrowdScene> s;
    Score* score = nullptr;

    explicit CombatScene(CombatOptions o = {}) {
        // The level builder makes its members, pools and catalogues from the active catalogue.
        content::SetActiveCatalogue(cat);
        crowdtest::Options opts;
        opts.members = o.members;
        opts.year = o.year;
        opts.startRun = o.startRun;
        opts.beforeManagers = o.first;
        opts.beforeFirstFrame = o.before;
        s = std::make_unique<crowdtest::CrowdScene>(opts);
        score = s->parts.score.get();
        if (!o.shooting) BodyManager::I().StopShooting();
    }

    engine::Engine& engine() { return s->engine; }
    CharacterBody& Body(int i = 0) {
        return *s->spawner->activeObjects.at(static_cast<std::size_t>(i))->GetComponent<CharacterBody>();
    }

    // An enemy of the catalogue `z` units down the road at `x`, facing the crowd.
    EnemyBase& Enemy(const std::string& name, float z, float x = 0) {
        engine::GameObject& go = engine::Instantiate(cat->enemyTemplates.at(name), engine::Vector3{x, 0, z},
                                                     engine::Quaternion::Euler(0, 180, 0));
        return *go.GetComponent<EnemyBase>();
    }
    // Every shot in the air.
    int Flying() { return static_cast<int>(engine().FindObjectsOfType<Projectile>().size()); }
};

}  // namespace combattest
