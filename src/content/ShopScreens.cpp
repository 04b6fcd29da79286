/*
 * Builds the upgrade cards, the shop page with its 3D display, and the year offer, then hands the
 * parts to UpgradeManager, ShopManager and OfferUI as pointers. The catalogues are read while
 * building, so they must be set before these functions run. Clicks travel back through listeners:
 * those of the cards and the shop hold a Ref and do nothing once their manager is gone. Many parts
 * start hidden, and the pointers stored here are how the managers reach them.
 */
#include "content/ShopScreens.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ads/ShopRewardedButton.h"
#include "ads/UpgradeRewardedButton.h"
#include "ads/YearOfferRewardedButton.h"
#include "combat/WeaponSO.h"
#include "content/Catalogue.h"
#include "content/ShopCatalogue.h"
#include "content/UiBuild.h"
#include "evolution/CharacterSO.h"
#include "evolution/OfferUI.h"
#include "evolution/Skin.h"
#include "framework/UIManager.h"
#include "meta/ShopItems.h"
#include "meta/ShopManager.h"
#include "meta/UpgradeManager.h"
#include "pets/PetObject.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/SaveStore.h"
#include "platform/Template.h"
#include "platform/UI.h"
#include "platform/UIEvents.h"
#include "presentation/UIEffects.h"
#include "presentation/UIMotion.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace content::ui;

// Bottom middle of the parent, measured to the object's own centre: a button 180 high at y = 100
// covers 10 to 190.
constexpr Anchor kBottom{{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}};
constexpr Color kCard{0.16f, 0.2f, 0.32f, 0.92f};
constexpr Color kGrey{0.45f, 0.47f, 0.52f, 1};
constexpr Color kGold{1.0f, 0.82f, 0.2f, 1};

// The loading indicator a rewarded button shows while no video is available: a turning ring.
engine::TemplateRef SpinnerTemplate() {
    // Made on the first call and shared by every rewarded button afterwards, so a change to it
    // shows on all of them.
    static engine::TemplateRef t = engine::MakeTemplate("AdSpinner", [](GameObject& root) {
        auto& rt = engine::RectTransform::Of(root);
        rt.SetSizeDelta({70, 70});
        auto& ring = root.AddComponent<engine::Image>();
        ring.sprite = "ring";
        ring.color = Color{1, 1, 1, 0.9f};
        ring.type = engine::ImageType::Filled;
        ring.fillMethod = engine::FillMethod::Radial360;
        // The missing quarter is what makes the turning visible; a full ring would look still.
        ring.SetFillAmount(0.75f);
        // The ring must not take the pointer from what lies under it.
        ring.raycastTarget = false;
        root.AddComponent<UITurn>();
    });
    return t;
}

// The year upgrade's burst at the crowd: golden sparks, gone after two seconds.
engine::TemplateRef LevelUpTemplate() {
    // One template for all calls, like the spinner's.
    static engine::TemplateRef t = engine::MakeTemplate("LevelUpFX", [](GameObject& root) {
        root.transform().localScale = {2, 2, 2};
        auto& burst = root.AddComponent<engine::ParticleSystem>();
        burst.main().duration = 0.4f;
        burst.main().startLifetime = 0.9f;
        burst.main().startSpeed = 6;
        burst.main().startSize = 1.4f;
        burst.main().startColor = Color{1.0f, 0.85f, 0.25f, 1};
        burst.main().playOnAwake = true;
        // Sparks are emitted for 0.4 s and live 0.9 s, so the last is gone after about 1.3 s and
        // the object is not removed while any still shows.
        root.AddComponent<SelfDestruct>().seconds = 2.0f;
    });
    return t;
}

// ---- the upgrade cards ----

struct UpgradeCardLook {
    // Chooses both the click's action and the set of UpgradeManager pointers the card fills.
    UpgradeType type;
    const char* key;     // object names: "<key>PriceText", "<key>LevelText"
    const char* method;  // button names: "Upgrade<method>Button", "Upgrade<method>RewardedButton"
    const char* title;
    Color colour;
};

