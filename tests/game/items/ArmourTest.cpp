// Armour: calculated values, condition, gender variants, the pieces' bones; outfits that stand in for
// pieces and lay their skeleton onto the wearer; helmets against head outfits; back packs.

#include "ItemFixture.h"

#include "items/Armour.h"
#include "player/CharacterSettingsModel.h"

#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"

#include <cmath>

namespace itemtest {
namespace {

using game::Armor;
using game::Outfit;

// Checks armour and outfits on fighters built bone by bone in the test. The constructor registers
// one template per piece; a test then builds a wearer with body, makes pieces by template name and
// puts them on with wear. Putting a piece on hangs it from a bone found by name, or for an outfit
// spreads its own skeleton over the wearer's, and sends excluded pieces back to the bag. The
// assertions therefore read the piece's own state, its transform parent and the fighter's lists. A
// fighter needs its bones before anything can be worn.
class ArmourTest : public ItemTest {
protected:
    ArmourTest() {
        VorlikItem::ignoreCapacity = true;  // the bag takes whatever an exclusion puts there
        item("armor/Plate", "FrontPlateArmor", {{"maxLife", 100}});
        item("armor/Pet", "LeftShoulderPet", {{"maxLife", 100}});
        item("armor/Helm", "Helmet", {{"maxLife", 100}});
        item("armor/HelmB", "HelmetB", {{"maxLife", 100}});
        // The conflict flags name the slots this outfit takes over: a worn plate, or a shoulder
        // pet through LEFT_SHOULDER, goes to the bag. Bottom names a thigh instead, so the two can
        // be worn together.
        item("armor/Top", "OutfitTop",
             {{"maxLife", 100}, {"conflict_PLATE", true}, {"conflict_LEFT_SHOULDER", true},
              {"conflict_RIGHT_SHOULDER", true}, {"conflict_LEFT_ELBOW", true}, {"conflict_RIGHT_ELBOW", true},
              {"hide_SHIRT", true}});
        item("armor/Bottom", "OutfitBottom", {{"maxLife", 100}, {"conflict_LEFT_THIGH", true}, {"hide_PANTS", true}});
        item("armor/Full", "OutfitFull", {{"maxLife", 100}});
        // Also an OutfitTop, but with the head as its one conflict, so this is the one that meets
        // the helmets.
        item("armor/Hood", "OutfitTop", {{"maxLife", 100}, {"conflict_HEAD", true}});
        item("armor/Gym", "Outfit", {{"maxLife", 100}, {"hide_SHIRT", true}});
        item("armor/Sack", "BackPack", {{"maxLife", 100}});
    }

    // A fighter with the character skeleton; every bone carries the limb tag.
    template <class F = game::AttackComponent>
    F& body(const std::string& name, const std::string& mesh = "MaleBody", const std::string& limbTag = "playerLimb") {
        engine::GameObject& o = eng.createObject(name);
        auto& f = o.addComponent<F>();
        // Bones are looked up by name together with this tag, so it has to match the tag the bones
        // get below.
        f.myLimbTag = limbTag;
        const auto bone = [&](const char* n, engine::Transform& parent) -> engine::Transform& {
            engine::GameObject& b = eng.createObject(n, &parent);
            b.setTag(limbTag);
            b.transform().setLocalPosition({0, 0.5f, 0});
            return b.transform();
        };
        engine::Transform& model = eng.createObject("model", &o.transform()).transform();
        engine::Transform& main = bone("mainBone", bone("Armature", model));
        // The mesh name on this renderer tells a gender-aware piece which variant to show.
        main.gameObject().addComponent<engine::SkinnedMeshRenderer>().setSharedMesh(engine::Mesh::named(mesh));
        engine::Transform& chest = bone("Bone_001", main);
        bone("Bone_003", bone("Bone_002", chest));
        for (const char* side : {"L", "R"}) {
            const std::string arm = std::string("Bone_001_") + side + "_00";
            // The innermost call runs first, as its result is the parent of the next: for L this
            // makes Bone_001_L_001 on the chest, then _002 on that, then _003.
            bone((arm + "3").c_str(), bone((arm + "2").c_str(), bone((arm + "1").c_str(), chest)));
            const std::string leg = std::string("Bone_") + side;
            bone((leg + "_002").c_str(), bone((leg + "_001").c_str(), bone(leg.c_str(), main)));
        }
        return f;
    }

