/*
 * Works out how much protection armour gives, fixes it to the wearer's skeleton and saves its
 * values. Single pieces supply a bone name, a factor for calculated values and an offset that runs
 * after the base attachment. Outfits take another path: awake builds a list of the types they
 * cannot be worn with, makeRoomToEquip bags such pieces, and attachToBody ties the outfit's bones
 * to the wearer's bones of the same name. Factors and conflict places appear in several tables
 * here, which have to agree.
 */
#include "items/Armour.h"
#include "inventory/PendingUpgrade.h"

#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"

#include <cstdio>

namespace game {

namespace {

// Save and load must build the same key: index 3 and "defense" give saveItemList3defense.
std::string key(int index, std::string_view name) { return "saveItemList" + std::to_string(index) + std::string(name); }

// Turns a share into percent text with one decimal and no sign: 0.25 becomes 25.0.
std::string percent(float share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(share * 100.0f));
    return text;
}

constexpr glm::vec3 FORWARD{0, 0, 1}, BACK{0, 0, -1}, DOWN{0, -1, 0}, UP{0, 1, 0}, LEFT{-1, 0, 0}, RIGHT{1, 0, 0};

// Placement steps run in the item's own axes; lengths ignore its scale.
void turn(engine::Transform& t, float x, float y, float z) { t.rotate(glm::vec3(x, y, z), engine::Space::Self); }
void move(engine::Transform& t, glm::vec3 by) { t.translate(by, engine::Space::Self); }

} // namespace

// ---- armour

void Armor::describe(engine::Schema<Armor>& s) {
    s.inherit<EquipmentItem>()
        .field("isGenderAware", &Armor::isGenderAware)
        .field("defense", &Armor::defense_)
        .field("removeGlasses", &Armor::removeGlasses)
        .field("useCalculatedValues", &Armor::useCalculatedValues)
        .field("maxDefense", &Armor::maxDefense_);
}

// Grows in a straight line with item level and piece factor: 50 per hundred at level 10 on a front
// plate gives 50 / 100 * 10 * 0.67 = 3.35. If the text form cannot be read back, the plain product
// is used.
float Armor::calculated(float perHundred) const {
    const float product = perHundred / 100.0f * float(getLevel()) * getPieceFactor();
    // Through the number's text and back: the value carries the precision of that form.
    return parseFloatText(numberText(product)).value_or(product);
}

// An upgraded piece answers with its stored defense even when calculated values are on, as a
// number worked out from the level would hide the upgrade.
float Armor::getDefense() const {
    return !upgradedItem && useCalculatedValues ? getCalculatedDefense() : defense_.get();
}

float Armor::getMaxDefense() const { return useCalculatedValues ? getCalculatedMaxDefense() : maxDefense_.get(); }

double Armor::getMaxLife() const {
    return !upgradedItem && useCalculatedValues ? double(getCalculatedMaxLife()) : EquipmentItem::getMaxLife();
}

float Armor::getEffectiveDefense() const {
    const float max = float(getMaxLife());
    // A piece without a maximum condition protects nothing (and gives combat no NaN).
    if (!(max > 0)) return 0.0f;
    // Defense falls with wear: 0.4 at 25 of 100 life counts as 0.1.
    return getDefense() * (float(getLife()) / max);
}

void Armor::setRenderersEnabled(engine::Transform* t, bool enabled) {
    if (!t) return;
    for (engine::Renderer* r : t->gameObject().getComponents<engine::Renderer>()) r->setEnabled(enabled);
}

// Goes by the wearer's body mesh: a name starting with "Male" shows the Male child, anything else,
// a missing mesh included, shows the Female one. Only direct children are searched, and the first
// of each name counts.
void Armor::applyGenderVariant(AttackComponent& fighter) const {
    engine::SkinnedMeshRenderer* body = fighter.getBodyRenderer();
    const std::shared_ptr<engine::Mesh> mesh = body ? body->sharedMesh() : nullptr;
    const bool male = mesh && mesh->name.rfind("Male", 0) == 0;
    engine::Transform* maleModel = nullptr;
    engine::Transform* femaleModel = nullptr;
    for (engine::Transform* child : transform().children()) {
        if (!maleModel && child->gameObject().name() == "Male") maleModel = child;
        if (!femaleModel && child->gameObject().name() == "Female") femaleModel = child;
    }
    setRenderersEnabled(maleModel, male);
    setRenderersEnabled(femaleModel, !male);
}

