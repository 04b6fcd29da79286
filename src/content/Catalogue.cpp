/*
 * Reads the five catalogue files into one Catalogue and holds the catalogue currently in use.
 * LoadCatalogue goes from projectiles to weapons, characters, skins and enemies; this order
 * matters because later entries are checked by name against lists already filled. EachEntry does
 * the work common to the lists, such as refusing duplicate names, and passes each entry to a
 * callback that reads the fields and appends a definition. BuildCatalogueAssets then runs on the
 * finished lists. Loading does not change the active catalogue: that takes a separate call to
 * SetActiveCatalogue.
 */
#include "content/Catalogue.h"

#include <fmt/format.h>

#include <set>

#include "combat/WeaponSO.h"
#include "content/CatalogueTemplates.h"
#include "content/JsonFields.h"
#include "evolution/CharacterSO.h"
#include "evolution/Skin.h"

namespace content {
namespace {

using json = json_fields::Value;
using json_fields::Reader;

// Finds the text in the enum's name table and casts its position to the enum. This only works
// while the table follows the enumerators' order and their values run from 0 without gaps; an
// enumerator inserted without its name would shift those after it.
template <typename E>
E ReadEnum(const Reader& r, const json& v) {
    const std::string name = r.String(v, false);
    const auto& names = engine::EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    std::string known;
    for (const auto& n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    // Fail has to leave by throwing, as there is no value to return after it. The message lists
    // the whole table so that a misspelt name can be corrected from the error alone.
    r.Fail(fmt::format("unknown {} \"{}\" (known: {})", engine::EnumNames<E>::type, name, known));
}

// Matches the names by hand instead of through EnumNames, so a new enemy type needs its own line
// here and a place in the error text.
EnemyType ReadEnemyType(const Reader& r, const json& v) {
    const std::string name = r.String(v, false);
    if (name == "Basic") return EnemyType::Basic;
    if (name == "BasicArmored") return EnemyType::BasicArmored;
    if (name == "Big") return EnemyType::Big;
    if (name == "Rare") return EnemyType::Rare;
    r.Fail(fmt::format("unknown EnemyType \"{}\" (known: Basic, BasicArmored, Big, Rare)", name));
}

// Alpha is not read from the file: it is set to 1, and a fourth number is refused by the size
// check.
engine::Color ReadColour(const Reader& r, const json& v) {
    if (!v.is_array() || v.size() != 3) r.Fail("expected an array of three numbers [red, green, blue], each 0 to 1");
    return {r.Element(0).Float(v[0], 0, 1), r.Element(1).Float(v[1], 0, 1), r.Element(2).Float(v[2], 0, 1), 1};
}

engine::Vector3 ReadSize(const Reader& r, const json& v) {
    const engine::Vector3 s = r.Vector(v);
    // The lower bound is written as a negated "all above 0", which also refuses a NaN, since
    // comparisons with NaN are false. A size of 50, 50, 50 passes, while 1, 0, 1 fails.
    if (!(s.x > 0 && s.y > 0 && s.z > 0) || s.x > 50 || s.y > 50 || s.z > 50)
        r.Fail("each extent must be above 0 and at most 50");
    return s;
}

// Each member is optional, and one that is left out keeps LookDef's initial value. RequireObject
// receives the full list of members, so a new look field has to be added both there and as a read
// below.
LookDef ReadLook(const Reader& r, const json& v) {
    r.RequireObject(v, {"colour", "accent", "headgear", "clothing", "shape", "size"});
    LookDef look;
    if (v.contains("colour")) look.colour = ReadColour(r.Member("colour"), v["colour"]);
    if (v.contains("accent")) look.accent = ReadColour(r.Member("accent"), v["accent"]);
    if (v.contains("headgear")) look.headgear = r.Member("headgear").String(v["headgear"], true);
    if (v.contains("clothing")) look.clothing = r.Member("clothing").String(v["clothing"], true);
    if (v.contains("shape")) look.shape = r.Member("shape").String(v["shape"], true);
    if (v.contains("size")) look.size = ReadSize(r.Member("size"), v["size"]);
    return look;
}

// The list member `key` of a catalogue file's root, each element an object. `alone`: the list is
// the root's only member (otherwise the caller has checked the root's members).
template <typename F>
void EachEntry(const std::string& origin, const json& doc, const char* key, F&& read, bool alone = true) {
    const Reader root(origin, "");
    if (alone) root.RequireObject(doc, {key});
    if (!doc.contains(key)) root.Fail(fmt::format("the file needs a \"{}\" list", key));
    const Reader list = root.Member(key);
    list.RequireArray(doc[key]);
    // The set lives for one call, so names must be unique within a list but may recur in another
    // file: a weapon and a projectile can share a name.
    std::set<std::string> names;
    for (std::size_t i = 0; i < doc[key].size(); ++i) {
        const Reader e = list.Element(i);
        const json& v = doc[key][i];
        // Tested before the callback runs, so callbacks can index the entry as an object and
        // receive a name already read. Their own member lists must still include "name".
        if (!v.is_object() || !v.contains("name")) e.Fail("an entry needs a \"name\"");
        const std::string name = e.Member("name").String(v["name"], false);
        if (!names.insert(name).second) e.Member("name").Fail(fmt::format("the name \"{}\" is used twice", name));
        read(e, v, name);
    }
}

// A projectile whose kind is absent from this set is refused at load. "EnemyBullet" is also
// compared by name further down, where a shooting enemy's bullet is checked, so renaming it here
// means changing it there.
const std::set<std::string, std::less<>> kProjectileKinds{
    "Projectile",           "SpearProjectile",   "AxeProjectile",      "ShurikenProjectile",       "SawProjectile",
    "SwordProjectile",      "GrenadeProjectile", "FireballProjectile", "WaterballProjectile",      "LaserProjectile",
    "ThorHammerProjectile", "ShotgunProjectile", "RocketProjectile",   "UpgradedRocketProjectile", "EnemyBullet"};
// "ShootingEnemy" is the one kind with an extra rule in the enemies block, which compares the same
// text.
const std::set<std::string, std::less<>> kEnemyKinds{"BasicEnemy",    "ArmoredEnemy", "BigEnemy",     "MummyEnemy",
                                                     "ShootingEnemy", "EnemyNinja",   "LevelEndEnemy"};

// Joins the names with ", " in the set's sorted order, not in the order they are written above. An
// empty result marks the first name, which gets no separator.
std::string Known(const std::set<std::string, std::less<>>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The result replaces the target list as a whole: an empty array gives an empty list rather than
// keeping the defaults. A bad number is reported with its own index.
std::vector<float> ReadFloats(const Reader& r, const json& v, float min, float max) {
    r.RequireArray(v);
    std::vector<float> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(r.Element(i).Float(v[i], min, max));
    return out;
}

// A function-local static is built on first use, so the pointer is ready even if another file's
// static initialiser asks for it. It starts null until SetActiveCatalogue fills it.
std::shared_ptr<const Catalogue>& Active() {
    static std::shared_ptr<const Catalogue> active;
    return active;
}

}  // namespace

// Exact, case-sensitive match, or null. The pointer aims into weaponDefs, so it must not be kept
// across an append to that list or beyond the catalogue's life.
const WeaponDef* Catalogue::FindWeapon(std::string_view name) const {
    for (const auto& w : weaponDefs)
        if (w.name == name) return &w;
    return nullptr;
}

const EnemyDef* Catalogue::FindEnemy(std::string_view name) const {
    for (const auto& e : enemyDefs)
        if (e.name == name) return &e;
    return nullptr;
}

// Searches the weapon assets, not weaponDefs. The result shares ownership, so unlike FindWeapon's
// pointer it stays usable after the catalogue is gone.
std::shared_ptr<WeaponSO> Catalogue::WeaponAsset(std::string_view name) const {
    for (const auto& w : weapons)
        if (w->name == name) return w;
    return nullptr;
}

std::string Catalogue::EnemyNames() const {
    std::string out;
    // The opening quote is part of the separator and the closing one follows the name, so enemies
    // A and B give "A", "B". An empty list gives an empty string.
    for (const auto& e : enemyDefs) out += (out.empty() ? "\"" : ", \"") + e.name + "\"";
    return out;
}

std::string Catalogue::WeaponNames() const {
    std::string out;
    for (const auto& w : weaponDefs) out += (out.empty() ? "\"" : ", \"") + w.name + "\"";
    return out;
}

// An error in any file leaves this function by exception, which drops the half-filled catalogue
// and keeps the active one as it was. The result is returned as const, so it is not edited through
// this pointer after loading.
std::shared_ptr<const Catalogue> LoadCatalogue(const CatalogueReader& read) {
    auto cat = std::make_shared<Catalogue>();

    {
        const std::string origin = "catalogue/projectiles.json";
        // The parsed document is a temporary here. It lives until the whole EachEntry call ends,
        // which is enough because the callback copies what it keeps into the definition.
        EachEntry(origin, json_fields::Parse(read(origin), origin).root(), "projectiles",
                  [&](const Reader& r, const json& v, const std::string& name) {
                      r.RequireObject(v, {"name", "kind", "speed", "lifetime", "hit", "explosionSize", "look"});
                      ProjectileDef p;
                      p.name = name;
                      if (!v.contains("kind")) r.Fail("a projectile needs a \"kind\"");
                      p.kind = r.Member("kind").String(v["kind"], false);
                      if (!kProjectileKinds.count(p.kind))
                          r.Member("kind").Fail(
                              fmt::format("unknown kind \"{}\" (known: {})", p.kind, Known(kProjectileKinds)));
                      if (v.contains("speed")) p.speed = r.Member("speed").Float(v["speed"], 0.01f, 5);
                      if (v.contains("lifetime")) p.lifetime = r.Member("lifetime").Float(v["lifetime"], 0.1f, 10);
                      if (v.contains("hit")) p.hit = r.Member("hit").String(v["hit"], true);
                      if (v.contains("explosionSize"))
                          p.explosionSize = ReadSize(r.Member("explosionSize"), v["explosionSize"]);
                      if (v.contains("look")) p.look = ReadLook(r.Member("look"), v["look"]);
                      cat->projectiles.push_back(std::move(p));
                  });
    }
    {
        const std::string origin = "catalogue/weapons.json";
        // Declared outside the callback so that it remembers the types of earlier entries; inside,
        // it would start empty for each weapon and never find a repeat.
        std::set<WeaponType> types;
        EachEntry(
            origin, json_fields::Parse(read(origin), origin).root(), "weapons",
            [&](const Reader& r, const json& v, const std::string& name) {
                r.RequireObject(v, {"name", "type", "projectile", "shootingType", "waitTime", "animationSpeed",
                                    "extraDamage", "sound", "character", "displayName", "description", "look"});
                WeaponDef w;
                w.name = name;
                if (!v.contains("type")) r.Fail("a weapon needs a \"type\"");
                w.type = ReadEnum<WeaponType>(r.Member("type"), v["type"]);
                if (!types.insert(w.type).second)
                    r.Member("type").Fail("two weapons of one type: a body holds one slot per type");
                if (!v.contains("projectile")) r.Fail("a weapon needs a \"projectile\"");
                w.projectile = r.Member("projectile").String(v["projectile"], false);
                // The projectile list is complete by now, so a miss is a real error and not a
                // matter of order within the files.
                bool found = false;
                for (const auto& p : cat->projectiles) found = found || p.name == w.projectile;
                if (!found)
                    r.Member("projectile")
                        .Fail(fmt::format("no projectile is named \"{}\" in catalogue/projectiles.json", w.projectile));
                if (v.contains("shootingType"))
                    w.shootingType = ReadEnum<YearManager::ShootingType>(r.Member("shootingType"), v["shootingType"]);
                if (v.contains("waitTime")) w.waitTime = r.Member("waitTime").Float(v["waitTime"], 0.1f, 10);
                if (v.contains("animationSpeed"))
                    w.animationSpeed = r.Member("animationSpeed").Float(v["animationSpeed"], 0.1f, 10);
                if (v.contains("extraDamage")) w.extraDamage = r.Member("extraDamage").Float(v["extraDamage"], 0, 1000);
                if (v.contains("sound")) w.sound = ReadEnum<WeaponSoundType>(r.Member("sound"), v["sound"]);
                if (v.contains("character"))
                    w.character = ReadEnum<Character::CharacterType>(r.Member("character"), v["character"]);
                // Set first, so that a weapon without a "displayName" shows its catalogue name.
                w.displayName = name;
                if (v.contains("displayName")) w.displayName = r.Member("displayName").String(v["displayName"], false);
                if (v.contains("description")) w.description = r.Member("description").String(v["description"], true);
                if (v.contains("look")) w.look = ReadLook(r.Member("look"), v["look"]);
                cat->weaponDefs.push_back(std::move(w));
            });
    }
    {
        const std::string origin = "catalogue/characters.json";
        std::set<YearManager::Age> ages;
        const json_fields::Document file = json_fields::Parse(read(origin), origin);
        const json& doc = file.root();
        EachEntry(origin, doc, "characters", [&](const Reader& r, const json& v, const std::string& name) {
            r.RequireObject(v, {"name", "type", "age", "displayName", "defaultWeapon", "isMeshBody", "height", "look"});
            CharacterDef c;
            c.name = name;
            if (!v.contains("type") || !v.contains("age") || !v.contains("defaultWeapon"))
                r.Fail("a character needs a \"type\", an \"age\" and a \"defaultWeapon\"");
            c.type = ReadEnum<Character::CharacterType>(r.Member("type"), v["type"]);
            c.age = ReadEnum<YearManager::Age>(r.Member("age"), v["age"]);
            // Refusing a repeat here and a gap after the list leaves exactly one character for
            // each age named in the enum's table.
            if (!ages.insert(c.age).second) r.Member("age").Fail("two characters for one age");
            c.displayName = name;
            if (v.contains("displayName")) c.displayName = r.Member("displayName").String(v["displayName"], false);
            c.defaultWeapon = r.Member("defaultWeapon").String(v["defaultWeapon"], false);
            if (!cat->FindWeapon(c.defaultWeapon))
                r.Member("defaultWeapon")
                    .Fail(fmt::format("no weapon is named \"{}\" in catalogue/weapons.json", c.defaultWeapon));
            // The skins block reads this flag from the stored definition, so a character set to
            // true here can no longer be named by a skin.
            if (v.contains("isMeshBody")) {
                if (!v["isMeshBody"].is_boolean()) r.Member("isMeshBody").Fail("expected true or false");
                c.isMeshBody = v["isMeshBody"].get<bool>();
            }
            if (v.contains("height")) c.height = r.Member("height").Float(v["height"], 0.5f, 4);
            if (v.contains("look")) c.look = ReadLook(r.Member("look"), v["look"]);
            cat->characterDefs.push_back(std::move(c));
        });
        // Every age needs a body: a crowd in an age without one would show nothing and hold no weapon.
        for (std::size_t i = 0; i < engine::EnumNames<YearManager::Age>::names.size(); ++i)
            if (!ages.count(static_cast<YearManager::Age>(i)))
                Reader(origin, "characters")
                    .Fail(fmt::format("no character for the age {}", engine::EnumNames<YearManager::Age>::names[i]));
    }
    {
        const std::string origin = "catalogue/skins.json";
        EachEntry(
            origin, json_fields::Parse(read(origin), origin).root(), "skins",
            [&](const Reader& r, const json& v, const std::string& name) {
                r.RequireObject(v, {"name", "skinType", "character", "pack", "look"});
                SkinDef s;
                s.name = name;
                if (!v.contains("skinType") || !v.contains("character") || !v.contains("pack"))
                    r.Fail("a skin needs a \"skinType\", a \"character\" and a \"pack\"");
                s.skinType = static_cast<int>(ReadEnum<SkinSO::SkinType>(r.Member("skinType"), v["skinType"]));
                s.character = r.Member("character").String(v["character"], false);
                const CharacterDef* owner = nullptr;
                // Character names are unique, so at most one matches and running on to the end is
                // harmless. The pointer into characterDefs stays valid because nothing is appended
                // to that list in this block.
                for (const auto& c : cat->characterDefs)
                    if (c.name == s.character) owner = &c;
                if (!owner)
                    r.Member("character")
                        .Fail(fmt::format("no character is named \"{}\" in catalogue/characters.json", s.character));
                // A mesh body never takes a skin: its skin could be bought and never seen.
                if (owner->isMeshBody)
                    r.Member("character")
                        .Fail(fmt::format("\"{}\" is a mesh body in catalogue/characters.json, which wears no skin",
                                          s.character));
                s.pack = r.Member("pack").String(v["pack"], false);
                if (v.contains("look")) s.look = ReadLook(r.Member("look"), v["look"]);
                cat->skinDefs.push_back(std::move(s));
            });
    }
    {
        const std::string origin = "catalogue/enemies.json";
        // Kept in a named variable, unlike the temporaries above, because the root is read twice:
        // for the enemy list and again for "upgradeAmounts" after EachEntry has returned.
        const json_fields::Document file = json_fields::Parse(read(origin), origin);
        const json& doc = file.root();
        const Reader root(origin, "");
        // This file has two root members, so the check is made here and EachEntry is called with
        // false at the end; its own check would refuse "upgradeAmounts".
        root.RequireObject(doc, {"enemies", "upgradeAmounts"});
        EachEntry(
            origin, doc, "enemies",
            [&](const Reader& r, const json& v, const std::string& name) {
                r.RequireObject(v, {"name", "kind", "enemyType", "hitPoints", "isRunning", "runSpeed", "navMeshSpeed",
                                    "rangeAt", "runAt", "shootAt", "chaseAt", "bullet", "height", "width", "look"});
                EnemyDef e;
                e.name = name;
                if (!v.contains("kind")) r.Fail("an enemy needs a \"kind\"");
                e.kind = r.Member("kind").String(v["kind"], false);
                if (!kEnemyKinds.count(e.kind))
                    r.Member("kind").Fail(fmt::format("unknown kind \"{}\" (known: {})", e.kind, Known(kEnemyKinds)));
                if (v.contains("enemyType")) e.type = ReadEnemyType(r.Member("enemyType"), v["enemyType"]);
                if (v.contains("hitPoints")) e.hitPoints = r.Member("hitPoints").Float(v["hitPoints"], 0.1f, 100000);
                if (v.contains("isRunning")) {
                    if (!v["isRunning"].is_boolean()) r.Member("isRunning").Fail("expected true or false");
                    e.isRunning = v["isRunning"].get<bool>();
                }
                if (v.contains("runSpeed")) e.runSpeed = r.Member("runSpeed").Float(v["runSpeed"], 0, 2);
                if (v.contains("navMeshSpeed"))
                    e.navMeshSpeed = r.Member("navMeshSpeed").Float(v["navMeshSpeed"], 0, 30);
                // Pairs each key with the address of the field it fills, so the four share one
                // range check of 0 to 100. The addresses point into the local e, which is moved
                // only after the loop.
                for (auto [key, field] : {std::pair{"rangeAt", &e.rangeAt}, std::pair{"runAt", &e.runAt},
                                          std::pair{"shootAt", &e.shootAt}, std::pair{"chaseAt", &e.chaseAt}})
                    if (v.contains(key)) *field = r.Member(key).Float(v[key], 0, 100);
                if (v.contains("bullet")) e.bullet = r.Member("bullet").String(v["bullet"], false);
                // Name and kind must match on the same projectile: a bullet naming one of kind
                // "RocketProjectile" is refused. When "bullet" is left out, the field's initial
                // value is looked up in the same way. Other enemy kinds skip this check.
                if (e.kind == "ShootingEnemy") {
                    bool found = false;
                    for (const auto& p : cat->projectiles)
                        found = found || (p.name == e.bullet && p.kind == "EnemyBullet");
                    if (!found)
                        r.Member("bullet").Fail(
                            "a shooting enemy needs a \"bullet\": a projectile of kind EnemyBullet");
                }
                if (v.contains("height")) e.height = r.Member("height").Float(v["height"], 0.5f, 10);
                if (v.contains("width")) e.width = r.Member("width").Float(v["width"], 0.2f, 10);
                if (v.contains("look")) e.look = ReadLook(r.Member("look"), v["look"]);
                cat->enemyDefs.push_back(std::move(e));
            },
            false);
        if (doc.contains("upgradeAmounts")) {
            const Reader r = root.Member("upgradeAmounts");
            const json& v = doc["upgradeAmounts"];
            r.RequireObject(
                v, {"damageUpgradeAmounts", "incomeUpgradeAmounts", "enemyExtraHealthPerLevel", "extraIncomePerLevel"});
            // A reference, so the lists below are written straight into the catalogue, and each
            // one left out of the file keeps its initial value.
            UpgradeAmountsDef& a = cat->amounts;
            if (v.contains("damageUpgradeAmounts"))
                a.damageUpgradeAmounts =
                    ReadFloats(r.Member("damageUpgradeAmounts"), v["damageUpgradeAmounts"], 0, 1e6f);
            if (v.contains("incomeUpgradeAmounts"))
                a.incomeUpgradeAmounts =
                    ReadFloats(r.Member("incomeUpgradeAmounts"), v["incomeUpgradeAmounts"], 0, 1e6f);
            // The only one of the four lists that accepts negative numbers, down to -1e6, so a
            // level may lower the value as well as raise it.
            if (v.contains("enemyExtraHealthPerLevel"))
                a.enemyExtraHealthPerLevel =
                    ReadFloats(r.Member("enemyExtraHealthPerLevel"), v["enemyExtraHealthPerLevel"], -1e6f, 1e6f);
            if (v.contains("extraIncomePerLevel"))
                a.extraIncomePerLevel = ReadFloats(r.Member("extraIncomePerLevel"), v["extraIncomePerLevel"], 0, 1e6f);
        }
    }

    // Has to come last, when the definition lists are complete and their cross-references checked.
    // The catalogue is still writable here through cat.
    BuildCatalogueAssets(*cat);
    return cat;
}

// Falls back to an empty catalogue, so callers always get a valid reference, even before one is
// set. Do not hold that reference across SetActiveCatalogue, which may release the catalogue
// behind it.
const Catalogue& ActiveCatalogue() {
    static const Catalogue empty;
    const auto& active = Active();
    return active ? *active : empty;
}

// Replaces the shared pointer and gives up this holder's share of the previous catalogue, which is
// destroyed if nobody else owns it. Passing null brings back the empty fallback.
void SetActiveCatalogue(std::shared_ptr<const Catalogue> catalogue) { Active() = std::move(catalogue); }

}  // namespace content