    template <class T = game::EquipmentItem>
    T& wear(game::AttackComponent& f, const std::string& name) {
        // The qualified pickUp below skips any override, so the piece lands in the bag unworn and
        // useItem is what puts it on. The plain pickUp would already try to wear it.
        T& piece = make<T>(name);
        EXPECT_TRUE(piece.UnGroupedItem::pickUp(f));
        EXPECT_TRUE(piece.useItem(&f)) << name;
        return piece;
    }
};

TEST_F(ArmourTest, DefenceIsStoredOrCalculatedAndFallsWithTheCondition) {
    auto& plain = make<Armor>("Plate");
    plain.useCalculatedValues = false;
    // With calculation off the stored value is returned. The template sets no defence, so 0.03 is
    // what a new piece starts with.
    EXPECT_FLOAT_EQ(plain.getDefense(), 0.03f);
    EXPECT_FLOAT_EQ(plain.getMaxDefense(), 0.03f);
    const std::string text = plain.getStatsText();
    EXPECT_TRUE(text.ends_with("Defense: 3.0%(3.0% max)   ")) << text;

    auto& plate = make<Armor>("Plate");
    plate.useCalculatedValues = true;
    plate.setLevel(10);
    // At level 10 the results scale with the plate's piece factor of 0.67: 0.13 * 0.67 = 0.0871,
    // 0.17 * 0.67 = 0.1139 and 1200 * 0.67 = 804.
    EXPECT_EQ(plate.getDefense(), 0.0871f);
    EXPECT_EQ(plate.getMaxDefense(), 0.1139f);
    EXPECT_EQ(plate.getMaxLife(), 804.0);
    plate.setDefense(0.5f);
    plate.setMaxLife(200);
    // Once the piece counts as upgraded, the stored defence and maximum life win over the
    // calculated ones, although calculation is still on. The maximum defence stays calculated.
    plate.upgradedItem = true;
    EXPECT_FLOAT_EQ(plate.getDefense(), 0.5f);
    EXPECT_EQ(plate.getMaxLife(), 200.0);
    EXPECT_EQ(plate.getMaxDefense(), 0.1139f);

    plain.setDefense(0.2f);
    plain.setMaxLife(100);
    plain.setLife(50);
    // Defence shrinks with the share of condition left: 0.2 * 50 / 100 = 0.1.
    EXPECT_FLOAT_EQ(plain.getEffectiveDefense(), 0.1f);
    // Without a maximum condition nothing is absorbed (and no NaN reaches combat).
    plain.setMaxLife(0);
    // Life over maximum would now be 0 / 0, which is NaN, so an empty maximum needs its own case.
    plain.setLife(0);
    EXPECT_EQ(plain.getEffectiveDefense(), 0.0f);
    EXPECT_FALSE(std::isnan(plain.getEffectiveDefense()));
}

TEST_F(ArmourTest, SavedDefenceRoundTripsAndAMissingOneReadsZero) {
    auto& a = make<Armor>("Plate");
    a.setDefense(0.12f);
    a.setMaxDefense(0.4f);
    game::ItemSerializer record;
    a.saveToItemList(3, record);
    auto& b = make<Armor>("Plate");
    b.loadToItemList(3, record);
    EXPECT_FLOAT_EQ(b.getDefense(), 0.12f);
    EXPECT_FLOAT_EQ(b.getMaxDefense(), 0.4f);
    // Nothing was saved at position 4. The load still overwrites, so b ends at 0 instead of
    // keeping the 0.12 read from position 3.
    b.loadToItemList(4, record);
    EXPECT_EQ(b.getDefense(), 0.0f);
    EXPECT_EQ(b.getMaxDefense(), 0.0f);
}

TEST_F(ArmourTest, PiecesHangOnTheirBonesInTheArmourLayer) {
    struct Case {
        const char* type;
        const char* bone;
        float factor;
    };
    const Case cases[] = {{"FrontPlateArmor", "Bone_001", 0.67f},        {"LeftShoulderArmor", "Bone_001_L_001", 0.20f},
                          {"RightShoulderArmor", "Bone_001_R_001", 0.20f}, {"LeftElbowArmor", "Bone_001_L_002", 0.15f},
                          {"RightElbowArmor", "Bone_001_R_002", 0.15f},  {"LeftHandArmor", "Bone_001_L_003", 0.20f},
                          {"LeftThighArmor", "Bone_L", 0.25f},           {"RightThighArmor", "Bone_R", 0.25f},
                          {"LeftShinArmor", "Bone_L_001", 0.16f},        {"RightShinArmor", "Bone_R_001", 0.16f},
                          {"LeftBoot", "Bone_L_002", 0.10f},             {"RightBoot", "Bone_R_002", 0.10f},
                          {"LeftShoulderPet", "Bone_001_L_001", 0.20f},  {"Helmet", "Bone_003", 1.0f},
                          {"Mask", "Bone_003", 0.21f},                   {"BackPack", "Bone_001", 0.32f}};
    auto& f = body("Knight");
    // The pieces go onto one fighter and are checked right after being put on, so a later piece
    // may push an earlier one off without upsetting the loop. The plate must stay on, as it is
    // read again below.
    for (const Case& c : cases) {
        item(std::string("armor/T") + c.type, c.type, {{"maxLife", 10}});
        auto& piece = wear<Armor>(f, std::string("T") + c.type);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(piece.getBoneName(), c.bone);
        EXPECT_EQ(piece.readPieceFactor(), c.factor);
        ASSERT_NE(piece.transform().parent(), nullptr);
        EXPECT_EQ(piece.transform().parent()->gameObject().name(), c.bone);
        EXPECT_EQ(eng.layers().layerToName(piece.gameObject().layer()), "armor");
    }
    // The plate: turned a quarter about z, then 0.9 along its own forward, then tipped by -10 about x.
    auto& plate = *f.getEquippedItemsOfType<game::FrontPlateArmor>().front();
    const engine::Transform& chest = *plate.transform().parent();
    const glm::vec3 offset = plate.transform().position() - chest.position();
    EXPECT_NEAR(glm::length(offset), 0.9f, 1e-4f);
    // Turning about z leaves forward on the z axis, so the whole 0.9 shows up in z. The order
    // matters: tipped by 10 degrees before the move, the piece would have only 0.9 * cos(10°),
    // about 0.886, in z.
    EXPECT_NEAR(offset.z, 0.9f, 1e-4f);

    // A fighter without the bone does not wear the piece.
    auto& bare = eng.createObject("Bare").addComponent<game::AttackComponent>();
    auto& lost = make<Armor>("Plate");
    // Picking up succeeds even though wearing fails; the warning names the bone that was looked
    // for.
    EXPECT_TRUE(lost.pickUp(bare));
    EXPECT_FALSE(lost.isEquipped());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "has no body part: Bone_001"));
}

