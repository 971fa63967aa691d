// Script conditions and actions for what a player owns: the bag, worn pieces, quick slots, pets.
//   worn:<Item>                  the player wears or holds an item of that name, on the body part its class names
//   hairShown:<Mesh>             the local player's hair shows that mesh ("none": the hair is hidden)
//   defence<op><value>           the share of a hit the worn armour takes, in per cent (0 to 100)
//   itemLevel:<Item><op><value>  the level of the first carried item of that name
//   damage:<Item><op><value>     the damage of the first carried weapon of that name
//   maxDamage:<Item><op><value>  the maximum damage of the first carried weapon of that name
//   lootBlocked:<Item>           the first carried item of that name is marked loot-blocked
//   rounds:<Clip><op><value>     the rounds left in the first carried ammunition clip of that name (0 once none is)
//   flying                       the local player's jet pack is thrusting
//   tier<op><value>, playerLevel<op><value>   the local player's tier and level
//   gunReady                     the firearm in the local player's hand may fire again (its last shot lies a
//                                shot's interval back)
//   serialKept:<Item>            the first carried item of that name has the serial "noteSerial" noted for it
//                                (in this launch or an earlier one on the same data folder)
//   condition:<Item><op><value>  the condition (wear left) of the first carried item of that name, in per cent
//                                of its maximum
//   wornDown:<Item>              the first carried item of that name has less condition than "noteCondition" noted
//   lying:<Item><op><count>      how many items of that name lie loose in the world (out of every bag)
//   near:<Name><op><metres>      the ground distance from the local player to the nearest NPC of that name in
//                                play (or AI enemy standing), or without one to the nearest item of that name
//                                lying loose, or without one to the nearest place of that name the player can use
//                                (an interactive object), or without one to another player's character of that
//                                user name
//   overCapacity:<weight>, fits:<weight>   the local player's capacity probe (the settings item it carries)
//                                finds no room, or room, for one more item of that weight
// Actions:
//   use <Item>                   the bag's "Use" on the first carried item of that name
//   tapStoreItem <Item>          taps the open store's row of that item, by its label or its item's own name
//                                (rows share their object's name)
//   tapBagItem <Item>            taps the bag's cell showing that item, or the folder cell holding it
//   noteSerial <Item>            notes the serial of the first carried item of that name (kept in the data
//                                folder's serials.notes, so that a later launch can compare)
//   noteCondition <Item>         notes the condition of the first carried item of that name
//   aimAt <Name>                 the player's finger on the view's turning strip turns the camera (and the
//                                crosshair in its middle) towards the nearest NPC of that name in play, or
//                                without one the nearest item of that name lying loose or place to use
//   seedDrops <N>                seeds the draws of whether another player beaten here drops scrap (a stream of
//                                their own, which nothing else draws from), so that a journey's draw is known
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/NetworkedAI.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryItemData.h"
#include "player/CameraRig.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "items/JetPack.h"
#include "player/PlayerAttackComponent.h"
#include "ui/ZELText.h"
#include "world/interaction/InteractiveObject.h"

#include <ui/EventSystem.h>
#include <ui/SimInput.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

#include <glm/trigonometric.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {


game::VorlikItem* carriedItem(game::PlayerAttackComponent& player, const std::string& name) {
    for (const auto& ref : player.itemList)
        if (game::VorlikItem* item = ref.get(); item && (item->name() == name || item->getDisplayName() == name)) return item;
    return nullptr;
}

bool shows(const game::VorlikItem* item, const std::string& name) {
    return item && (item->name() == name || item->getDisplayName() == name);
}

// The label under a row's object by that name.
const ui::UILabel* labelUnder(engine::GameObject& row, std::string_view name) {
    for (ui::UILabel* label : row.getComponentsInChildren<ui::UILabel>(true))
        if (label->gameObject().name() == name) return label;
    return nullptr;
}

} // namespace

bool liesLoose(const game::VorlikItem& item) {
    const engine::GameObject& o = item.gameObject();
    return !o.transform().parent() && o.activeInHierarchy() && !o.isDestroying() &&
           item.engine().layers().layerToName(o.layer()) != "hidden";
}