// Makes one card as a frame button with the paid and the rewarded button as its children, then
// stores the pieces in the manager's fields for that upgrade. `x` is the card's offset from the
// middle of the parent.
void UpgradeCard(GameObject& parent, UpgradeManager& upgrades, const UpgradeCardLook& look, float x) {
    // Held by the click listener instead of the reference, so a click after the manager's end can
    // be noticed and dropped.
    engine::Ref<UpgradeManager> ref(upgrades);
    // The frame: the parent button, locked together with the paid one.
    engine::Button& frame =
        MakeButton(std::string(look.key) + "UpgradeCard", parent, kBottom, {x, 330}, {196, 250}, "", kCard);
    GameObject& card = frame.gameObject();
    Label(std::string(look.key) + "UpgradeTitle", card, kTop, {0, -8}, {190, 50}, look.title, 30);

    engine::Button& paid = MakeButton(std::string("Upgrade") + look.method + "Button", card, kBottom, {0, 100},
                                      {180, 180}, "", look.colour);
    GameObject& p = paid.gameObject();
    Label(std::string(look.key) + "LevelCaption", p, kTop, {-28, -10}, {90, 50}, "Lv", 34);
    engine::Text& level = Label(std::string(look.key) + "LevelText", p, kTop, {32, -10}, {90, 50}, "1", 40);
    GameObject& coin = UiObject(std::string(look.key) + "PriceCoin", p, kBottom, {-55, 45}, {44, 44});
    auto& coinImage = coin.AddComponent<engine::Image>();
    coinImage.sprite = "coin";
    coinImage.raycastTarget = false;
    engine::Text& price = Label(std::string(look.key) + "PriceText", p, kBottom, {22, 45}, {120, 56}, "0", 42);
    // The type is copied into the listener because `look` refers to an array local to
    // BuildUpgradeCards, which is gone by the time anyone clicks.
    paid.onClick.Add(&upgrades, [ref, type = look.type] {
        UpgradeManager* u = ref.get();
        if (!u) return;
        switch (type) {
            case UpgradeType::Year:
                u->UpgradeYear();
                break;
            case UpgradeType::Count:
                u->UpgradeCount();
                break;
            case UpgradeType::Rate:
                u->UpgradeFireRate();
                break;
            case UpgradeType::Damage:
                u->UpgradeDamage();
                break;
            case UpgradeType::Income:
                u->UpgradeIncome();
                break;
        }
    });

    // Over the price while the upgrade is locked: the same upgrade for a video.
    engine::Button& rewarded = MakeButton(std::string("Upgrade") + look.method + "RewardedButton", card, kBottom,
                                          {0, 55}, {180, 90}, "", kGreen);
    // The paid button's lower edge is 10 above the card's, and its price is centred 45 above that.
    // This button is centred at the resulting 55, so it covers the price while the level above
    // stays in view.
    Label(std::string(look.key) + "RewardedLabel", rewarded.gameObject(), kStretch, {0, 0}, {0, 0}, "\u25b6 FREE", 38);
    auto& ad = rewarded.gameObject().AddComponent<UpgradeRewardedButton>();
    ad.upgradeType = look.type;
    ad.spinner = SpinnerTemplate();
    // Hidden until needed; the switch below gives the manager its pointer along with the others.
    rewarded.gameObject().SetActive(false);

    // Each case fills the same six pointers for its own upgrade. A new UpgradeType needs a case
    // here, one in the click listener and an entry in BuildUpgradeCards, or its fields stay unset.
    switch (look.type) {
        case UpgradeType::Year:
            upgrades.yearUpgradeBtnParent = &frame, upgrades.yearUpgradeBtn = &paid;
            upgrades.yearUpgradeBtnRewarded = &rewarded, upgrades.yearUpgradeBtnTr = &card.transform();
            upgrades.yearPriceText = &price, upgrades.yearLevelText = &level;
            break;
        case UpgradeType::Count:
            upgrades.countUpgradeBtnParent = &frame, upgrades.countUpgradeBtn = &paid;
            upgrades.countUpgradeBtnRewarded = &rewarded, upgrades.countUpgradeBtnTr = &card.transform();
            upgrades.countPriceText = &price, upgrades.countLevelText = &level;
            break;
        case UpgradeType::Rate:
            upgrades.rateUpgradeBtnParent = &frame, upgrades.rateUpgradeBtn = &paid;
            upgrades.rateUpgradeBtnRewarded = &rewarded, upgrades.rateUpgradeBtnTr = &card.transform();
            upgrades.ratePriceText = &price, upgrades.rateLevelText = &level;
            break;
        case UpgradeType::Damage:
            upgrades.damageUpgradeBtnParent = &frame, upgrades.damageUpgradeBtn = &paid;
            upgrades.damageUpgradeBtnRewarded = &rewarded, upgrades.damageUpgradeBtnTr = &card.transform();
            upgrades.damagePriceText = &price, upgrades.damageLevelText = &level;
            break;
        case UpgradeType::Income:
            upgrades.incomeUpgradeBtnParent = &frame, upgrades.incomeUpgradeBtn = &paid;
            upgrades.incomeUpgradeBtnRewarded = &rewarded, upgrades.incomeUpgradeBtnTr = &card.transform();
            upgrades.incomePriceText = &price, upgrades.incomeLevelText = &level;
            break;
    }
}

