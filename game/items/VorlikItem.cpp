/*
 * Carries an item through its whole life: lying in the world, being picked up, hidden in a bag,
 * used, shown in lists and shops, and saved. pickUp sets the owner first, then has placeInBag take
 * the item off its holder and hide it; drop goes the other way and ends in layInWorld. The owner
 * and ownerIsLocalPlayer set at pickup decide later who hears sounds, whose level is checked and
 * which shop or inventory section applies. A file-wide list of ids remembers what the local player
 * dropped, so that claimFromServer does not ask the server for those items again. saveToItemList
 * and loadToItemList share one set of record keys and have to change together.
 */
#include "items/VorlikItem.h"
#include "player/PlayerObject.h"

#include "combat/AttackComponent.h"
#include "core/TextHash.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"
#include "l10n/Localization.h"

#include <algorithm>
#include <cctype>
#include <typeindex>
#include <unordered_map>

namespace game {

namespace {

// Empty text counts as blank too, since the loop then finds nothing to object to.
bool isBlankText(std::string_view s) {
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // bytes outside ASCII.
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Text made of blanks alone gives an empty string: b runs up to e and the second loop then stops
// at once.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Blank text quietly gives whenBlank; text that is no whole number, or overflows, gives it too but
// leaves a warning. "12" and " 12 " both give 12, while "12h" gives whenBlank.
std::int64_t parseTime(std::string_view text, std::int64_t whenBlank) {
    if (isBlankText(text)) return whenBlank;
    // Trimmed first because stoll skips leading blanks but not trailing ones, which would make
    // used fall short of the size below.
    const std::string t = trimmed(text);
    try {
        size_t used = 0;
        const long long v = std::stoll(t, &used);
        // stoll stops at the first character it cannot read and reports no error, so leftovers
        // show only here: for "12h" used is 2 and the size is 3.
        if (used == t.size()) return v;
    } catch (const std::exception&) {
    }
    engine::Log::warning("store availability is no number: " + t);
    return whenBlank;
}

} // namespace

std::string VorlikItem::className() const {
    // Demangling is slow and every save names each item's class.
    static std::unordered_map<std::type_index, std::string> names;
    // typeid on *this gives the run-time class, so a derived item gets its own entry and its own
    // name here.
    const std::type_index type(typeid(*this));
    auto it = names.find(type);
    if (it == names.end()) it = names.emplace(type, simpleClassName(typeid(*this))).first;
    return it->second;
}

// With both texts blank the sale runs from 0 to NO_END_OF_SALE, that is, without a limit on either
// side.
std::int64_t VorlikItem::getAvailableInStoresStart() const { return parseTime(availableInStoresStart, 0); }
std::int64_t VorlikItem::getAvailableInStoresEnd() const { return parseTime(availableInStoresEnd, NO_END_OF_SALE); }

// The quoted names are the data's keys and are independent of the members: "price" fills price_.
// The serial and its hash are not among them; they travel in the save record instead.
void VorlikItem::describe(engine::Schema<VorlikItem>& s) {
    s.field("availableInStoresStart", &VorlikItem::availableInStoresStart)
        .field("availableInStoresEnd", &VorlikItem::availableInStoresEnd)
        .field("displayLevelFloor", &VorlikItem::displayLevelFloor)
        .field("displayLevelCeiling", &VorlikItem::displayLevelCeiling)
        .field("everyXAmountUse", &VorlikItem::everyXAmountUse)
        .field("ltBlk", &VorlikItem::ltBlk)
        .field("assignableToSlot", &VorlikItem::assignableToSlot)
        .field("price", &VorlikItem::price_)
        .field("nameTagsRequired", &VorlikItem::nameTagsRequired_)
        .field("vipTokensRequired", &VorlikItem::vipTokensRequired_)
        .field("level", &VorlikItem::level_)
        .field("tier", &VorlikItem::tier_)
        .field("upgradedItem", &VorlikItem::upgradedItem)
        .field("preRequisiteForBuying", &VorlikItem::preRequisiteForBuying)
        .field("description", &VorlikItem::description)
        .field("spin", &VorlikItem::spin)
        .field("spinSpeed", &VorlikItem::spinSpeed)
        .field("assignedTag", &VorlikItem::assignedTag)
        .field("carryingWeight", &VorlikItem::carryingWeight)
        .field("pickupSound", &VorlikItem::pickupSound)
        .field("useSound", &VorlikItem::useSound)
        .field("detatchSound", &VorlikItem::detatchSound)
        .field("hOffset", &VorlikItem::hOffset)
        .field("vOffset", &VorlikItem::vOffset)
        .field("overrideRotation", &VorlikItem::overrideRotation)
        .field("manualSize", &VorlikItem::manualSize)
        .field("storeOrder", &VorlikItem::storeOrder)
        .field("isForPlayerOnly", &VorlikItem::isForPlayerOnly)
        .field("isInMiscSection", &VorlikItem::isInMiscSection)
        .field("isInMiscSectionInInventory", &VorlikItem::isInMiscSectionInInventory)
        .field("dontStripDescriptionLineBreaks", &VorlikItem::dontStripDescriptionLineBreaks)
        .field("canBeSold", &VorlikItem::canBeSold)
        .field("sellItemAtPercent", &VorlikItem::sellItemAtPercent)
        .field("isAuctionable", &VorlikItem::isAuctionable)
        .field("limitedEdition", &VorlikItem::limitedEdition)
        .field("disableParticlesInShops", &VorlikItem::disableParticlesInShops)
        .field("readyForSale", &VorlikItem::readyForSale)
        .field("canBeDetached", &VorlikItem::canBeDetached)
        .field("cannotOwnDuplicate", &VorlikItem::cannotOwnDuplicate);
}

// Takes the tag the object starts with, replacing whatever assignedTag held before. hideInBag and
// drop put this tag back on the object, and loadToItemList may replace it with the saved one.
void VorlikItem::awake() {
    assignedTag = gameObject().tag();
    // Effects on an item scale with it (worn on a small bone, shown large in a store).
    for (auto* particles : gameObject().getComponentsInChildren<engine::ParticleSystem>(true))
        particles->main.scalingMode = engine::ParticleScalingMode::Hierarchy;
}

// True means the message was meant for an item, even if the screen or store it should reach is not
// there; false leaves it to others.
bool VorlikItem::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onInventorySelect") {
        // The plain inventory list's row: the item hands itself to that screen's selection.
        if (engine::GameObject* screen = engine().find("InventoryUI")) screen->sendMessage(SELECT_ITEM_MESSAGE, engine::Ref<VorlikItem>(this));
        return true;
    }
    if (message != "onStoreSelect") return false;
    onStoreSelect();
    return true;
}