bool Armor::useItem(AttackComponent* user) {
    const bool used = EquipmentItem::useItem(user);
    if (isGenderAware && user) applyGenderVariant(*user);
    return used;
}

glm::vec3 Armor::getSize() const {
    // The variant is switched before measuring, so the size is taken with the local player's model
    // shown. This const call therefore changes which renderers are on.
    if (isGenderAware)
        if (PlayerAttackComponent* player = ZELUtil::getPlayer()) applyGenderVariant(*player);
    return EquipmentItem::getSize();
}

std::string Armor::getStatsText() const {
    return EquipmentItem::getStatsText() + MessageUI::translate("Defense") + ": " + percent(getDefense()) + "%(" +
           percent(getMaxDefense()) + "% max)   ";
}

int Armor::getEquippedLayer() const { return engine().layers().nameToLayer(ARMOR_TAG); }

void Armor::doUpgrade(VorlikItem& upgrader) {
    (void)upgrader;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // The hub is held by a Ref and looked up again when the request runs, as it may be gone by
    // then; in that case the callback is answered at once, so nobody waits for a reply that cannot
    // come. The piece is named by its serial number, empty when it has none.
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), serial = sn.value_or("")](ResponseCallback answered) {
        if (NetworkCore* h = via.get()) h->upArmorDefense(serial, std::move(answered));
        else answered(true, nullptr);
    });
}

void Armor::saveToItemList(int index, ItemSerializer& record) {
    EquipmentItem::saveToItemList(index, record);
    // The getters are saved, not the fields, so a calculated piece stores its calculated numbers.
    record.addFloat(key(index, "defense"), getDefense());
    record.addFloat(key(index, "maxDefense"), getMaxDefense());
}

void Armor::loadToItemList(int index, const ItemSerializer& record) {
    EquipmentItem::loadToItemList(index, record);
    setMaxDefense(record.getFloat(key(index, "maxDefense")));
    setDefense(record.getFloat(key(index, "defense")));
}

// ---- the pieces

#define MARROWBY_PIECE(Class, bone, factor)                                       \
    std::string Class::getBoneName() const { return bone; }                       \
    float Class::getPieceFactor() const { return factor; }                        \
    void Class::applyAttachOffset(engine::GameObject& bodyPart) {                 \
        Armor::applyAttachOffset(bodyPart);                                       \
        [[maybe_unused]] engine::Transform& t = transform();
// Closes the applyAttachOffset body that MARROWBY_PIECE leaves open; the lines between the two are
// statements of that method.
#define MARROWBY_END_PIECE }

// Each step works in the axes left by the steps before it, so their order cannot be swapped
// freely. The number after the bone is the piece factor for calculated values, and
// Outfit::getPieceFactor repeats it.
MARROWBY_PIECE(FrontPlateArmor, "Bone_001", 0.67f)
    turn(t, 0, 0, 90);
    move(t, FORWARD * 0.9f);
    turn(t, -10, 0, 0);
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftShoulderArmor, "Bone_001_L_001", 0.20f)
    turn(t, 0, 0, 270);
MARROWBY_END_PIECE
MARROWBY_PIECE(RightShoulderArmor, "Bone_001_R_001", 0.20f)
    turn(t, 0, 0, 270);
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftElbowArmor, "Bone_001_L_002", 0.15f)
    turn(t, 0, 0, 270);
    move(t, DOWN * 0.4f);
MARROWBY_END_PIECE
MARROWBY_PIECE(RightElbowArmor, "Bone_001_R_002", 0.15f)
    turn(t, 0, 0, 270);
    move(t, DOWN * 0.4f);
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftHandArmor, "Bone_001_L_003", 0.20f)
    turn(t, 0, 0, 270);
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftThighArmor, "Bone_L", 0.25f)
    turn(t, 0, 0, 250);
    // The two thighs mirror each other around a 270 degree roll, 250 against 290, with opposite
    // 125 degree turns; only the forward moves differ slightly, 0.95 and 1.0.
    turn(t, 0, 125, 0);
    turn(t, 10, 0, 0);
    move(t, DOWN * 0.9f);
    move(t, FORWARD * 0.95f);
    move(t, LEFT * 0.2f);