// ---- the shop ----

// Shop models stand far below the road, where only the shop's camera looks.
constexpr engine::Vector3 kStageAt{0, -500, 0};

// Sets the layer on the object and everything below it, since a child does not take it from its
// parent. Call it once the children are attached; those added later need their own call.
void OnModelLayer(GameObject& go) {
    go.layer = engine::Layers::UIModels;
    for (engine::Transform* child : go.transform().children()) OnModelLayer(child->gameObject());
}

// "cube" has no test of its own and comes out of the fallback. "figure" never gets here, as
// ItemModel handles it first.
engine::PrimitiveType Primitive(const std::string& model) {
    if (model == "sphere") return engine::PrimitiveType::Sphere;
    if (model == "capsule") return engine::PrimitiveType::Capsule;
    if (model == "cylinder") return engine::PrimitiveType::Cylinder;
    return engine::PrimitiveType::Cube;
}

// Builds the display model of one item as a child of its tab's platform. A figure has a fixed size
// and stands on the disc, and `size` is not used for it; the other shapes take their size from the
// item and are scaled to fit.
GameObject& ItemModel(const ShopItemDef& d, engine::Transform& platform) {
    GameObject& go = engine::CreateGameObject("Model_" + d.asset);
    go.transform().SetParent(&platform, false);
    if (d.model == "figure") {
        auto& body = go.AddComponent<engine::SkinnedMeshRenderer>();
        body.mesh.primitive = engine::PrimitiveType::Capsule;
        body.mesh.size = {0.7f, 2.0f, 0.5f};
        // Half the height of 2, which puts the feet at the object's origin. Raising the object by
        // 0.15, half the disc's thickness of 0.3, then stands it on the disc's top.
        body.mesh.center = {0, 1.0f, 0};
        body.SetSharedMaterial(engine::Material::Create(d.name, d.colour));
        go.transform().localPosition = {0, 0.15f, 0};
        // Head-gear in the accent colour, so packs differ by more than their colour.
        GameObject& hat = engine::CreateGameObject("Model_" + d.asset + "_Hat");
        hat.transform().SetParent(&go.transform(), false);
        // The body ends at 2.0 and the hat, 0.2 thick, reaches from 1.95 to 2.15, so the two
        // overlap slightly and leave no gap.
        hat.transform().localPosition = {0, 2.05f, 0};
        auto& hatMesh = hat.AddComponent<engine::MeshRenderer>();
        hatMesh.mesh.primitive = engine::PrimitiveType::Cylinder;
        hatMesh.mesh.size = {0.55f, 0.2f, 0.55f};
        hatMesh.SetSharedMaterial(engine::Material::Create(d.name + " accent", d.accent));
    } else {
        auto& mesh = go.AddComponent<engine::MeshRenderer>();
        mesh.mesh.primitive = Primitive(d.model);
        mesh.mesh.size = d.size;
        mesh.SetSharedMaterial(engine::Material::Create(d.name, d.colour));
        // Small things are shown larger than life, so a pistol fills the display as a character does;
        // nothing grows wider than the platform.
        const float widest = std::max({d.size.x, d.size.y, d.size.z, 0.1f});
        // The smallest limit wins: 1.8 at most, 2.2 across the longest side, 1.5 in height. A 1 x
        // 1 x 1 shape gets 1.5; one 4 long and 1 high gets 2.2 / 4 = 0.55. The floors of 0.1 keep
        // a size of zero from dividing by zero.
        const float scale = std::min({1.8f, 2.2f / widest, 1.5f / std::max(d.size.y, 0.1f)});
        go.transform().localScale = {scale, scale, scale};
        // Disc top, plus half the scaled height, plus a gap of 0.25. For the unit shape at scale
        // 1.5 that is 0.15 + 0.75 + 0.25 = 1.15, with its underside at 0.4.
        go.transform().localPosition = {0, 0.15f + d.size.y * 0.5f * scale + 0.25f, 0};
        // Boxes wider than they are tall are tilted by 15 degrees; everything else stays upright.
        go.transform().SetLocalEulerAngles({0, 0, d.model == "cube" && d.size.x > d.size.y ? 15.0f : 0.0f});
        // Things float over their display and bob; characters stand on it.
        go.AddComponent<ShopObjectAnimation>();
    }
    // Has to come after the hat is attached, or the shop's camera would not draw it.
    OnModelLayer(go);
    go.SetActive(false);
    return go;
}