void VorlikItem::onStoreSelect() {
    engine::GameObject* store = engine().find(STORE_OBJECT);
    if (!store) return;
    store->sendMessage(SELECT_ITEM_MESSAGE, engine::Ref<VorlikItem>(this));
}

// May return null, which is logged, so callers have to check the result as getSize does.
std::shared_ptr<engine::Mesh> VorlikItem::getMesh() const {
    auto* filter = getComponent<engine::MeshFilter>();
    std::shared_ptr<engine::Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) engine::Log::error("NO MESH: " + name());
    return mesh;
}

glm::vec3 VorlikItem::getSize() const {
    // A zero vector means that no size was set by hand. One component other than zero is enough
    // for the whole vector to win, its zeros included.
    if (manualSize != glm::vec3(0.0f)) return manualSize;
    const std::shared_ptr<engine::Mesh> mesh = getMesh();
    return mesh ? ZELUtil::getItemMeshSize(*mesh, transform()) : glm::vec3(0.0f);
}

// The item's own renderer wins even when it is disabled. Among the children, disabled ones and
// particle renderers are passed over, and the last match is returned because the loop does not
// stop early. Null if there is none.
engine::Renderer* VorlikItem::getMainRenderer() const {
    if (auto* own = getComponent<engine::Renderer>()) return own;
    engine::Renderer* found = nullptr;
    for (auto* r : gameObject().getComponentsInChildren<engine::Renderer>(false))
        if (r->enabled() && !dynamic_cast<engine::ParticleSystemRenderer*>(r)) found = r;
    return found;
}

