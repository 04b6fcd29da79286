#pragma once
// The showcase after a won level of the weapon or pet picked up in it: a second camera and canvas show
// the item turning on a stand, with its name, particles, a claim (a rewarded video) and a decline
// after 2 s, which may open the shop on the item's tab.
//
// Scene fields:
//   objectsToShow                     list of ObjectToShowProperties, the showable items; every
//                                     weapon entry's stand carries an ObjectShowUIPlayer
//   showObjectCanvas, showObjectCamera  Ref<GameObject>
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
class ObjectShowUIPlayer;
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

class ObjectShowOnUI final : public utility::singleton::Singleton<ObjectShowOnUI> {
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
    // After the item was kept by its claim button: the showcase closes.
    void ClaimButton();
    // The decline: the showcase closes, and the shop opens on the item's tab when redirecting.
    void NoThanksButton();
    // Whether the showcase is open (between its opening and a claim or decline).
    bool isShowing() const { return showing_; }
    void ClearCollectedObjectDatas();
    void OnLevelStart() { ClearCollectedObjectDatas(); }

  protected:
    void Start() override;

  private:
    engine::Routine OpenShowcase(engine::Ref<engine::Transform> shown);
    engine::Routine DressAgain(engine::Ref<ObjectShowUIPlayer> player, std::shared_ptr<WeaponSO> weapon,
                               bool isCharacter);
    void Close();
    bool showing_ = false;
};