// The data asset an item stands for, under the same save name the catalogue's own asset has.
class StandInAsset : public ItemSOBase {
  public:
    StandInAsset(std::string assetName, std::string_view typeName) : typeName_(typeName) {
        name = std::move(assetName);
    }
    std::string_view TypeName() const override { return typeName_; }

  private:
    // A view, not a copy: the text passed in must outlive the asset, as a string literal does.
    std::string_view typeName_;
};

// The catalogue's own asset of that name, when the catalogue is loaded; a stand-in with the same
// save name otherwise (a test scene without the catalogue).
template <typename T>
std::shared_ptr<T> CatalogueAsset(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    // Empty entries are skipped and the first match wins. Null tells MakeItem to create its own
    // replacement.
    for (const auto& asset : list)
        if (asset && asset->name == name) return asset;
    return nullptr;
}

// The category picks the item's class and where its asset comes from; the fields common to all are
// filled at the end. The asset's name is `d.asset` whether it was found or made here, and the text
// for the player is `d.name`.
std::shared_ptr<ShopItemBase> MakeItem(const ShopItemDef& d) {
    const Catalogue& cat = ActiveCatalogue();
    std::shared_ptr<ShopItemBase> item;
    switch (d.category) {
        case ItemCategory::Age: {
            item = std::make_shared<AgeShopItem>();
            if (auto pack = CatalogueAsset(cat.skinPacks, d.asset))
                item->itemSO = pack;
            else
                item->itemSO = std::make_shared<StandInAsset>(d.asset, "SkinPackObject");
            break;
        }
        case ItemCategory::Weapon: {
            item = std::make_shared<WeaponShopItem>();
            auto weapon = CatalogueAsset(cat.weapons, d.asset);
            if (!weapon) {
                weapon = std::make_shared<WeaponSO>();
                // Both names are needed: the first identifies the weapon, the second is what is
                // displayed.
                weapon->name = d.asset;
                weapon->displayName = d.name;
            }
            item->itemSO = weapon;
            break;
        }
        case ItemCategory::Pet: {
            // The catalogue is not searched for pets. Each is made here, with its type read from
            // the asset name; ParseShopCatalogue admits only names that parse, so Normal is just
            // the fallback for definitions from elsewhere.
            item = std::make_shared<PetShopItem>();
            auto pet = std::make_shared<PetObject>();
            pet->name = d.asset;
            pet->petType = engine::ParseEnum<PetType>(d.asset).value_or(PetType::Normal);
            item->itemSO = pet;
            break;
        }
        case ItemCategory::Rare: {
            // Kept under its own type until the index is set, because the base class pointer
            // `item` does not offer that field.
            auto rare = std::make_shared<RareShopItem>();
            rare->rareCharacterIndex = d.rareCharacterIndex;
            auto character = CatalogueAsset(cat.characters, d.asset);
            if (!character) {
                character = std::make_shared<CharacterSO>();
                character->name = d.asset;
                character->displayName = d.name;
            }
            rare->itemSO = character;
            item = rare;
            break;
        }
    }
    // Relies on the switch having made an item: a new ItemCategory without a case would leave this
    // pointer null.
    item->itemName = d.name;
    item->itemCategory = d.category;
    item->levelNeed = d.levelNeed;
    item->itemSprite = "round";
    return item;
}

// `type` must be spelled exactly like an ItemCategory value, since BuildShopScreen parses it and
// uses the result unchecked. It also goes into object names, the background sprite's name and the
// argument of TabClick.
struct TabSpec {
    const char* type;
    const char* caption;
    Color platform;
};
// Same order as ShopCatalogue::tabs, because one index reads both. Swapping two rows here alone
// would put weapons under the pets' header.
constexpr TabSpec kTabs[4] = {{"Age", "Ages", {0.85f, 0.55f, 0.25f, 1}},
                              {"Weapon", "Weapons", {0.55f, 0.6f, 0.7f, 1}},
                              {"Pet", "Pets", {0.35f, 0.75f, 0.45f, 1}},
                              {"Rare", "Rare", {0.7f, 0.45f, 0.9f, 1}}};
// Two rows of four, as Card lays them out.
constexpr int kCards = 8;