// ---- the carrying rule and the ways an item changes hands

namespace {
// Items the local player dropped from its own bag: taking one back is no claim of world loot. A few at most
// lie about at a time; the oldest is forgotten first.
std::vector<engine::ObjectId>& ownDrops() {
    static std::vector<engine::ObjectId> ids;
    return ids;
}
bool isOwnDrop(const VorlikItem& item) {
    const auto& ids = ownDrops();
    return std::find(ids.begin(), ids.end(), item.id()) != ids.end();
}
// Removes every entry with this id, so an item dropped several times leaves no stale one behind.
void forgetOwnDrop(const VorlikItem& item) {
    auto& ids = ownDrops();
    ids.erase(std::remove(ids.begin(), ids.end(), item.id()), ids.end());
}
// New ids go to the back, which makes the front the oldest. With 64 stored, the front one is
// erased before the new one goes in.
void rememberOwnDrop(const VorlikItem& item) {
    auto& ids = ownDrops();
    if (ids.size() >= 64) ids.erase(ids.begin());
    ids.push_back(item.id());
}
} // namespace

// Without a pack the limit is 5, and reaching it exactly still fits. With 4 carried, an item of
// weight 2 is refused (6 > 5); a pack of capacity 10 raises the limit to 15 and lets it in. Only
// the first equipped pack counts.
bool VorlikItem::canBeCarriedBy(AttackComponent& fighter) {
    if (ignoreCapacity) return true;
    // An intact piece that will be worn at once always fits.
    if (auto* equipment = dynamic_cast<EquipmentItem*>(this); equipment && equipment->getLife() != 0 &&
                                                               !fighter.getEquippedItem(*this))
        return true;
    const float weight = getCarryingWeight();
    // Weightless items pass even when the fighter is already over the limit.
    if (weight == 0) return true;
    float capacity = 5;
    if (auto packs = fighter.getEquippedItemsOfType<BackPack>(); !packs.empty()) capacity += packs.front()->capacity;
    return fighter.getCarriedWeight(true) + weight <= capacity;
}

// Returns true only when the item went to the fighter. Each refusal comes before the owner is set,
// so a refused item keeps the owner it had.
bool VorlikItem::pickUp(AttackComponent& fighter) {
    const bool byPlayer = fighter.gameObject().compareTag("Player");
    if (!pickable || (isForPlayerOnly && !byPlayer)) return false;
    // Stops a second copy of something that can be neither detached nor sold, as the player would
    // have no ordinary way to get rid of it. Other fighters are not checked.
    if (byPlayer && !canBeDetached && cannotOwnDuplicate && !canBeSold && fighter.getItemByName(name())) {
        engine::Log::error("Skip DUP UNDROPPABLE: " + name());
        return false;
    }
    if (canBeCarriedBy(fighter)) {
        // These two come before the calls below: placeInBag reads the owner to find the holder and
        // check the weight again, and playPickupSound is silent unless ownerIsLocalPlayer is set.
        owner = engine::Ref<AttackComponent>(&fighter);
        ownerIsLocalPlayer = engine::isExactly<PlayerAttackComponent>(&fighter);
        forgetOwnDrop(*this);
        setKinematic(true);
        setColliderEnabled(false);
        placeInBag(false);
        playPickupSound();
        return true;
    }
    // Other fighters are turned away without a word; from here on it is about telling a player
    // that the item is too heavy.
    if (!dynamic_cast<PlayerAttackComponent*>(&fighter)) return false;
    // Out of reach for REPICK_SECONDS, so that a player standing on the item does not get the same
    // message at each touch.
    pickable = false;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return false;
    // The callback holds a reference and not a bare pointer, because the item may be gone by the
    // time it runs.
    util->invokeLater(
        [self = engine::Ref<VorlikItem>(this)] {
            if (VorlikItem* item = self.get()) item->restorePickable();
        },
        REPICK_SECONDS);
    if (ZELUtil::isNoScreenOpen())
        util->logGameMessage("needBackPack", std::string_view(name()));
    else
        util->showMessage(std::vector<std::string>{"needBackPack"}, nullptr, true, true, name());
    return false;
}