MARROWBY_END_PIECE
MARROWBY_PIECE(RightThighArmor, "Bone_R", 0.25f)
    turn(t, 0, 0, 290);
    turn(t, 0, -125, 0);
    turn(t, 10, 0, 0);
    move(t, DOWN * 0.9f);
    move(t, FORWARD * 1.0f);
    move(t, RIGHT * 0.2f);
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftShinArmor, "Bone_L_001", 0.16f)
    turn(t, 28, 180, 90);
    move(t, {0, -0.85f, 0.2f});
MARROWBY_END_PIECE
MARROWBY_PIECE(RightShinArmor, "Bone_R_001", 0.16f)
    turn(t, 210, 0, -90);
    move(t, {0, -0.85f, 0.2f});
MARROWBY_END_PIECE
MARROWBY_PIECE(LeftBoot, "Bone_L_002", 0.10f)
    turn(t, 28, 180, 90);
    turn(t, 0, 5, 0);
    move(t, {0, -1.03f, 0.5f});
MARROWBY_END_PIECE
MARROWBY_PIECE(RightBoot, "Bone_R_002", 0.10f)
    turn(t, 220, 0, -90);
    turn(t, 0, -15, 0);
    move(t, {0, -1.03f, 0.5f});
MARROWBY_END_PIECE
MARROWBY_PIECE(Mask, "Bone_003", 0.21f)
    turn(t, 0, 0, 90);
    move(t, UP * 0.5f);
    move(t, FORWARD * 1.2f);
    turn(t, 10, 0, 0);
MARROWBY_END_PIECE
#undef MARROWBY_PIECE
#undef MARROWBY_END_PIECE

// ---- helmets

void Helmet::applyAttachOffset(engine::GameObject& bodyPart) {
    Armor::applyAttachOffset(bodyPart);
    turn(transform(), 0, 0, 90);
    move(transform(), UP * 1.6f);
    move(transform(), FORWARD * 0.2f);
}

bool Helmet::useItem(AttackComponent* user) {
    if (!Armor::useItem(user)) return false;
    refreshHair();
    return true;
}

bool Helmet::placeInBag(bool force) {
    if (!Armor::placeInBag(force)) return false;
    refreshHair();
    return true;
}

void Helmet::drop(bool atOwner, bool force) {
    Armor::drop(atOwner, force);
    refreshHair();
}

void Helmet::refreshHair() {
    // Without an owner there is no hair to update.
    if (AttackComponent* holder = owner.get()) holder->updateHairMesh();
}

// ---- outfits

void Outfit::describe(engine::Schema<Outfit>& s) {
    s.inherit<Armor>()
        .field("remove_HAIR", &Outfit::remove_HAIR)
        .field("modify_HAIR", &Outfit::modify_HAIR)
        .field("hide_FACE", &Outfit::hide_FACE)
        .field("hide_PANTS", &Outfit::hide_PANTS)
        .field("hide_SHIRT", &Outfit::hide_SHIRT)
        .field("hide_SKIN", &Outfit::hide_SKIN)
        .field("hide_SLEAVES", &Outfit::hide_SLEAVES)
        .field("conflict_PLATE", &Outfit::conflict_PLATE)
        .field("conflict_LEFT_SHOULDER", &Outfit::conflict_LEFT_SHOULDER)
        .field("conflict_RIGHT_SHOULDER", &Outfit::conflict_RIGHT_SHOULDER)
        .field("conflict_LEFT_ELBOW", &Outfit::conflict_LEFT_ELBOW)
        .field("conflict_RIGHT_ELBOW", &Outfit::conflict_RIGHT_ELBOW)
        .field("conflict_LEFT_THIGH", &Outfit::conflict_LEFT_THIGH)
        .field("conflict_RIGHT_THIGH", &Outfit::conflict_RIGHT_THIGH)
        .field("conflict_LEFT_SHIN", &Outfit::conflict_LEFT_SHIN)
        .field("conflict_RIGHT_SHIN", &Outfit::conflict_RIGHT_SHIN)
        .field("conflict_HEAD", &Outfit::conflict_HEAD)
        .field("conflict_MASK", &Outfit::conflict_MASK)
        .field("conflict_LEFT_SHOE", &Outfit::conflict_LEFT_SHOE)
        .field("conflict_RIGHT_SHOE", &Outfit::conflict_RIGHT_SHOE)
        .field("conflict_LEFT_HAND", &Outfit::conflict_LEFT_HAND);
}