// Four bars around a card: the select frame.
GameObject& SelectFrame(GameObject& card, const std::string& name, Vector2 size) {
    // The top and bottom bars are longer by one thickness at each end, to close the corners: a
    // card 225 x 260 gets two bars of 241 x 8 and two of 8 x 260. The bars hang under one object,
    // so switching that on or off shows or hides the whole frame.
    GameObject& frame = UiObject(name, card, kStretch, {0, 0}, {0, 0});
    const float t = 8;
    struct Bar {
        Anchor a;
        Vector2 size;
    } bars[] = {{kTop, {size.x + 2 * t, t}},
                {{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}}, {size.x + 2 * t, t}},
                {kLeftMiddle, {t, size.y}},
                {{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}, {t, size.y}}};
    for (const Bar& b : bars) {
        GameObject& bar = UiObject(name + "Bar", frame, b.a, {0, 0}, b.size);
        auto& img = bar.AddComponent<engine::Image>();
        img.color = kGold;
        img.raycastTarget = false;
    }
    frame.SetActive(false);
    return frame;
}

// Makes an empty, hidden card in the grid and collects its parts in a ShopItemContainer. The index
// runs along the rows: 5 is column 1 of row 1, at x = -360 + 240 = -120 and y = -700 - 290 = -990.
ShopItemContainer& Card(GameObject& area, int index) {
    const int col = index % 4, row = index / 4;
    const Vector2 size{225, 260};
    engine::Button& button =
        MakeButton("ShopCard" + std::to_string(index), area, kTop,
                   {-360.0f + 240.0f * static_cast<float>(col), -700.0f - 290.0f * row}, size, "", kCard);
    GameObject& go = button.gameObject();
    auto& card = go.AddComponent<ShopItemContainer>();
    // The button's own image doubles as the card's background, so it has to exist before this
    // lookup.
    card.itemBackground = go.GetComponent<engine::Image>();
    card.notSelectedItemBackground = "card";
    card.selectedItemBackground = "card_selected";
    card.boughtItemBackground = "card_bought";
    GameObject& picture = UiObject("ShopCard" + std::to_string(index) + "Picture", go, kTop, {0, -30}, {150, 150});
    auto& pic = picture.AddComponent<engine::Image>();
    pic.sprite = "round";
    // Pictures and shades on the card leave pointer hits to the button they lie on.
    pic.raycastTarget = false;
    card.itemImage = &pic;
    card.itemNameText = &Label("ShopCard" + std::to_string(index) + "Name", go, kBottom, {0, 38}, {215, 60}, "", 30);
    GameObject& lock = UiObject("ShopCard" + std::to_string(index) + "Lock", go, kTop, {0, -65}, {120, 60});
    auto& lockBg = lock.AddComponent<engine::Image>();
    lockBg.color = Color{0, 0, 0, 0.75f};
    lockBg.raycastTarget = false;
    Label("ShopCard" + std::to_string(index) + "LockLabel", lock, kStretch, {0, 0}, {0, 0}, "LOCKED", 26);
    card.lockIcon = &engine::RectTransform::Of(lock);
    card.selectFrame = &engine::RectTransform::Of(SelectFrame(go, "ShopCard" + std::to_string(index) + "Frame", size));
    go.SetActive(false);
    return card;
}

// ---- the level offer ----

const char* kAgeCaptions[23] = {"Tribe",      "Vikings",  "Hoplites",    "Hunters",     "Crossbows", "Ninjas",
                                "Musketeers", "Officers", "Mafia",       "Flamers",     "Gangsters", "Psychos",
                                "Swat",       "Marines",  "Sci-fi",      "Robots",      "Starmen",   "Lasers",
                                "Mages",      "Troopers", "Night count", "Desert king", "Wizard"};

}  // namespace