// Where the nearest NPC of that name in play stands, alive or beaten (by ground distance from `from`); without
// one, the nearest item of that name lying loose in the world, a place of that name, or another player.
std::optional<glm::vec3> nearestNamedSpot(engine::Engine& engine, const std::string& name, const glm::vec3& from) {
    std::optional<glm::vec3> best;
    auto consider = [&](const glm::vec3& at) {
        if (!best || std::hypot(at.x - from.x, at.z - from.z) < std::hypot(best->x - from.x, best->z - from.z)) best = at;
    };
    if (game::NPCPool* pool = game::NPCPool::get())
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (npc && npc->gameObject().activeInHierarchy() && npc->gameObject().name() == name) consider(npc->transform().position());
        }
    if (best) return best;
    for (game::NetworkedAI* ai : engine.findObjectsOfType<game::NetworkedAI>()) {
        const game::EnemyAttackComponent* f = ai->puppet.get();
        if (f && !f->isDead && f->gameObject().activeInHierarchy() && f->gameObject().name() == name) consider(f->transform().position());
    }
    if (best) return best;
    for (game::VorlikItem* item : engine.findObjectsOfType<game::VorlikItem>())
        if (item->name() == name && liesLoose(*item)) consider(item->gameObject().transform().position());
    if (best) return best;
    // A place's object carries its number after its name ("Elevator_3").
    auto namedPlace = [&name](const std::string& object) {
        if (!object.starts_with(name)) return false;
        const std::string_view rest = std::string_view(object).substr(name.size());
        return rest.empty() || (rest.size() > 1 && rest[0] == '_' &&
                                rest.find_first_not_of("0123456789", 1) == std::string_view::npos);
    };
    for (game::InteractiveObject* place : engine.findObjectsOfType<game::InteractiveObject>())
        if (namedPlace(place->gameObject().name()) && place->gameObject().activeInHierarchy()) consider(place->transform().position());
    if (best) return best;
    game::NACManager* registry = game::NACManager::instance.get();
    if (game::NetworkAttackComponent* other = registry ? registry->findPlayer(name) : nullptr)
        if (other->gameObject().activeInHierarchy()) consider(other->getMyTransformForMoving().position());
    return best;
}

#endif

void addItemChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
#ifdef MARROWBY_WITH_GAME
    // Serials noted by "noteSerial", by item name, kept in a file of the data folder beside the client's own:
    // a second launch compares what the saved state brought back with what the first one noted.
    const std::filesystem::path notes = std::filesystem::path(engine.device().dataPath) / "serials.notes";
    auto noted = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    if (std::ifstream in(notes); in)
        for (std::string line; std::getline(in, line);)
            if (const auto tab = line.find('\t'); tab != std::string::npos) (*noted)[line.substr(0, tab)] = line.substr(tab + 1);
    conditions["worn"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!p) return false;
        for (const auto& ref : p->equippedItems) {
            const game::EquipmentItem* item = ref.get();
            if (!item || item->name() != name) continue;
            const std::string bone = item->getBoneName();
            const engine::Transform* parent = item->transform().parent();
            // An outfit has no bone: it dresses the body itself.
            if (bone.empty() || (parent && parent->gameObject().name() == bone)) return true;
        }
        return false;
    };
    conditions["hairShown"] = [](const std::string& mesh) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        engine::Transform* hair = p ? p->transform().find(game::AttackComponent::HAIR_PATH) : nullptr;
        if (!hair) return false;
        const auto* renderer = hair->gameObject().getComponent<engine::Renderer>();
        if (!renderer || !renderer->enabled()) return mesh == "none";
        std::shared_ptr<const engine::Mesh> shown;
        if (auto* skinned = hair->gameObject().getComponent<engine::SkinnedMeshRenderer>()) shown = skinned->sharedMesh();
        else if (auto* filter = hair->gameObject().getComponent<engine::MeshFilter>()) shown = filter->sharedMesh();
        return shown && shown->name == mesh;
    };
    conditions["defence"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || !c->name.empty() || !p) return false;
        double share = 0;
        for (const game::Armor* armor : p->getEquippedItemsOfType<game::Armor>()) share += armor->getEffectiveDefense();
        return c->holds(share * 100);
    };
    conditions["itemLevel"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = c && p ? carriedItem(*p, c->name) : nullptr;
        return item && c->holds(item->getLevel());
    };
    conditions["tier"] = playerFigure([](const game::PlayerAttackComponent& p) -> double { return p.getTier(); });
    conditions["playerLevel"] =
        playerFigure([](const game::PlayerAttackComponent& p) -> double { return p.getLevel(); });
    conditions["damage"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        auto* weapon = c && p ? dynamic_cast<game::Weapon*>(carriedItem(*p, c->name)) : nullptr;
        return weapon && c->holds(weapon->getDamage());
    };
    conditions["maxDamage"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        auto* weapon = c && p ? dynamic_cast<game::Weapon*>(carriedItem(*p, c->name)) : nullptr;
        return weapon && c->holds(weapon->getMaxDamage());
    };
    conditions["lootBlocked"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = p ? carriedItem(*p, name) : nullptr;
        return item && item->ltBlk;
    };
    conditions["rounds"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || !p) return false;
        auto* clip = dynamic_cast<game::AmmoClip*>(carriedItem(*p, c->name));
        return c->holds(clip ? clip->getCount() : 0);
    };
    conditions["flying"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const game::JetPack* pack = p ? p->jetPack.get() : nullptr;
        return pack && pack->isFlying;
    };
    conditions["gunReady"] = [&engine](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const auto* gun = p ? dynamic_cast<const game::RangedWeapon*>(p->currentWeapon.get()) : nullptr;
        return gun && gun->getFireRate() > 0 && engine.fixedTime() - gun->lastShotTime >= 1.0f / gun->getFireRate();
    };
    conditions["serialKept"] = [noted](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = p ? carriedItem(*p, name) : nullptr;
        const auto it = noted->find(name);
        return item && it != noted->end() && item->sn && *item->sn == it->second;
    };
    conditions["condition"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        auto* item = c && p ? dynamic_cast<game::EquipmentItem*>(carriedItem(*p, c->name)) : nullptr;
        return item && item->getMaxLife() > 0 && c->holds(item->getLife() / item->getMaxLife() * 100);
    };
    auto conditionNoted = std::make_shared<std::map<std::string, double, std::less<>>>();
    conditions["wornDown"] = [conditionNoted](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        auto* item = p ? dynamic_cast<game::EquipmentItem*>(carriedItem(*p, name)) : nullptr;
        const auto it = conditionNoted->find(name);
        return item && it != conditionNoted->end() && item->getLife() < it->second;
    };
    actions["noteCondition"] = [conditionNoted](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        auto* item = p ? dynamic_cast<game::EquipmentItem*>(carriedItem(*p, name)) : nullptr;
        if (!item) return false;
        (*conditionNoted)[name] = item->getLife();
        return true;
    };
    conditions["lying"] = [&engine](const std::string& text) {
        const auto c = comparison(text);
        if (!c || c->name.empty()) return false;
        int count = 0;
        for (game::VorlikItem* item : engine.findObjectsOfType<game::VorlikItem>())
            count += item->name() == c->name && liesLoose(*item);
        return c->holds(count);
    };
    const auto probe = [](const std::string& text, bool over) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        char* end = nullptr;
        const float weight = std::strtof(text.c_str(), &end);
        // Without the settings item there is no probe, and it answers "room" for anything.
        return p && p->mySettings && end && *end == 0 && !text.empty() && p->isOverCapacity(weight) == over;
    };
    conditions["overCapacity"] = [probe](const std::string& text) { return probe(text, true); };
    conditions["fits"] = [probe](const std::string& text) { return probe(text, false); };
    conditions["near"] = [&engine](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || !p) return false;
        const glm::vec3 at = p->getMyTransformForMoving().position();
        const std::optional<glm::vec3> there = nearestNamedSpot(engine, c->name, at);
        return there && c->holds(std::hypot(there->x - at.x, there->z - at.z));
    };
    actions["noteSerial"] = [noted, notes](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = p ? carriedItem(*p, name) : nullptr;
        if (!item || !item->sn || item->sn->empty()) return false;
        (*noted)[name] = *item->sn;
        std::ofstream out(notes, std::ios::trunc);
        for (const auto& [what, serial] : *noted) out << what << '\t' << serial << '\n';
        return bool(out);
    };
    actions["tapStoreItem"] = [&engine](const std::string& name) {
        ui::SimInput input(engine);
        for (ui::UIButtonMessage* button : engine.findObjectsOfType<ui::UIButtonMessage>()) {
            engine::GameObject& row = button->gameObject();
            if (row.name() != "StoreItem") continue;
            // The label drops a trailing number ("Slot Upgrade 3"); the row's item keeps it.
            const ui::UILabel* label = labelUnder(row, "ItemNameLabel");
            const engine::GameObject* item = button->target.get();
            if ((label && label->text() == name) || (item && item->name() == name)) return input.click(row);
        }
        return false;
    };
    actions["tapBagItem"] = [&engine](const std::string& name) {
        game::InventoryItem* folder = nullptr;
        for (game::InventoryItem* cell : engine.findObjectsOfType<game::InventoryItem>()) {
            const game::InventoryItemData* data = cell->itemData.get();
            if (!data) continue;
            if (data->type == game::InventoryItemType::NormalItem && shows(data->item.get(), name))
                return ui::SimInput(engine).click(cell->gameObject());
            if (data->type == game::InventoryItemType::Folder && !folder)
                for (const auto& ref : data->folderItems)
                    if (shows(ref.get(), name)) folder = cell;
        }
        return folder && ui::SimInput(engine).click(folder->gameObject());
    };
    actions["aimAt"] = [&engine](const std::string& name) {
        engine::GameObject* sensor = engine.find("RotateSensor");
        auto* spin = sensor ? sensor->getComponent<game::MySpinWithMouse>() : nullptr;
        engine::GameObject* pivot = spin ? spin->target.get() : nullptr;
        const std::optional<glm::vec3> there = pivot ? nearestNamedSpot(engine, name, pivot->transform().position()) : std::nullopt;
        if (!there) return false;
        const glm::vec3 to = *there - pivot->transform().position();
        const glm::vec3 ahead = pivot->transform().forward();
        float turn = glm::degrees(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z));
        while (turn > 180) turn -= 360;
        while (turn < -180) turn += 360;
        // A pixel turns the view by half a degree times the strip's speed, half that while aiming.
        const float perPixel = -0.5f * spin->speed * (game::MySpinWithMouse::isCrosshairActive ? 0.5f : 1.0f);
        engine::Log::info("aim at " + name + ": " + std::to_string(int(std::lround(std::hypot(to.x, to.z)))) +
                          " away, turning " + std::to_string(int(std::lround(turn))) + " degrees");
        if (std::abs(turn) < 1) return true;
        // A finger moved less than the drag threshold is a tap: a small turn goes out past it and back.
        const float pixels = turn / perPixel;
        const float out = 4 * ui::EventSystem::current().dragThreshold * (pixels < 0 ? -1.0f : 1.0f);
        ui::SimInput input(engine);
        if (std::abs(pixels) > std::abs(out)) return input.drag("RotateSensor", {pixels, 0}, 8);
        return input.drag("RotateSensor", {pixels + out, 0}, 8) && input.drag("RotateSensor", {-out, 0}, 8);
    };
    actions["use"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = p ? carriedItem(*p, name) : nullptr;
        if (!item) return false;
        item->onInventoryUse(*p);
        return true;
    };
    actions["seedDrops"] = [](const std::string& text) {
        std::uint32_t seed = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
        game::NetworkAttackComponent::dropDraws().setSeed(seed);
        return true;
    };
#else
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