// The order of this table decides which flag each Conflict value reaches, so the two must change
// together. A value at or above CONFLICT_COUNT falls back to slot 0, the plate flag, instead of
// reading past the end.
bool& Outfit::conflict(Conflict c) {
    bool* flags[CONFLICT_COUNT] = {&conflict_PLATE,      &conflict_LEFT_SHOULDER, &conflict_RIGHT_SHOULDER,
                                   &conflict_LEFT_ELBOW, &conflict_RIGHT_ELBOW,   &conflict_LEFT_THIGH,
                                   &conflict_RIGHT_THIGH, &conflict_LEFT_SHIN,    &conflict_RIGHT_SHIN,
                                   &conflict_HEAD,       &conflict_MASK,          &conflict_LEFT_SHOE,
                                   &conflict_RIGHT_SHOE, &conflict_LEFT_HAND};
    return *flags[c < CONFLICT_COUNT ? c : 0];
}

std::vector<bool> Outfit::getConflicts() const {
    auto* self = const_cast<Outfit*>(this);
    std::vector<bool> flags;
    for (int c = 0; c < CONFLICT_COUNT; ++c) flags.push_back(self->conflict(Conflict(c)));
    return flags;
}

void Outfit::awake() {
    Armor::awake();
    outfitRenderer = getComponentInChildren<engine::SkinnedMeshRenderer>(true);
    // Cleared first, so a second call does not add the types twice.
    conflictTypes.clear();
    // Types are later compared exactly, so a subclass such as HelmetB or LeftShoulderPet must be
    // listed beside its parent.
    const auto add = [this](bool flag, std::initializer_list<std::type_index> types) {
        if (flag) conflictTypes.insert(conflictTypes.end(), types);
    };
    add(conflict_PLATE, {typeid(FrontPlateArmor)});
    add(conflict_LEFT_SHOULDER, {typeid(LeftShoulderArmor), typeid(LeftShoulderPet)});
    add(conflict_RIGHT_SHOULDER, {typeid(RightShoulderArmor)});
    add(conflict_LEFT_ELBOW, {typeid(LeftElbowArmor)});
    add(conflict_RIGHT_ELBOW, {typeid(RightElbowArmor)});
    add(conflict_LEFT_THIGH, {typeid(LeftThighArmor)});
    add(conflict_RIGHT_THIGH, {typeid(RightThighArmor)});
    add(conflict_LEFT_SHIN, {typeid(LeftShinArmor)});
    add(conflict_RIGHT_SHIN, {typeid(RightShinArmor)});
    add(conflict_HEAD, {typeid(Helmet), typeid(HelmetB)});
    add(conflict_MASK, {typeid(Mask), typeid(MaskB)});
    add(conflict_LEFT_SHOE, {typeid(LeftBoot)});
    add(conflict_RIGHT_SHOE, {typeid(RightBoot)});
    add(conflict_LEFT_HAND, {typeid(LeftHandArmor)});
    addOwnConflicts();
}

// A top shuts out another top and a full outfit but does not list a bottom, so these two can be
// combined.
void OutfitTop::addOwnConflicts() { conflictTypes.insert(conflictTypes.end(), {typeid(OutfitFull), typeid(OutfitTop)}); }
void OutfitBottom::addOwnConflicts() {
    conflictTypes.insert(conflictTypes.end(), {typeid(OutfitFull), typeid(OutfitBottom)});
}
// A full outfit takes both halves, so it shuts out all three kinds.
void OutfitFull::addOwnConflicts() {
    conflictTypes.insert(conflictTypes.end(), {typeid(OutfitFull), typeid(OutfitBottom), typeid(OutfitTop)});
}
float OutfitFull::getWearRate() const { return RemoteContent::getConfigFloat("fullOutfitBreakMult"); }

// An outfit counts for the places it takes: plate and both shoulders give 0.67 + 0.20 + 0.20 =
// 1.07, before the subclass adds its bonus. With no flag set the sum is 0.
float Outfit::getPieceFactor() const {
    const std::pair<bool, float> places[] = {
        {conflict_HEAD, 1.0f},          {conflict_MASK, 0.21f},        {conflict_PLATE, 0.67f},
        {conflict_LEFT_SHOULDER, 0.20f}, {conflict_RIGHT_SHOULDER, 0.20f}, {conflict_LEFT_ELBOW, 0.15f},
        {conflict_RIGHT_ELBOW, 0.15f},  {conflict_LEFT_HAND, 0.20f},   {conflict_LEFT_THIGH, 0.25f},
        {conflict_RIGHT_THIGH, 0.25f},  {conflict_LEFT_SHIN, 0.16f},   {conflict_RIGHT_SHIN, 0.16f},
        {conflict_LEFT_SHOE, 0.10f},    {conflict_RIGHT_SHOE, 0.10f}};
    float sum = 0.0f;
    for (const auto& [set, factor] : places)
        if (set) sum += factor;
    return sum;
}