void BuildUpgradeCards(GameObject& beforeStart, UpgradeManager& upgrades) {
    // Rate is the one entry whose key and method differ: its texts are named "RatePriceText" and
    // "RateLevelText", its buttons "UpgradeFireRateButton" and "UpgradeFireRateRewardedButton".
    const UpgradeCardLook looks[5] = {{UpgradeType::Year, "Year", "Year", "YEAR", {0.95f, 0.55f, 0.15f, 1}},
                                      {UpgradeType::Count, "Count", "Count", "CROWD", {0.25f, 0.7f, 0.35f, 1}},
                                      {UpgradeType::Rate, "Rate", "FireRate", "FIRE RATE", {0.85f, 0.3f, 0.3f, 1}},
                                      {UpgradeType::Damage, "Damage", "Damage", "DAMAGE", {0.6f, 0.35f, 0.85f, 1}},
                                      {UpgradeType::Income, "Income", "Income", "INCOME", {0.9f, 0.75f, 0.15f, 1}}};
    // Centres at -420, -210, 0, 210 and 420; with cards 196 wide that leaves gaps of 14.
    for (int i = 0; i < 5; ++i) UpgradeCard(beforeStart, upgrades, looks[i], -420.0f + 210.0f * static_cast<float>(i));
    upgrades.levelUpFX = LevelUpTemplate();
    // If no shop catalogue has been set, this is the empty one and the price lists below have no
    // entries.
    const ShopCatalogue& cat = ActiveShopCatalogue();
    upgrades.yearLevelPrice = cat.prices.year;
    upgrades.countLevelPrice = cat.prices.count;
    upgrades.rateLevelPrice = cat.prices.rate;
    upgrades.damageLevelPrice = cat.prices.damage;
    upgrades.incomeLevelPrice = cat.prices.income;
}