// The parent goes first: once the item has none, a local scale of 1 is its true scale and nothing
// of a bone's scaling remains.
void VorlikItem::hideInBag() {
    setTagAndLayer(assignedTag, "hidden");
    transform().setParent(nullptr, true);
    transform().setLocalScale(glm::vec3(1.0f));
    setColliderEnabled(false);
    setKinematic(true);
}

// Without force the item needs an owner who can carry it; otherwise it stays as it is and a player
// is told. With force neither is checked, and the holder passed to unequip may be null.
bool VorlikItem::placeInBag(bool force) {
    AttackComponent* holder = owner.get();
    if (!force && (!holder || !canBeCarriedBy(*holder))) {
        // The cast gives null for a null holder, so an item without an owner is refused without a
        // message.
        if (dynamic_cast<PlayerAttackComponent*>(holder)) {
            if (ZELUtil* util = ZELUtil::getInstance())
                util->showMessage(std::vector<std::string>{"cannotFit"}, nullptr, true, true, name());
        }
        return false;
    }
    unequip(holder);
    hideInBag();
    return true;
}

// force overrides canBeDetached and nothing else. atOwner has an effect only while there is a
// holder, as the position is taken from it; otherwise the item is dropped from where it is.
void VorlikItem::drop(bool atOwner, bool force) {
    if (!force && !canBeDetached) return;
    AttackComponent* holder = owner.get();
    unequip(holder);
    transform().setParent(nullptr, true);
    transform().setLocalScale(glm::vec3(1.0f));
    setTagAndLayer(assignedTag, "Default");
    setKinematic(false);
    if (holder) {
        holder->removeFromItemList(*this);
        if (atOwner) transform().setPosition(holder->transform().position());
        // Noted so that claimFromServer treats a later pickup as taking back one's own item;
        // pickUp strikes the id off again.
        if (ownerIsLocalPlayer) rememberOwnDrop(*this);
    }
    transform().setPosition(transform().position() + glm::vec3(0, 0, 2));
    // Needs the final position, since the ground is searched for straight below it. The push
    // afterwards moves only items with a rigid body, by an impulse of (2.8, 4.8, 0).
    layInWorld();
    if (auto* body = getComponent<engine::Rigidbody>())
        body->addForce(glm::vec3(0.7f, 1.2f, 0.0f) * 4.0f, engine::ForceMode::Impulse);
    if (ownerIsLocalPlayer) playDetachSound();
}

void VorlikItem::giveCopyTo(AttackComponent& fighter) {
    owner = engine::Ref<AttackComponent>(&fighter);
    engine::GameObject* copy = engine().instantiate(gameObject());
    if (!copy) return;
    // The copy has to bear the same name, because owned items are counted and looked up by name.
    copy->setName(name());
    if (auto* item = copy->getComponent<VorlikItem>()) {
        // The copy is this instance's state, serial included: it is no world loot to claim.
        item->resourceName = resourceName;
        item->sn = sn;
        item->serialHash = serialHash;
        item->pickUp(fighter);
    }
}

// True means that the request is sent and this object is given up for destruction, so the caller
// must not go on to pick it up. False means that the ordinary pickup applies.
bool VorlikItem::claimFromServer(AttackComponent& fighter) {
    // A serial that is not blank marks an item that already belongs to someone's record, such as a
    // copy from giveCopyTo.
    if (ignoreCapacity || isOwnDrop(*this) || (sn && !isBlankText(*sn))) return false;
    // What the fighter already carries is no world loot: picking it up again only puts it to use.
    if (fighter.holdsItem(*this)) return false;
    auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter);
    if (!player || player != ZELUtil::getPlayer()) return false;
    NetworkCore* hub = player->getNetworkCore();
    // Without a hub there is nobody to ask; the item is then taken as it lies.
    if (!hub) return false;
    // The sound plays now and not when the answer comes. The time set next lets playPickupSound
    // swallow the one that would follow within CLAIM_ANSWER_SECONDS.
    ZELUtil::playSound(pickupSound, true);
    suppressPickupSoundUntil = engine().time() + CLAIM_ANSWER_SECONDS;
    hub->pickupLoot(getLootName());
    engine().destroy(&gameObject());
    return true;
}