bool Outfit::conflictsWith(const EquipmentItem& item) const {
    const std::type_index type(typeid(item));
    for (const std::type_index& t : conflictTypes)
        if (t == type) return true;
    return false;
}

// The outfit itself is left out, as its list contains its own type.
bool Outfit::conflictsWithWorn(AttackComponent& fighter) const {
    for (EquipmentItem* worn : fighter.getEquippedItemsOfType<EquipmentItem>())
        if (worn != this && conflictsWith(*worn)) return true;
    return false;
}

// Answers with this very outfit if its holder wears it, and with null otherwise, also when nobody
// owns it.
EquipmentItem* Outfit::findEquippedOfKind() const {
    const AttackComponent* holder = owner.get();
    return holder && holder->wears(*this) ? const_cast<Outfit*>(this) : nullptr;
}

// Stops at the first piece that refuses to go into the bag. Pieces bagged before it stay there, so
// a false answer can still have changed what is worn.
bool Outfit::makeRoomToEquip(AttackComponent& fighter) {
    for (EquipmentItem* worn : fighter.getEquippedItemsOfType<EquipmentItem>())
        if (worn != this && conflictsWith(*worn) && !worn->placeInBag(false)) return false;
    return true;
}

void Outfit::setRendererEnabled(bool enabled) {
    if (outfitRenderer) outfitRenderer->setEnabled(enabled);
}

// The pose is copied before the parent changes, and true keeps that world pose, so the outfit bone
// sits on the wearer's bone and then moves with it.
void Outfit::snapToBone(engine::Transform& outfitBone, engine::Transform& wearerBone) {
    outfitBone.setPositionAndRotation(wearerBone.position(), wearerBone.rotation());
    outfitBone.setParent(&wearerBone, true);
    ++attachCount;
}

// Children go in before their parent, so the list ends with the starting transform. It has to be
// complete before attaching starts, because snapToBone takes bones out of this tree.
void Outfit::collectBones(std::vector<engine::Transform*>& into, engine::Transform& t) {
    for (engine::Transform* child : t.children()) collectBones(into, *child);
    into.push_back(&t);
}

// Depth-first search that skips whole branches of armour and weapons, whose parts could carry the
// same name as a body bone. The starting transform is tested too, and the first match wins.
engine::Transform* Outfit::findBone(std::string_view name, engine::Transform& t) {
    engine::GameObject& o = t.gameObject();
    if (o.compareTag(ARMOR_TAG) || o.getComponent<Weapon>()) return nullptr;
    if (o.name() == name) return &t;
    for (engine::Transform* child : t.children())
        if (engine::Transform* found = findBone(name, *child)) return found;
    return nullptr;
}

// outfitBones and matchedBones run side by side: entries with the same index belong together, and
// null marks a bone the wearer lacks. Once the pairs are filled, later calls reuse them without
// searching again.
bool Outfit::attachToBody(AttackComponent& fighter) {
    setTagAndLayer(getEquippedTag(), engine().layers().layerToName(getEquippedLayer()));
    engine::Transform* outfitModel = transform().find("model");
    engine::Transform* wearerModel = fighter.transform().find("model");
    snapToBone(transform(), fighter.transform());
    if (outfitBones.empty() && outfitModel) collectBones(outfitBones, *outfitModel);
    if (matchedBones.empty()) {
        for (engine::Transform* bone : outfitBones) {
            // An animation left on an outfit bone could move it away from the wearer's bone.
            if (auto* animation = bone->gameObject().getComponent<engine::Animation>()) engine().destroy(animation);
            engine::Transform* match = wearerModel ? findBone(bone->gameObject().name(), *wearerModel) : nullptr;
            // Nulls are stored as well, as skipping them would shift the pairing used on later
            // calls.
            matchedBones.push_back(match);
            if (match) snapToBone(*bone, *match);
        }
    } else {
        for (std::size_t i = 0; i < outfitBones.size() && i < matchedBones.size(); ++i)
            if (matchedBones[i]) snapToBone(*outfitBones[i], *matchedBones[i]);
    }
    return true;
}