// Builds the page first, then the stage and its camera, then the tabs with their items, and last
// the cards and buttons. Stage objects stand in the world rather than under the canvas, so they
// are tied to the page separately.
ShopManager& BuildShopScreen(GameObject& canvas) {
    GameObject& shopRoot = UiObject("ShopUI", canvas, kStretch, {0, 0}, {0, 0});
    auto& shop = shopRoot.AddComponent<ShopManager>();
    engine::Ref<ShopManager> ref(shop);
    GameObject& page = Panel("ShopPage", shopRoot, Color{0.08f, 0.09f, 0.16f, 1});
    // The manager sits on the parent, not on the page, so hiding the page does not switch the
    // manager off with it.
    shop.shopChild = &page;
    Label("ShopTitle", page, kTop, {0, -80}, {900, 140}, "Shop", 80);
    MakeButton("ShopCloseButton", page, kTopRight, {-40, -40}, {150, 150}, "X", kOrange).onClick.Add(&shop, [ref] {
        if (ref) ref->CloseShop();
    });

    // The tab headers and the item area share a parent: a closed header sits behind the area's top
    // edge, the open one in front of it.
    std::vector<engine::RectTransform*> headers;
    GameObject& tabRow = UiObject("ShopTabs", page, kTop, {0, 0}, {1080, 10});
    for (int i = 0; i < 4; ++i) {
        engine::Button& header = MakeButton(std::string(kTabs[i].type) + "TabButton", tabRow, kCentre,
                                            {-390.0f + 260.0f * static_cast<float>(i), ShopManager::kTabY}, {245, 130},
                                            kTabs[i].caption, kTabs[i].platform);
        // The name is copied into a string the listener owns, and it must match what TabClick
        // knows a tab by.
        header.onClick.Add(&shop, [ref, type = std::string(kTabs[i].type)] {
            if (ref) ref->TabClick(type);
        });
        // Kept in tab order, for the loop further down that fills TabProperties::tabRect by the
        // same index.
        headers.push_back(&engine::RectTransform::Of(header.gameObject()));
    }
    // Made after the headers, so it begins in front of all four. Its top is 285 below the page's
    // and the display frame's is 40 below that: 1920 - 325 = 1595, and 560 less is 1035. The
    // camera's viewport repeats these numbers, so moving either object means changing it too.
    GameObject& area = UiObject("ShopItemBackground", tabRow, kTop, {0, -285}, {1040, 1560});
    auto& areaImage = area.AddComponent<engine::Image>();
    areaImage.color = Color{0.14f, 0.17f, 0.28f, 1};
    shop.shopItemBackground = &areaImage;

    // The display: a frame the shop's camera fills with the open tab's platform.
    GameObject& stageFrame = UiObject("ShopStageFrame", area, kTop, {0, -40}, {980, 560});
    auto& frameImage = stageFrame.AddComponent<engine::Image>();
    frameImage.color = Color{0.3f, 0.45f, 0.7f, 1};
    frameImage.raycastTarget = false;

    GameObject& stage = engine::CreateGameObject("ShopStage");
    stage.transform().localPosition = kStageAt;
    GameObject& camGo = engine::CreateGameObject("ShopCamera");
    // Five units in front of the platforms and two above them, tilted 12 degrees down to look at
    // the models.
    camGo.transform().localPosition = kStageAt + engine::Vector3{0, 2.0f, -5.0f};
    camGo.transform().SetLocalEulerAngles({12, 0, 0});
    auto& cam = camGo.AddComponent<engine::Camera>();
    // Drawn over the finished picture. With the depth clear mode set below, the colours already
    // there stay, so the frame's blue image remains as the backdrop.
    cam.overlay = true;
    cam.cullingMask = engine::Layers::Bit(engine::Layers::UIModels);
    cam.fieldOfView = 40;
    cam.clearFlags = engine::CameraClearFlags::Depth;
    // The frame's rectangle on the 1080 x 1920 screen: x 50..1030, y 1035..1595.
    cam.viewport = {50.0f / 1080, 1035.0f / 1920, 980.0f / 1080, 560.0f / 1920};
    // Starts off. The camera is no child of the page, so hiding the page would not stop it;
    // ActiveWith is given it as a follower for that purpose.
    camGo.SetActive(false);
    page.AddComponent<ActiveWith>().follower = &camGo;

    const ShopCatalogue& cat = ActiveShopCatalogue();
    for (int i = 0; i < 4; ++i) {
        TabProperties tab;
        // Dereferenced without a test, which holds as long as every kTabs name is an ItemCategory
        // value.
        tab.itemCategory = *engine::ParseEnum<ItemCategory>(kTabs[i].type);
        tab.tabRect = headers[static_cast<std::size_t>(i)];
        tab.backgroundSprite = std::string("panel_") + kTabs[i].type;
        GameObject& platform = engine::CreateGameObject(std::string(kTabs[i].type) + "Platform");
        platform.transform().SetParent(&stage.transform(), false);
        // Every platform begins at the waiting position, including the first tab's; none is in
        // view until it is moved.
        platform.transform().localPosition = {ShopManager::kPlatformWaiting, 0, 0};
        auto& disc = platform.AddComponent<engine::MeshRenderer>();
        disc.mesh.primitive = engine::PrimitiveType::Cylinder;
        disc.mesh.size = {3.6f, 0.3f, 3.6f};
        disc.SetSharedMaterial(engine::Material::Create("Platform", kTabs[i].platform));
        // Covers the disc alone, as no model hangs under it yet; ItemModel sets the layer for each
        // model itself.
        OnModelLayer(platform);
        tab.platformToShow = &platform.transform();
        // Pairs the item's data with its model, in the catalogue's order. An empty tab still gets
        // its header and platform.
        for (const ShopItemDef& d : cat.tabs[i]) {
            ShopItemHolder holder;
            holder.shopItemSO = MakeItem(d);
            holder.itemToShow = &ItemModel(d, platform.transform());
            tab.items.push_back(std::move(holder));
        }
        shop.tabs.push_back(std::move(tab));
    }

    // The cards are made once for the whole shop, not per tab, and their order here is the grid
    // order.
    for (int i = 0; i < kCards; ++i) shop.itemContainers.emplace_back(&Card(area, i));

    // Takes the place of the last card, index 7: x = -360 + 3 * 240 = 360 and y = -700 - 290 =
    // -990, in the same size.
    engine::Button& noPet = MakeButton("NoPetButton", area, kTop, {360, -990}, {225, 260}, "No pet", kGrey);
    noPet.onClick.Add(&shop, [ref] {
        if (ref) ref->NoPetButton();
    });
    noPet.gameObject().SetActive(false);
    shop.noPetButton = &noPet;
    // Same size as the button, so its frame looks like those of the cards.
    shop.noPetButtonSelectFrame = &SelectFrame(noPet.gameObject(), "NoPetButtonFrame", {225, 260});

    // This button, the equip and unequip buttons and the level text share one spot and all start
    // hidden, so no two of them should be shown together. It gets no click listener here:
    // ShopRewardedButton is attached to it instead.
    engine::Button& unlock =
        MakeButton("ShopUnlockButton", area, kTop, {0, -1260}, {520, 150}, "\u25b6 Unlock", kGreen);
    auto& unlockAd = unlock.gameObject().AddComponent<ShopRewardedButton>();
    unlockAd.spinner = SpinnerTemplate();
    unlock.gameObject().SetActive(false);
    shop.unlockWithRewardedButton = &unlock;
    engine::Button& equip = MakeButton("ShopEquipButton", area, kTop, {0, -1260}, {520, 150}, "Equip", kOrange);
    equip.onClick.Add(&shop, [ref] {
        if (ref) ref->EquipItemButton();
    });
    equip.gameObject().SetActive(false);
    shop.equipButton = &equip;
    engine::Button& unequip = MakeButton("ShopUnequipButton", area, kTop, {0, -1260}, {520, 150}, "Unequip", kGrey);
    unequip.onClick.Add(&shop, [ref] {
        if (ref) ref->UnequipItemButton();
    });
    unequip.gameObject().SetActive(false);
    shop.unequipButton = &unequip;
    engine::Text& levelNeed = Label("ShopLevelNeedText", area, kTop, {0, -1260}, {900, 120}, "", 52);
    levelNeed.gameObject().SetActive(false);
    shop.levelNeedText = &levelNeed;
    return shop;
}