void VorlikItem::countUse() {
    ++useCount;
    // With a value of 3 the player is saved at uses 3, 6 and 9. The test for more than 0 switches
    // saving off and also keeps the remainder from dividing by zero.
    if (everyXAmountUse > 0 && useCount % everyXAmountUse == 0) {
        if (PlayerAttackComponent* player = ZELUtil::getPlayer()) player->save(std::nullopt, nullptr);
    }
}

void VorlikItem::playUseSound() {
    if (ownerIsLocalPlayer) ZELUtil::playSound(useSound, true);
}

void VorlikItem::playPickupSound() {
    if (!ownerIsLocalPlayer) return;
    if (engine().time() < suppressPickupSoundUntil) {
        // The silence is good for one sound: a time already past is stored, so the next pickup is
        // heard again.
        suppressPickupSoundUntil = -1.0f;
        return;
    }
    ZELUtil::playSound(pickupSound, true);
}

void VorlikItem::playDetachSound() {
    if (auto* source = getComponent<engine::AudioSource>()) ZELUtil::playSound(detatchSound, true, source);
}

// The common end of a use: slots redrawn, sound played, true returned. It neither counts the use
// nor spends the item.
bool VorlikItem::useItem(AttackComponent* /*user*/) {
    ZELUtil::refreshPlayerItemSlots();
    playUseSound();
    return true;
}

// The level compared is that of the owner, not of the user passed in, and an item without an owner
// skips both checks. True means that the use was allowed; what useItem returned is not passed on.
bool VorlikItem::onInventoryUse(AttackComponent& user) {
    if (AttackComponent* holder = owner.get(); holder && holder->getLevel() < getLevel()) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("levelRequiredForUpgradePurchase", true);
        return false;
    }
    // Two or more, since the piece being used is itself one of those found by name.
    if (AttackComponent* holder = owner.get(); cannotOwnDuplicate && holder && holder->getItemsByName(name()).size() >= 2) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("cannotUseDuplicate", true);
        return false;
    }
    useItem(&user);
    return true;
}

// ---- the scene object

void VorlikItem::attachTo(engine::Transform& t) {
    // An item that already hangs somewhere stays there; it has to be detached first.
    if (!transform().parent()) transform().setParent(&t, true);
}

void VorlikItem::detachFrom(engine::Transform& t) {
    // Lets go only of this very parent, so a late call from a former holder cannot pull the item
    // off a new one.
    if (transform().parent() == &t) transform().setParent(nullptr, true);
}

void VorlikItem::setKinematic(bool on) {
    if (auto* body = getComponent<engine::Rigidbody>()) body->setKinematic(on);
}

void VorlikItem::layInWorld() {
    // A rigid body falls by itself. Without one the item would hang in the air, so it is set on
    // the ground by hand.
    if (!getComponent<engine::Rigidbody>()) {
        // Looked for before the item's own shape is in the world, so the ray does not stop on it.
        if (engine::Collider* own = getComponent<engine::Collider>()) own->setEnabled(false);
        // The ground: the first solid under it that is no other item and no character.
        const glm::vec3 at = transform().position();
        // Starts half a unit above the item, so that ground level with it is still found. The
        // first accepted hit ends the loop, which therefore relies on the nearest hit coming
        // first. If nothing is accepted, the item stays at its height.
        for (const engine::RaycastHit& hit : engine::Physics::raycastAll(at + glm::vec3(0, 0.5f, 0), glm::vec3(0, -1, 0), 100.0f,
                                                                          engine::Physics::DEFAULT_RAYCAST_LAYERS,
                                                                          engine::QueryTriggers::Ignore)) {
            engine::GameObject* o = hit.gameObject();
            if (!o || o->getComponentInParent<VorlikItem>() || o->getComponentInParent<AttackComponent>() ||
                o->getComponentInChildren<AttackComponent>())
                continue;
            transform().setPosition(hit.point + glm::vec3(0, LYING_RADIUS, 0));
            break;
        }
    }
    // An item without a shape of its own gets a small sphere, as it needs one to be touched and
    // picked up.
    if (!getComponent<engine::Collider>()) gameObject().addComponent<engine::SphereCollider>().radius = LYING_RADIUS;
    setColliderEnabled(true);
}

