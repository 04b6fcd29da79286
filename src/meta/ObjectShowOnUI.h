#pragma once
// The showcase after a won level of the weapon or pet picked up in it. So far:
// the records of what was collected, their clearing, and the choice of what to
// show, with the pet's showcase.
//
// Scene fields:
//   objectsToShow                     list of ObjectToShowProperties, the
//   showable items showObjectCanvas, showObjectCamera  Ref<GameObject>
//   showParticles                     list of Ref<GameObject>
//   gunNameText, gunExplanationText   Ref<Text>
//   weaponBackgroundSprite, petBackgroundSprite   sprite names
//   panelBackgroundImage              Ref<Image>
//   noThanksButton, weaponClaimButton, petClaimButton   Ref<GameObject>
#include <memory>
#include <string>
#include <vector>

#include "combat/WeaponType.h"
#include "framework/Singleton.h"
#include "pets/PetType.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Character;
class WeaponSO;

class CollectedWeaponData {
  public:
    std::shared_ptr<WeaponSO> weaponSO;
    engine::Ref<Character> characterCollected;
    bool isCharacter = true;
};

class ObjectToShowProperties {
  public:
    bool isPet = false;
    engine::Ref<engine::Transform> objectToShow;
    std::vector<engine::Ref<engine::Transform>> weaponToShow;
    WeaponType weaponType = WeaponType::Stone;
    PetType petType = PetType::Normal;
};

class ObjectShowOnUI : public utility::singleton::Singleton<ObjectShowOnUI> {
  public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    std::vector<ObjectToShowProperties> objectsToShow;
    engine::Tween rotation;
    GameObjectRef showObjectCanvas;
    GameObjectRef showObjectCamera;
    std::vector<GameObjectRef> showParticles;
    GameObjectRef normalUICanvas;
    engine::Ref<engine::Text> gunNameText;
    engine::Ref<engine::Text> gunExplanationText;
    std::string weaponBackgroundSprite;
    std::string petBackgroundSprite;
    engine::Ref<engine::Image> panelBackgroundImage;
    CollectedWeaponData collectedWeaponData;
    GameObjectRef noThanksButton;
    GameObjectRef weaponClaimButton;
    GameObjectRef petClaimButton;
    bool isWeaponCollected = false;
    bool isPetCollected = false;
    PetType collectedPetType = PetType::Normal;
    bool isRedirectingToShop = false;

    void SetCollectedWeaponData(std::shared_ptr<WeaponSO> weaponSO, bool isCharacter, bool isRedirecting);
    void SetCollectedPetData(PetType petType, bool isRedirecting);
    // After a win: the pet if one was collected (unless it was claimed before),
    // else the weapon.
    void ShowIfAnyObjectCollected();
    void ShowObjectOnUI(const WeaponSO& weaponSO, bool isCharacter);
    void ShowObjectOnUI(PetType petType);
    void ClearCollectedObjectDatas();
    void OnLevelStart() { ClearCollectedObjectDatas(); }

  protected:
    void Start() override;

  private:
    engine::Routine OpenShowcase(engine::Ref<engine::Transform> shown);
};