TEST_F(ArmourTest, AGenderAwarePieceShowsTheVariantOfTheWearersBody) {
    // Male and Female are direct children with their own renderers. Trim sits one level lower, to
    // show how deep the switch reaches.
    eng.resources().registerTemplate(
        "armor/Vest", {{"name", "Vest"},
                       {"components", {{{"type", "FrontPlateArmor"}, {"fields", {{"isGenderAware", true}, {"maxLife", 10}}}}}},
                       {"children",
                        {{{"name", "Male"},
                          {"components", {{{"type", "MeshFilter"}}, {{"type", "MeshRenderer"}}}},
                          {"children", {{{"name", "Trim"}, {"components", {{{"type", "MeshFilter"}}, {{"type", "MeshRenderer"}}}}}}}},
                         {{"name", "Female"}, {"components", {{{"type", "MeshFilter"}}, {{"type", "MeshRenderer"}}}}}}}});
    // Visibility is read from the renderer's enabled flag. The path must lead to a child with a
    // MeshRenderer, as neither lookup is checked for null.
    const auto shown = [](Armor& a, const char* path) {
        return a.transform().find(path)->gameObject().getComponent<engine::MeshRenderer>()->enabled();
    };
    auto& her = wear<Armor>(body("Her", "FemaleBody"), "Vest");
    EXPECT_FALSE(shown(her, "Male"));
    EXPECT_TRUE(shown(her, "Female"));
    EXPECT_TRUE(shown(her, "Male/Trim"));  // grandchildren are left alone
    auto& his = wear<Armor>(body("Him", "MaleBody"), "Vest");
    EXPECT_TRUE(shown(his, "Male"));
    EXPECT_FALSE(shown(his, "Female"));
}

