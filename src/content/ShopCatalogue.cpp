/*
 * Turns the text of shop.json into a ShopCatalogue, checks it against the main catalogue and holds
 * the one in use. ParseShopCatalogue judges what the file alone can show, passing Readers down
 * that carry the member path, so a failure names its place. CheckShopAssets then needs that result
 * and a loaded Catalogue, because it compares names across files. Neither of them publishes
 * anything: the caller does so with SetActiveShopCatalogue, and until then readers get an empty
 * catalogue.
 */
#include "content/ShopCatalogue.h"

#include <fmt/format.h>

#include <limits>

#include "content/Catalogue.h"
#include "content/JsonFields.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"
#include "pets/PetType.h"
#include "platform/SaveStore.h"

namespace content {
namespace {

using json_fields::Reader;
using json = json_fields::Value;

// A category's position here is its index in ShopCatalogue::tabs. CheckShopAssets and the Rare
// size check use the bare numbers 0, 1 and 3, so a new order has to change those too.
constexpr ItemCategory kTabOrder[4] = {ItemCategory::Age, ItemCategory::Weapon, ItemCategory::Pet, ItemCategory::Rare};
// Fits a 32-bit int and is exact as a float, so both kinds of price list share the limit.
constexpr int kMaxPrice = 1'000'000'000;

// The element type picks the reader: int lists refuse what Int refuses, other types go through
// Float. An empty list is an error, so a parsed catalogue has at least one price per upgrade.
template <typename T>
std::vector<T> Prices(const Reader& r, const json& v) {
    std::vector<T> out;
    const json& list = r.RequireArray(v);
    if (list.empty()) r.Fail("a price list needs at least one price");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if constexpr (std::is_same_v<T, int>)
            out.push_back(r.Element(i).Int(list[i], 0, kMaxPrice));
        else
            out.push_back(r.Element(i).Float(list[i], 0, static_cast<float>(kMaxPrice)));
    }
    return out;
}

// Read as a three-part vector; alpha is not in the file and is set to 1.
engine::Color Colour(const Reader& r, const json& v) {
    const engine::Vector3 c = r.Vector(v);
    for (float x : {c.x, c.y, c.z})
        if (x < 0 || x > 1) r.Fail("a colour's parts run from 0 to 1");
    return {c.x, c.y, c.z, 1};
}

// Only "name" and "asset" are required. Any other member left out keeps its default from
// ShopItemDef, such as a levelNeed of 1 or the "figure" model.
ShopItemDef Item(const Reader& r, const json& v, ItemCategory category) {
    r.RequireObject(v, {"name", "asset", "levelNeed", "rareCharacterIndex", "model", "size", "colour", "accent"});
    ShopItemDef d;
    d.category = category;
    if (!v.contains("name")) r.Fail("an item needs a \"name\"");
    d.name = r.Member("name").String(v["name"], false);
    if (!v.contains("asset")) r.Fail("an item needs an \"asset\"");
    d.asset = r.Member("asset").String(v["asset"], false);
    // Pet types are an enum in the code, so they can be checked at once; the other three
    // categories wait for CheckShopAssets.
    if (category == ItemCategory::Pet && !engine::ParseEnum<PetType>(d.asset))
        r.Member("asset").Fail(fmt::format("\"{}\" is no pet type (Normal, Dragon, Ufo, Drone, Robot)", d.asset));
    if (v.contains("levelNeed")) d.levelNeed = r.Member("levelNeed").Int(v["levelNeed"], 0, 100000);
    if (v.contains("rareCharacterIndex")) {
        if (category != ItemCategory::Rare) r.Member("rareCharacterIndex").Fail("only a rare item has one");
        d.rareCharacterIndex = r.Member("rareCharacterIndex").Int(v["rareCharacterIndex"], 0, 5);
    }
    if (v.contains("model")) {
        d.model = r.Member("model").String(v["model"], false);
        // Primitive and ItemModel in ShopScreens.cpp must know each name listed here: an unknown
        // one would be drawn as a cube.
        static const char* kModels[] = {"figure", "cube", "sphere", "capsule", "cylinder"};
        bool known = false;
        for (const char* m : kModels) known = known || d.model == m;
        if (!known)
            r.Member("model").Fail(
                fmt::format("\"{}\" is no model (figure, cube, sphere, capsule, cylinder)", d.model));
    }
    if (v.contains("size")) d.size = r.Member("size").Vector(v["size"]);
    if (v.contains("colour")) d.colour = Colour(r.Member("colour"), v["colour"]);
    if (v.contains("accent")) d.accent = Colour(r.Member("accent"), v["accent"]);
    return d;
}

// Built on first use with an empty catalogue, so the pointer is never null. It is returned by
// reference to let the setter replace it.
std::shared_ptr<const ShopCatalogue>& Active() {
    static std::shared_ptr<const ShopCatalogue> active = std::make_shared<const ShopCatalogue>();
    return active;
}

}  // namespace

int ShopTabIndex(ItemCategory category) {
    for (int i = 0; i < 4; ++i)
        if (kTabOrder[i] == category) return i;
    // A category outside kTabOrder gets the Age tab's index.
    return 0;
}

