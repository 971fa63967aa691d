// The pet item, pet food, the training kit and the server's training grant.

#include "items/Pets.h"

#include "actors/PetAttackComponent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "inventory/PendingUpgrade.h"
#include "services/PlatformServices.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

#include <cmath>

namespace game {

namespace {

std::string key(int index, std::string_view field) { return ItemSerializer::itemKey(index, field); }

// A number without decimals, rounded half away from zero.
std::string wholeText(float value) { return std::to_string(std::lround(value)); }

// The maximum life the pet template gives its fighter (the fighter's default without one).
float templateMaxLife(const std::string& prefab) {
    constexpr float FIGHTER_DEFAULT = 50.0f;
    if (prefab.empty()) return FIGHTER_DEFAULT;
    auto tmpl = ZELUtil::loadResource(prefab);
    if (!tmpl) return FIGHTER_DEFAULT;
    // value() returns a copy; binding it to a const reference keeps that copy alive for the loop.
    const nlohmann::json& components = tmpl->tree.value("components", nlohmann::json::array());
    for (const nlohmann::json& c : components) {
        // The object test comes first because value() throws on anything but an object.
        if (!c.is_object() || c.value("type", std::string()) != "PetAttackComponent") continue;
        const nlohmann::json fields = c.value("fields", nlohmann::json::object());
        const auto found = fields.find("maxLife");
        if (found != fields.end() && found->is_number()) return found->get<float>();
        // The first PetAttackComponent decides: if its maxLife is missing or not a number, the
        // default holds and later components are not read.
        return FIGHTER_DEFAULT;
    }
    return FIGHTER_DEFAULT;
}

} // namespace

// ---- pet item

void PetItem::describe(engine::Schema<PetItem>& s) {
    s.inherit<UnGroupedItem>()
        .field("petPrefab", &PetItem::petPrefab)
        .field("life", &PetItem::petLife_)
        .field("training", &PetItem::training_);
}

void PetItem::awake() {
    UnGroupedItem::awake();
    // Starts the item at full life, over whatever value it had; loading a record sets the saved
    // life instead.
    setLife(templateMaxLife(petPrefab));
}

std::string PetItem::getStatusText() const {
    const PetAttackComponent* fighter = pet.get();
    if (!fighter) return "sleeping";
    return wholeText(fighter->getLife()) + "/" + wholeText(fighter->getMaxLife());
}

// Raises the item's training by one step, capped at 1, and rescales the live pet to match; without
// a live pet only the item changes. Both bonus calls read the fighter's own training, so the old
// factor must come off before the new value goes in. Going from 0.2 to 0.5, a maximum life of 60
// becomes 60 / 1.2 = 50 and then 50 * 1.5 = 75. The pet's current life is not set here.
void PetItem::train() {
    IPetStats* stats = pet.get();
    TrainingKit::removeTrainingBonus(stats);
    float training = getTraining() + TRAINING_STEP;
    if (training > 1) training = 1;
    setTraining(training);
    if (PetAttackComponent* fighter = pet.get()) fighter->setTraining(getTraining());
    TrainingKit::applyTrainingBonus(stats);
}

// Asks the server for the training and does not train the pet itself; that happens in
// UpPetTraining::apply(). The result is true on each path, also when there is no player or hub to
// ask.
bool PetItem::upgrade() {
    VorlikItem::upgrade();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return true;
    // The trained pet comes with the queued messages; then the inventory shows it again.
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), serial = sn.value_or("")](ResponseCallback answered) {
        if (NetworkCore* h = via.get()) h->upPetTraining(serial, std::move(answered));
        else answered(true, nullptr);
    });
    return true;
}

bool PetItem::canUpgrade() const {
    if (getTraining() >= 1) return false;
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player && player->getItemOfType<TrainingKit>() != nullptr;
}

bool PetItem::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("petsUnavail", true);
    return false;
}

std::string PetItem::getStatsText() const {
    // Training is kept as a fraction, so 0.25 shows as 25%.
    return UnGroupedItem::getStatsText() + MessageUI::translate("Training") + ": " + wholeText(getTraining() * 100) + "%";
}

void PetItem::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    record.addFloat(key(index, "life"), getLife());
    record.addFloat(key(index, "training"), getTraining());
}

void PetItem::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    // These keys must match the ones written in saveToItemList(), or life and training are not
    // found again.
    setLife(record.getFloat(key(index, "life")));
    setTraining(record.getFloat(key(index, "training")));
}

// ---- pet food

void PetFood::describe(engine::Schema<PetFood>& s) { s.inherit<GroupedItem>().field("healthValue", &PetFood::healthValue_); }

bool PetFood::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("petWillEatWhenHungry", true);
    return false;
}

std::string PetFood::getStatsText() const {
    return GroupedItem::getStatsText() + "Calories: " + numberText(getHealthValue()) + "   ";
}

void PetFood::saveToItemList(int index, ItemSerializer& record) {
    GroupedItem::saveToItemList(index, record);
    record.addFloat(key(index, "healthValue"), getHealthValue());
}

void PetFood::loadToItemList(int index, const ItemSerializer& record) {
    GroupedItem::loadToItemList(index, record);
    setHealthValue(record.getFloat(key(index, "healthValue")));
}

// ---- training kit

bool TrainingKit::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("howToUpgradePet", true);
    return false;
}

void TrainingKit::removeTrainingBonus(IPetStats* stats) {
    if (!stats) return;
    // Undoes applyTrainingBonus(), apart from rounding, only while training is still what it was
    // then. At training 0.5 a strength of 15 goes back to 10.
    const float t = stats->getTraining() + 1;
    stats->setMaxLife(stats->getMaxLife() / t);
    stats->setStrength(stats->getStrength() / t);
}

void TrainingKit::applyTrainingBonus(IPetStats* stats) {
    if (!stats) return;
    // Each call multiplies again: at training 0.5 a strength of 10 becomes 15, and a second call
    // without a removal between would make it 22.5.
    const float t = stats->getTraining() + 1;
    stats->setMaxLife(t * stats->getMaxLife());
    stats->setStrength(t * stats->getStrength());
}

// ---- the server's training grant

void UpPetTraining::apply(VorlikItem& target) {
    // A target that is not a pet is passed over, and no progress event is logged for it.
    auto* pet = dynamic_cast<PetItem*>(&target);
    if (!pet) return;
    pet->train();
    PlatformServices::logProgressEvent("Upgrading Your Pet");
}

void registerPetTypes() {
    // The static's initialiser runs on the first call only, so repeated calls register nothing
    // twice. PetItem and PetFood are not in this list.
    static const bool once = [] {
        registerItemType<TrainingKit>("TrainingKit");
        registerItemType<UpPetTraining>("UpPetTraining");
        engine::ComponentTypes::add<PetAttackComponent>("PetAttackComponent");
        engine::ComponentTypes::add<PetNetworkAttackComponent>("PetNetworkAttackComponent");
        return true;
    }();
    (void)once;
}

} // namespace game