TEST_F(ArmourTest, OutfitsExcludeThePiecesTheyStandInForBothWays) {
    auto& top = make<Outfit>("Top");
    EXPECT_FLOAT_EQ(top.getPieceFactor(), 1.42f);
    top.useCalculatedValues = true;
    top.setLevel(10);
    // The same 0.13 as for a plate of level 10, times the top's factor: 0.13 * 1.42 = 0.1846.
    EXPECT_EQ(top.getDefense(), 0.1846f);
    EXPECT_EQ(make<Outfit>("Full").getPieceFactor(), 0.11f);
    EXPECT_EQ(make<Outfit>("Hood").getConflicts()[Outfit::HEAD], true);

    auto& f = body("Knight");
    auto& plate = wear(f, "Plate");
    auto& pet = wear(f, "Pet");
    auto& worn = wear<Outfit>(f, "Top");
    EXPECT_FALSE(plate.isEquipped());
    // The pet goes through the LEFT_SHOULDER flag, so a shoulder pet counts as a shoulder piece
    // here.
    EXPECT_FALSE(pet.isEquipped());
    // A subclass of an excluded class is not excluded by name of the base.
    EXPECT_FALSE(make<Outfit>("Hood").conflictsWith(make<game::EquipmentItem>("HelmB")) &&
                 !make<Outfit>("Hood").conflictsWith(make<game::EquipmentItem>("Helm")));

    auto& bottom = wear<Outfit>(f, "Bottom");
    EXPECT_TRUE(worn.isEquipped());
    EXPECT_TRUE(bottom.isEquipped());
    // Putting a plate on again bags the top that stands in for it.
    EXPECT_TRUE(plate.useItem(&f));
    EXPECT_FALSE(worn.isEquipped());
    // The question is about what f wears now: the bagged top answers yes because the plate is on
    // again.
    EXPECT_TRUE(worn.conflictsWithWorn(f));
    // Full sets no conflict flag in its template and still takes the bottom off, while the plate
    // stays. Outfits thus exclude one another apart from the flags for single pieces.
    auto& full = wear<Outfit>(f, "Full");
    EXPECT_FALSE(bottom.isEquipped());
    EXPECT_TRUE(plate.isEquipped());
    EXPECT_TRUE(full.isEquipped());

    // Head outfit against helmets, both ways.
    auto& helm = wear(f, "Helm");
    auto& hood = wear<Outfit>(f, "Hood");
    EXPECT_FALSE(helm.isEquipped());
    // HEAD covers both helmet classes: HelmB bags the hood, and the hood bags HelmB in turn.
    auto& helmB = wear(f, "HelmB");
    EXPECT_FALSE(hood.isEquipped());
    EXPECT_TRUE(hood.useItem(&f));
    EXPECT_FALSE(helmB.isEquipped());
}

// Outfits of related classes (a plain outfit and a top, a full one) are no kind of each other's: only the
// exclusions take one off, into the bag, and whatever stays on the body stays worn.
TEST_F(ArmourTest, APlainOutfitStaysWornBesideTheOutfitsThatDoNotExcludeIt) {
    auto& f = body("Dancer");
    auto& gym = wear<Outfit>(f, "Gym");
    auto& top = wear<Outfit>(f, "Hood");
    auto& bottom = wear<Outfit>(f, "Bottom");
    EXPECT_TRUE(gym.isEquipped());
    EXPECT_TRUE(top.isEquipped());
    EXPECT_TRUE(bottom.isEquipped());
    auto& full = wear<Outfit>(f, "Full");
    EXPECT_TRUE(full.isEquipped());
    EXPECT_TRUE(gym.isEquipped());
    // Taken off must not mean lost: both have to be in the fighter's possession still.
    for (Outfit* off : {&top, &bottom}) {
        EXPECT_FALSE(off->isEquipped());
        EXPECT_TRUE(f.holdsItem(*off));
    }
    // The two are gym and full; asking for Outfit also finds its subclasses.
    EXPECT_EQ(f.getEquippedItemsOfType<Outfit>().size(), 2u);
    // Taking one off leaves the other on.
    EXPECT_TRUE(gym.placeInBag(false));
    EXPECT_FALSE(gym.isEquipped());
    EXPECT_TRUE(full.isEquipped());
}