void VorlikItem::setColliderEnabled(bool on) {
    if (auto* collider = getComponent<engine::Collider>()) collider->setEnabled(on);
}

// An empty tag leaves the present one in place, and an unknown tag is logged but does not keep the
// layer from being set. A negative layer number means that the name is unknown, and the layer then
// stays.
void VorlikItem::setTagAndLayer(std::string_view tag, std::string_view layer) {
    if (!tag.empty() && !gameObject().setTag(tag))
        engine::Log::error("assign tag: " + std::string(tag) + " " + name());
    const int number = engine().layers().nameToLayer(layer);
    if (number >= 0) gameObject().setLayerRecursively(number, true);
}

// ---- texts

std::string VorlikItem::getDisplayName() const {
    std::string text = MessageUI::translate(name());
    const size_t blank = text.find_last_of(' ');
    const std::string lastWord = blank == std::string::npos ? text : text.substr(blank + 1);
    // Cuts a number at the end of the name: "Iron Sword 12" becomes "Iron Sword", and at level 3
    // "Iron Sword (lvl 3)". Level 1 is not shown.
    if (!lastWord.empty() && parseIntText(lastWord)) text = trimmed(std::string_view(text).substr(0, text.rfind(lastWord)));
    if (getLevel() >= 2) text += " (lvl " + std::to_string(getLevel()) + ")";
    return text;
}

std::string VorlikItem::getDescription() const {
    std::string prefix;
    if (getTier() >= 1)
        prefix = "[2E2EFE](" + MessageUI::translate("eliteTier") + ": " + std::to_string(getTier()) + ")[-] ";
    std::optional<std::string> body = l10n::Localization::shared().lookup(resourceName + DESCRIPTION_KEY_SUFFIX);
    // The item's own description serves when there is no translation or the text found bears the
    // missing mark. Only this fallback has its line breaks removed; translated text keeps them.
    if (!body || body->find(MessageUI::MISSING_MARK) != std::string::npos) {
        body = description;
        // The order keeps blanks from piling up: a break with a blank on both sides first loses
        // the two blanks and then becomes a single one. Replacing the break first would leave
        // three.
        if (!dontStripDescriptionLineBreaks) {
            // In this order: line breaks lose their blanks and become blanks, then the written "\n" the same.
            for (auto [what, with] : {std::pair{" \n", "\n"}, {"\n ", "\n"}, {"\n", " "}, {" \\n", "\\n"},
                                      {"\\n ", "\\n"}, {"\\n", " "}})
                body = l10n::replaceAll(std::move(*body), what, with);
        }
    }
    return prefix + "[FFCC33]" + *body + "[-]";
}

std::string VorlikItem::getInfoText() const {
    // The colour is closed before the description, which opens a colour of its own.
    std::string text = "[AFFF7A]" + getStatsText();
    if (ltBlk) text += " (" + MessageUI::translate("ltBlked") + ")";
    return text + "[-]\n\n" + getDescription();
}

std::string VorlikItem::getStatsText() const {
    return MessageUI::translate("Weight") + ": " + numberText(getCarryingWeight()) + "  ";
}

// One currency is shown, name tags before VIP tokens before money: an item with 5 tags and a price
// of 300 reads "5 Tags". With none of them set it reads "$0".
std::string VorlikItem::getPriceLabel() const {
    if (getNameTagsRequired() > 0) return std::to_string(getNameTagsRequired()) + " Tags";
    if (getVipTokensRequired() >= 1) return std::to_string(getVipTokensRequired()) + " VIPs";
    return "$" + std::to_string(getPrice());
}