void Outfit::unequip(AttackComponent* fighter) {
    Armor::unequip(fighter);
    if (!isEquipped()) return;
    // Brings the bones back under the item as direct children. The former nesting is not rebuilt,
    // and the next attachment does not need it, since it goes by the stored lists. The item's own
    // transform is left out because it cannot be its own parent.
    for (engine::Transform* bone : outfitBones)
        if (bone != &transform() && !bone->gameObject().compareTag(ARMOR_TAG)) bone->setParent(&transform(), true);
}

bool Outfit::useItem(AttackComponent* user) {
    if (!Armor::useItem(user)) return false;
    refreshLook();
    return true;
}

bool Outfit::placeInBag(bool force) {
    if (!Armor::placeInBag(force)) return false;
    refreshLook();
    return true;
}

void Outfit::drop(bool atOwner, bool force) {
    // This check comes before the base class, so an outfit that cannot be detached stays on unless
    // the drop is forced.
    if (!force && !canBeDetached) return;
    Armor::drop(atOwner, force);
    refreshLook();
}

void Outfit::refreshLook() {
    if (AttackComponent* holder = owner.get()) {
        holder->updateHairMesh();
        holder->refreshBody();
    }
}

// ---- back packs

void BackPack::describe(engine::Schema<BackPack>& s) {
    s.inherit<Armor>().field("capacity", &BackPack::capacity).field("isCloth", &BackPack::isCloth);
}

void BackPack::applyAttachOffset(engine::GameObject& bodyPart) {
    Armor::applyAttachOffset(bodyPart);
    turn(transform(), 0, 0, 90);
    move(transform(), BACK * 1.0f);
}

bool BackPack::useItem(AttackComponent* user) {
    const bool used = Armor::useItem(user);
    if (used && isCloth)
        if (auto* cloth = getComponentInChildren<engine::Cloth>(true)) cloth->setEnabled(true);
    return used;
}

std::string BackPack::getStatsText() const {
    std::string text = Armor::getStatsText() + "\n" + MessageUI::translate("Capacity") + ": ";
    // Only a worn pack shows its load: carried weight, a slash, then the capacity. Otherwise the
    // capacity stands alone.
    if (const AttackComponent* holder = owner.get(); holder && isEquipped())
        text += numberText(holder->getCarriedWeight(true)) + "/";
    return text + numberText(capacity) + "   ";
}

void BackPack::saveToItemList(int index, ItemSerializer& record) {
    Armor::saveToItemList(index, record);
    record.addFloat(key(index, "capacity"), capacity);
}

void BackPack::loadToItemList(int index, const ItemSerializer& record) {
    Armor::loadToItemList(index, record);
    // A saved value of zero or less keeps the capacity the item already had.
    if (const float saved = record.getFloat(key(index, "capacity")); saved > 0) capacity = saved;
}

// A new piece needs a line here besides its class and its offset block. LeftShoulderPet, HelmetB
// and MaskB are registered under names of their own.
void registerArmourTypes() {
    registerItemType<FrontPlateArmor>("FrontPlateArmor");
    registerItemType<LeftShoulderArmor>("LeftShoulderArmor");
    registerItemType<RightShoulderArmor>("RightShoulderArmor");
    registerItemType<LeftElbowArmor>("LeftElbowArmor");
    registerItemType<RightElbowArmor>("RightElbowArmor");
    registerItemType<LeftHandArmor>("LeftHandArmor");
    registerItemType<LeftThighArmor>("LeftThighArmor");
    registerItemType<RightThighArmor>("RightThighArmor");
    registerItemType<LeftShinArmor>("LeftShinArmor");
    registerItemType<RightShinArmor>("RightShinArmor");
    registerItemType<LeftBoot>("LeftBoot");
    registerItemType<RightBoot>("RightBoot");
    registerItemType<LeftShoulderPet>("LeftShoulderPet");
    registerItemType<HelmetB>("HelmetB");
    registerItemType<Mask>("Mask");
    registerItemType<MaskB>("MaskB");
    registerItemType<OutfitTop>("OutfitTop");
    registerItemType<OutfitBottom>("OutfitBottom");
    registerItemType<OutfitFull>("OutfitFull");
}

} // namespace game