TEST_F(ArmourTest, AnOutfitSkeletonIsLaidOntoTheWearersBonesAndGivenBack) {
    // The suit brings a partial skeleton under the wearer's own bone names, plus Tail, which the
    // wearer lacks, and an Animation on Bone_001.
    eng.resources().registerTemplate("armor/Suit", nlohmann::json::parse(R"({
        "name": "Suit",
        "components": [{"type": "OutfitTop", "fields": {"maxLife": 10, "hide_SHIRT": true}}],
        "children": [{"name": "model", "children": [{"name": "Armature", "children": [{"name": "mainBone",
            "children": [{"name": "Bone_001", "components": [{"type": "Animation"}]}, {"name": "Tail"}]}]}]}]})"));
    auto& f = body("Knight");
    auto& suit = wear<Outfit>(f, "Suit");
    // Children come before their parents: Bone_001, Tail, mainBone, Armature, model. matchedBones
    // runs in step with this list and holds the wearer's bone, or null, at the same index.
    ASSERT_EQ(suit.outfitBones.size(), 5u);
    EXPECT_EQ(suit.outfitBones.back()->gameObject().name(), "model");
    EXPECT_EQ(suit.outfitBones.front()->gameObject().name(), "Bone_001");
    ASSERT_EQ(suit.matchedBones.size(), 5u);
    engine::Transform* chest = f.transform().find("model/Armature/mainBone/Bone_001");
    EXPECT_EQ(suit.matchedBones.front(), chest);
    EXPECT_EQ(suit.outfitBones.front()->parent(), chest);
    EXPECT_EQ(suit.matchedBones[1], nullptr);  // "Tail": the wearer has none, it stays where it is
    // The outfit's root hangs on the fighter itself, unlike a single piece, which hangs on a bone.
    EXPECT_EQ(suit.transform().parent(), &f.transform());
    // The step gives the removal of the outfit's own Animation a frame to take effect.
    eng.step(1.0 / 60);
    EXPECT_EQ(suit.outfitBones.front()->gameObject().getComponent<engine::Animation>(), nullptr);

    ASSERT_TRUE(suit.placeInBag(false));
    // Taking the outfit off has to bring its bones back under its own root, or they would stay
    // behind in the wearer's skeleton.
    for (engine::Transform* b : suit.outfitBones)
        if (b != &suit.transform()) EXPECT_TRUE(b->isChildOf(suit.transform())) << b->gameObject().name();
    // Worn again: the remembered bones, no new search (a renamed wearer bone is still used).
    chest->gameObject().setName("Chest");
    ASSERT_TRUE(suit.useItem(&f));
    EXPECT_EQ(suit.outfitBones.front()->parent(), chest);
}

TEST_F(ArmourTest, FindBoneSkipsWornArmourAndWeapons) {
    auto& f = body("Knight");
    engine::Transform& model = *f.transform().find("model");
    engine::GameObject& hidden = eng.createObject("Hidden", &model);
    // One subtree is closed by its armor tag, the other by its Weapon component. Worn things hang
    // below the wearer's bones, so a plain descent would reach the bones inside them too.
    hidden.setTag("armor");
    eng.createObject("Bone_X", &hidden.transform());
    engine::GameObject& gun = eng.createObject("Gun", &model);
    gun.addComponent<game::Weapon>();
    eng.createObject("Bone_Y", &gun.transform());
    EXPECT_EQ(Outfit::findBone("Bone_X", model), nullptr);
    EXPECT_EQ(Outfit::findBone("Bone_Y", model), nullptr);
    // The counterpart: a bone five levels down is found when no closed subtree lies on the way.
    EXPECT_EQ(Outfit::findBone("Bone_R_002", model), f.transform().find("model/Armature/mainBone/Bone_R/Bone_R_001/Bone_R_002"));
}