std::shared_ptr<const ShopCatalogue> ParseShopCatalogue(const std::string& text, const std::string& origin) {
    const json_fields::Document file = json_fields::Parse(text, origin);
    const json& doc = file.root();
    const Reader root(origin, "");
    root.RequireObject(doc, {"upgradePrices", "tabs"});
    auto cat = std::make_shared<ShopCatalogue>();
    if (!doc.contains("upgradePrices")) root.Fail("\"upgradePrices\" is missing");
    {
        const Reader r = root.Member("upgradePrices");
        const json& v = doc["upgradePrices"];
        r.RequireObject(v, {"year", "count", "rate", "damage", "income"});
        // All five are checked before any is read, since the lookups below expect the member to
        // exist.
        for (const char* name : {"year", "count", "rate", "damage", "income"})
            if (!v.contains(name)) r.Fail(fmt::format("\"{}\" is missing", name));
        cat->prices.year = Prices<int>(r.Member("year"), v["year"]);
        cat->prices.count = Prices<int>(r.Member("count"), v["count"]);
        cat->prices.rate = Prices<int>(r.Member("rate"), v["rate"]);
        cat->prices.damage = Prices<int>(r.Member("damage"), v["damage"]);
        cat->prices.income = Prices<float>(r.Member("income"), v["income"]);
    }
    if (!doc.contains("tabs")) root.Fail("\"tabs\" is missing");
    const Reader tabs = root.Member("tabs");
    const json& t = doc["tabs"];
    tabs.RequireObject(t, {"Age", "Weapon", "Pet", "Rare"});
    for (int i = 0; i < 4; ++i) {
        const std::string name(engine::EnumName(kTabOrder[i]));
        // A single tab may be left out and stays empty, though "tabs" itself must be there.
        if (!t.contains(name)) continue;
        const Reader r = tabs.Member(name);
        const json& list = r.RequireArray(t[name]);
        for (std::size_t k = 0; k < list.size(); ++k) {
            ShopItemDef d = Item(r.Element(k), list[k], kTabOrder[i]);
            // The new item is not in the list yet, so it cannot match itself. The same asset in
            // two different tabs is accepted.
            for (const ShopItemDef& other : cat->tabs[i])
                if (other.asset == d.asset)
                    r.Element(k).Member("asset").Fail(fmt::format("\"{}\" is in the tab twice", d.asset));
            // The index must equal the position: the third item (k = 2) must say 2. As the default
            // is 0, only the first rare item can leave it out.
            if (kTabOrder[i] == ItemCategory::Rare && d.rareCharacterIndex != static_cast<int>(k))
                r.Element(k)
                    .Member("rareCharacterIndex")
                    .Fail(fmt::format("rare item {} must stand for rare character {}", k, k));
            cat->tabs[i].push_back(std::move(d));
        }
    }
    if (cat->tabs[3].size() > 6) tabs.Member("Rare").Fail("there are six rare characters at most");
    return cat;
}

// Stops at the first asset that does not fit. The Pet tab (2) is passed over because Item has
// already matched its names against PetType.
void CheckShopAssets(const ShopCatalogue& shop, const Catalogue& catalogue, const std::string& origin) {
    const Reader tabs = Reader(origin, "").Member("tabs");
    auto fail = [&](int tab, std::size_t i, const std::string& what) {
        tabs.Member(engine::EnumName(kTabOrder[tab])).Element(i).Member("asset").Fail(what);
    };
    for (std::size_t i = 0; i < shop.tabs[0].size(); ++i) {
        const std::string& name = shop.tabs[0][i].asset;
        bool found = false;
        for (const auto& pack : catalogue.skinPacks) found = found || (pack && pack->name == name);
        if (!found) fail(0, i, fmt::format("no skin pack is named \"{}\" in catalogue/skins.json", name));
    }
    for (std::size_t i = 0; i < shop.tabs[1].size(); ++i)
        if (!catalogue.FindWeapon(shop.tabs[1][i].asset))
            fail(1, i, fmt::format("no weapon is named \"{}\" in catalogue/weapons.json", shop.tabs[1][i].asset));
    for (std::size_t i = 0; i < shop.tabs[3].size(); ++i) {
        // Index 0 stands for FirstBonusAge itself and index 2 for the age two after it, so the tab
        // follows the enum's order.
        const auto bonusAge = static_cast<YearManager::Age>(static_cast<int>(YearManager::Age::FirstBonusAge) +
                                                            shop.tabs[3][i].rareCharacterIndex);
        const CharacterSO* match = nullptr;
        for (const auto& c : catalogue.characters)
            if (c && c->name == shop.tabs[3][i].asset) match = c.get();
        // A name that exists but belongs to another age fails just like an unknown name.
        if (!match || match->age != bonusAge)
            fail(3, i,
                 fmt::format("rare character {} is the {} character of catalogue/characters.json, not \"{}\"",
                             shop.tabs[3][i].rareCharacterIndex, engine::EnumName(bonusAge), shop.tabs[3][i].asset));
    }
}

const ShopCatalogue& ActiveShopCatalogue() { return *Active(); }
void SetActiveShopCatalogue(std::shared_ptr<const ShopCatalogue> catalogue) {
    // Null resets to an empty catalogue, which keeps ActiveShopCatalogue free to dereference. A
    // reference taken from it earlier lives only as long as something still owns the replaced
    // catalogue.
    Active() = catalogue ? std::move(catalogue) : std::make_shared<const ShopCatalogue>();
}

}  // namespace content