// Builds the offer panel and gives OfferUI a pointer to each part that changes: the two years, the
// plus sign, the portraits and the reject button.
GameObject& BuildOfferScreen(GameObject& canvas) {
    GameObject& panel = Panel("OfferUI", canvas, kDim);
    auto& offer = panel.AddComponent<OfferUI>();
    offer.offerUI = &panel;
    offer.offerManager = std::make_shared<OfferManager>();
    // Made before the portraits and centred on the same point, so it lies behind them and, at 900
    // against 420, shows all round.
    GameObject& shine = UiObject("OfferShine", panel, kCentre, {0, 150}, {900, 900});
    auto& shineImage = shine.AddComponent<engine::Image>();
    shineImage.color = Color{1.0f, 0.85f, 0.3f, 0.18f};
    shineImage.raycastTarget = false;
    offer.shine = &shine;
    Label("OfferTitle", panel, kCentre, {0, 700}, {1000, 160}, "Year offer", 96);
    offer.currYear = &Label("CurrYearText", panel, kCentre, {-250, 450}, {420, 120}, "Year 0", 64);
    Label("OfferArrow", panel, kCentre, {0, 450}, {120, 120}, "\u2192", 80);
    offer.nextYear = &Label("NextYearText", panel, kCentre, {260, 450}, {420, 120}, "0", 80);
    engine::Text& plus = Label("OfferPlusSign", panel, kCentre, {330, 200}, {120, 120}, "+", 110);
    plus.color = kGold;
    // Starts hidden; OfferUI holds the pointer to bring it up.
    plus.gameObject().SetActive(false);
    offer.plusSign = &plus.gameObject();
    // The loop number is also the Age value, so kAgeCaptions must keep the enum's order. The first
    // twenty portraits go to `characters` and the last three to `bonusCharacters` from 0 on: age
    // 21 lands in slot 1.
    for (int i = 0; i < 23; ++i) {
        const std::string age(engine::EnumName(static_cast<YearManager::Age>(i)));
        GameObject& portrait = UiObject("OfferPortrait_" + age, panel, kCentre, {0, 150}, {420, 420});
        auto& img = portrait.AddComponent<engine::Image>();
        // Runs from 0 to 22/23 and shifts the colour from light blue for the earliest age to red
        // for the last, so neighbours differ a little.
        const float hue = static_cast<float>(i) / 23.0f;
        img.color = Color{0.4f + 0.5f * hue, 0.75f - 0.4f * hue, 0.35f + 0.5f * (1 - hue), 1};
        img.sprite = "round";
        img.raycastTarget = false;
        Label("OfferPortraitName_" + age, portrait, kBottom, {0, 40}, {400, 70}, kAgeCaptions[i], 48);
        // All portraits lie on the same spot, so each starts hidden to avoid a pile of pictures.
        portrait.SetActive(false);
        if (i < 20)
            offer.characters[static_cast<std::size_t>(i)] = &portrait;
        else
            offer.bonusCharacters[static_cast<std::size_t>(i - 20)] = &portrait;
    }
    engine::Button& accept =
        MakeButton("OfferAcceptButton", panel, kCentre, {0, -300}, {640, 180}, "\u25b6 Take the years", kGreen);
    // Accepting goes through this component; unlike the reject button, the button gets no listener
    // of its own here.
    auto& acceptAd = accept.gameObject().AddComponent<YearOfferRewardedButton>();
    acceptAd.spinner = SpinnerTemplate();
    engine::Button& reject =
        MakeButton("RejectOfferButton", panel, kCentre, {0, -560}, {500, 140}, "No thanks", kOrange);
    // The manager is looked up at the moment of the click rather than captured, so one must exist
    // by then but not while this screen is being built.
    reject.onClick.Add(&offer, [] { UpgradeManager::I().RejectUpgradeYearWithRewardedButtonByOffer(); });
    // Not offered at first; OfferUI gets the object so that it can be shown later.
    reject.gameObject().SetActive(false);
    offer.rejectOfferButton = &reject.gameObject();
    return panel;
}

}  // namespace content