TEST_F(ArmourTest, BackPackCapacityShowsTheCarriedWeightOnlyWhileWorn) {
    auto& f = body("Hiker");
    auto& pack = make<game::BackPack>("Sack");
    EXPECT_TRUE(pack.isUnbreakable());
    // The template names no capacity, so this is the default.
    EXPECT_EQ(pack.capacity, 50.0f);
    ASSERT_TRUE(pack.UnGroupedItem::pickUp(f));
    // Items of a worn kind (the bag's own pack) are not counted: 7 arrows of 0.5.
    auto& arrows = make<game::GroupedItem>("Arrow");
    arrows.setCount(7);
    ASSERT_TRUE(arrows.pickUp(f));
    EXPECT_TRUE(pack.getStatsText().ends_with("\nCapacity: 50   ")) << pack.getStatsText();
    ASSERT_TRUE(pack.useItem(&f));
    // Wearing the pack is all that changed since the last text; the weight is 7 * 0.5 = 3.5.
    EXPECT_TRUE(pack.getStatsText().ends_with("\nCapacity: 3.5/50   ")) << pack.getStatsText();

    game::ItemSerializer record;
    // A pack saved with capacity 0 comes back with 50, so loading does not leave it without room.
    pack.capacity = 0;
    pack.saveToItemList(0, record);
    auto& other = make<game::BackPack>("Sack");
    other.loadToItemList(0, record);
    EXPECT_EQ(other.capacity, 50.0f);
}

TEST_F(ArmourTest, FullOutfitsWearByTheConfiguredRateOrNotAtAll) {
    auto& full = make<game::EquipmentItem>("Full");
    EXPECT_EQ(full.getWearRate(), 0.0f);
    // The piece made before this line reports the new rate, so the rate is looked up at each call
    // and not fixed at creation. A missing entry gives 0.
    game::RemoteContent::config = nlohmann::json::parse(R"({"fullOutfitBreakMult": 0.5})");
    EXPECT_EQ(full.getWearRate(), 0.5f);
}

TEST_F(ArmourTest, APreviewModelWearsOnlyTheNamedEquipment) {
    // These bones carry enemyLimb instead of playerLimb, so the pieces have to be hung by the
    // model's own limb tag.
    auto& model = body<game::CharacterSettingsModel>("Preview", "MaleBody", "enemyLimb");
    engine::GameObject& stand = eng.createObject("Stand");
    model.transform().setParent(&stand.transform(), false);
    model.transform().setLocalScale(glm::vec3(2.0f));
    auto& old = wear(model, "Helm");
    // The Ref reads as empty once its object is destroyed, which the plain reference old could not
    // tell.
    engine::Ref<game::EquipmentItem> oldRef(&old);
    // Taken in order: Plate goes on, Brick is no equipment, the empty entry adds nothing, Nowhere
    // has no template, and Top takes the plate off.
    model.loadEquipedItemsFromString("Plate,Brick,,Nowhere,Top,");
    eng.step(1.0 / 60);
    EXPECT_FALSE(oldRef);
    std::vector<std::string> worn;
    for (const auto& w : model.equippedItems) worn.push_back(w->name());
    // The top stands in for the plate, so it bags it.
    EXPECT_EQ(worn, std::vector<std::string>{"Top"});
    // Loading must leave the model as it was placed, with the same parent and scale.
    EXPECT_EQ(model.transform().parent(), &stand.transform());
    EXPECT_EQ(model.transform().localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(game::ZELUtil::soundFXOff);
    // With a level this high no ordinary piece is above its wearer, which would ruin the piece
    // instead of putting it on.
    EXPECT_EQ(model.getLevel(), 99999);
    EXPECT_EQ(eng.find("Brick"), nullptr);  // not equipment: destroyed at once
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no equipment item for preview: Brick"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no equipment item for preview: Nowhere"));
    model.playFightSound();  // a preview has no voice; nothing fails
    model.receiveHit(model, nullptr, true);
    EXPECT_FALSE(model.isDead);
}

} // namespace
} // namespace itemtest