std::string VorlikItem::getOwnedText() const {
    const int count = getOwnedCount();
    if (count < 1) return {};
    return MessageUI::translate("you have") + " " + std::to_string(count);
}

// A stack answers with its own count at the first match; single items are added up one by one.
// References whose item is gone are skipped, and without a player the result is 0.
int VorlikItem::getOwnedCount() const {
    const PlayerAttackComponent* player = playerIn(engine().find("Player"));
    if (!player) return 0;
    int tally = 0;
    for (const auto& ref : player->itemList) {
        const VorlikItem* item = ref.get();
        if (!item || item->name() != name()) continue;
        if (auto* stack = dynamic_cast<const GroupedItem*>(item)) return stack->getCount();
        ++tally;
    }
    return tally;
}

const std::type_info& VorlikItem::getSectionType() const {
    // Having an owner is what tells an item in an inventory from one on sale, and each side has
    // its own flag.
    const bool misc = owner ? isInMiscSectionInInventory : isInMiscSection;
    return misc ? typeid(EquipmentItem) : typeid(*this);
}

// No value means that the purchase may go ahead. Ownership is tested before the prerequisite, so a
// buyer who fails both hears about the first.
std::optional<std::string> VorlikItem::checkCanBuy(AttackComponent& buyer, int /*count*/) const {
    if (cannotOwnDuplicate && buyer.getItemByName(name())) return std::string("alreadyOwn");
    if (!preRequisiteForBuying.empty() && !buyer.getItemByName(preRequisiteForBuying))
        return MessageUI::translateWithArg("preRequisiteBeforeBuy", preRequisiteForBuying);
    return std::nullopt;
}

// ---- the save record

void VorlikItem::saveToItemList(int index, ItemSerializer& record) {
    auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    const std::string serial = sn.value_or("");
    record.addString(key("sn"), serial);
    if (isBlankText(serialHash)) serialHash = std::to_string(stringHash32(serial));
    record.addString(key("hc"), serialHash);
    record.addString(key("tag"), gameObject().tag());
    record.addString(key("assignedTag"), assignedTag);
    record.addFloat(key("carryingWeight"), carryingWeight);
    record.setInt(key("upgradedItem"), upgradedItem ? 1 : 0);
    record.addLong(key("level"), getLevel());
    record.addLong(key("tier"), getTier());
    record.setInt(key("ltBlk"), ltBlk ? 1 : 0);
    record.addString(key("clz"), className());
    // Prices are written only when above zero, which keeps the records of free items shorter.
    if (getPrice() > 0) record.addLong(key("price"), getPrice());
    if (getVipTokensRequired() > 0) record.addLong(key("vipz"), getVipTokensRequired());
    if (getNameTagsRequired() >= 1) record.addLong(key("tagz"), getNameTagsRequired());
}

// Works on an item that already exists and overwrites its state field by field.
void VorlikItem::loadToItemList(int index, const ItemSerializer& record) {
    auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    sn = record.getString(key("sn"));
    serialHash = record.getString(key("hc"));
    // Reading sn is in order here because the line above has just given it a value, and the hash
    // follows the same rule as on saving.
    if (isBlankText(serialHash)) serialHash = std::to_string(stringHash32(*sn));
    // An empty tag leaves the object's own, and one the engine refuses is logged while loading
    // goes on.
    if (const std::string tag = record.getString(key("tag")); !tag.empty() && !gameObject().setTag(tag))
        engine::Log::error("load game object tag: " + name() + " - Tag: " + tag + " is not defined.");
    if (std::string tag = record.getString(key("assignedTag")); !tag.empty()) assignedTag = std::move(tag);
    carryingWeight = record.getFloat(key("carryingWeight"));
    upgradedItem = record.getInt(key("upgradedItem")) == 1;
    setLevel(record.getInt(key("level")));
    setTier(record.getInt(key("tier")));
    ltBlk = record.getInt(key("ltBlk")) == 1;
    setPrice(record.getInt(key("price")));
    setVipTokensRequired(record.getInt(key("vipz")));
    setNameTagsRequired(record.getInt(key("tagz")));
}

} // namespace game
