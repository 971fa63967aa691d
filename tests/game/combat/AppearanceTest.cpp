// How a fighter looks and sounds: hair under headgear and outfits, the body for the worn outfits, settings
// texts through the room, the walk clip, the fight voice, the sound table and the water splash.

#include "CombatFixture.h"

#include "actors/NPCAttackComponent.h"
#include "combat/HatHairMap.h"
#include "player/CharacterRoom.h"
#include "player/ChainedListUI.h"

#include "ui/Toolkit.h"

#include "engine/world/AnimatorController.h"

namespace {

using namespace combattest;
using game::AttackComponent;

std::shared_ptr<engine::Mesh> mesh(const char* name) { return engine::Mesh::named(name); }

std::shared_ptr<const engine::AnimationClip> clip(const char* name) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = name;
    return c;
}

// The fixture builds fighters with real bone chains and rooms with predictable names, so the cases
// can be checked by mesh name alone. body, hair and glasses are overwritten by each call of
// dressed(), so after dressing a second fighter they no longer point at the first one.
class AppearanceTest : public CombatTest {
public:
    AppearanceTest() {
        // Gives the hidden hair a name of its own, so a case can tell removed hair from hair that
        // was merely swapped.
        util->noHairMesh = mesh("NoHair");
        map = game::ZELUtil::findOrCreate<game::HatHairMap>();
        EXPECT_TRUE(map);
    }

    // A fighter with the usual bones: the body renderer on the main bone, hair and glasses on the head.
    AttackComponent& dressed(const std::string& name) {
        AttackComponent& f = fighter(name);
        engine::Transform* parent = &f.transform();
        // Every bone is parented to the one before, which yields the path
        // model/Armature/mainBone/Bone_001/Bone_002/Bone_003. When the loop ends, parent is
        // Bone_003, and the hair and glasses made below hang from it. Reordering the names changes
        // both that path and the place of the head.
        for (const char* bone : {"model", "Armature", "mainBone", "Bone_001", "Bone_002", "Bone_003"}) {
            engine::GameObject& o = eng.createObject(bone);
            o.transform().setParent(parent, false);
            parent = &o.transform();
            if (std::string_view(bone) == "mainBone") body = &o.addComponent<engine::SkinnedMeshRenderer>();
        }
        engine::GameObject& hairObject = eng.createObject("hairMesh");
        hairObject.transform().setParent(parent, false);
        hair = &hairObject.addComponent<engine::SkinnedMeshRenderer>();
        engine::GameObject& glassesObject = eng.createObject("glasses");
        glassesObject.transform().setParent(parent, false);
        glassesObject.addComponent<engine::MeshFilter>();
        glasses = &glassesObject.addComponent<engine::MeshRenderer>();
        return f;
    }

    template <class T>
    T& worn(AttackComponent& f, const char* name) {
        // Puts the item straight into the fighter's lists without going through pickUp, so no
        // refresh of the look happens here. Callers set the item's flags first and then call
        // setHairMesh or setBody, which works out the look from the lists.
        T& item = eng.createObject(name).addComponent<T>();
        item.owner = engine::Ref<AttackComponent>(&f);
        f.equippedItems.emplace_back(&item);
        f.itemList.emplace_back(&item);
        return item;
    }

    // A room with two bodies whose variations are named after the body and the variation number.
    game::CharacterRoom& room() {
        engine::GameObject& o = eng.createObject("Room");
        auto& r = o.addComponent<game::CharacterRoom>();
        for (int b = 0; b < 2; ++b) {
            engine::GameObject& body = eng.createObject("Body" + std::to_string(b));
            auto& matrix = body.addComponent<game::MeshMatrix>();
            // The name carries both indexes: body 1 with variation 5 is "B1V5". An expected name
            // in a table therefore tells which body and which variation were picked.
            for (int v = 0; v < 8; ++v) matrix.variations.push_back(engine::Mesh::named("B" + std::to_string(b) + "V" + std::to_string(v)));
            r.bodies.emplace_back(&matrix);
        }
        // The table sizes matter to the settings texts: two bodies, three hairs, two fabrics and
        // two walks. Hair index 2 is valid here while body index 2 or walk index 2 is out of
        // range, and the cases below rely on that.
        r.hairs = {mesh("HairShort"), mesh("HairLong"), mesh("HairSpiky")};
        for (const char* m : {"Black", "Brown"}) {
            auto material = std::make_shared<engine::Material>();
            material->name = m;
            r.fabrics.push_back(material);
        }
        r.walks = {clip("WalkCasual"), clip("WalkCool")};
        return r;
    }

    game::HatHairMap* map = nullptr;
    engine::SkinnedMeshRenderer* body = nullptr;
    engine::SkinnedMeshRenderer* hair = nullptr;
    engine::MeshRenderer* glasses = nullptr;
};

// The helmet is asked first and the outfit only counts when there is no helmet or the helmet has
// doNotModifyHair set. A removing helmet over an outfit with modify_HAIR therefore ends in NoHair,
// not in SafeHair.
TEST_F(AppearanceTest, HairFollowsTheHelmetElseTheFirstOutfitThatChangesIt) {
    // The two lists are paired by position: HairShort under a modifying helmet becomes
    // HatHairShort. HairLong has no entry here, so that case falls back to the normal hair, while
    // the outfit with modify_HAIR shows DEFAULT_SAFE_HAIR instead.
    map->keyHair = {mesh("HairShort")};
    map->replacementHair = {mesh("HatHairShort")};
    map->DEFAULT_SAFE_HAIR = mesh("SafeHair");
    struct Case {
        const char* what;
        const char* normal;
        int helmet;  // 0 none, 1 modifies, 2 removes, 3 leaves the hair alone
        int outfit;  // 0 none, 1 modify_HAIR, 2 remove_HAIR, 3 neither
        const char* shown;
        bool rendered;
    };
    const Case cases[] = {
        {"nothing worn", "HairShort", 0, 0, "HairShort", true},
        {"a helmet swaps the hair for its hat hair", "HairShort", 1, 0, "HatHairShort", true},
        {"a helmet without hat hair for it keeps the normal hair", "HairLong", 1, 0, "HairLong", true},
        {"a helmet that removes the hair", "HairShort", 2, 1, "NoHair", false},
        {"a helmet that leaves the hair to the outfit", "HairShort", 3, 1, "SafeHair", true},
        {"the outfit removes it under such a helmet", "HairShort", 3, 2, "NoHair", false},
        {"an outfit that changes nothing", "HairShort", 0, 3, "HairShort", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fighter for each row, so that what an earlier row wore cannot affect this one.
        AttackComponent& f = dressed(c.what);
        if (c.helmet) {
            auto& h = worn<game::Helmet>(f, "Cap");
            // Helmet value 1 leaves both flags false, which is the plain case where the hat hair
            // map is consulted.
            h.removeHair = c.helmet == 2;
            h.doNotModifyHair = c.helmet == 3;
        }
        if (c.outfit) {
            auto& o = worn<game::Outfit>(f, "Suit");
            o.modify_HAIR = c.outfit == 1;
            o.remove_HAIR = c.outfit == 2;
        }
        // The mesh given here is the fighter's normal hair, not necessarily the one shown. It
        // comes after the items are worn because the shown mesh is worked out from them in this
        // call.
        f.setHairMesh(mesh(c.normal));
        ASSERT_TRUE(hair->sharedMesh());
        EXPECT_EQ(hair->sharedMesh()->name, c.shown);
        // Removal is checked in two places: the mesh becomes noHairMesh and the renderer is also
        // switched off. Swapped hair must stay enabled.
        EXPECT_EQ(hair->enabled(), c.rendered);
    }
}

// The normal hair has to outlive being hidden. setHairMesh remembers HairShort while the suit
// shows nothing, and bagging the suit brings back both the mesh and the renderer without a second
// setHairMesh.
TEST_F(AppearanceTest, TakingOffWhatHidTheHairShowsItAgain) {
    AttackComponent& f = dressed("f");
    auto& suit = worn<game::Outfit>(f, "Suit");
    suit.remove_HAIR = true;
    f.setHairMesh(mesh("HairShort"));
    EXPECT_FALSE(hair->enabled());
    suit.placeInBag(true);  // bagging refreshes the wearer's look
    EXPECT_TRUE(hair->enabled());
    EXPECT_EQ(hair->sharedMesh()->name, "HairShort");
    // Without a normal hair the hair object is left alone.
    AttackComponent& bald = dressed("bald");
    // hair now belongs to the bald fighter, since dressed() has just replaced the pointer. The
    // marker mesh shows whether updateHairMesh writes anything when no normal hair was ever set.
    hair->setSharedMesh(mesh("Untouched"));
    bald.updateHairMesh();
    EXPECT_EQ(hair->sharedMesh()->name, "Untouched");
}

TEST_F(AppearanceTest, PuttingOnAndBaggingAHelmetChangesTheHair) {
    AttackComponent& f = dressed("f");
    // This test puts the helmet on through pickUp instead of worn(), so the bone that carries the
    // hair gets its tag beforehand.
    f.transform().find("model/Armature/mainBone/Bone_001/Bone_002/Bone_003")->gameObject().setTag("playerLimb");
    f.setHairMesh(mesh("HairShort"));
    auto& cap = eng.createObject("Cap").addComponent<game::Helmet>();
    // Set before pickUp, because the helmet is put on within that call and the hair is refreshed
    // from the flag at once.
    cap.removeHair = true;
    ASSERT_TRUE(cap.pickUp(f));  // put on at once
    ASSERT_TRUE(cap.isEquipped());
    // No hair method is called between pickUp and this check, so the change must come from putting
    // the helmet on.
    EXPECT_EQ(hair->sharedMesh()->name, "NoHair");
    EXPECT_FALSE(hair->enabled());
    ASSERT_TRUE(cap.placeInBag(true));
    EXPECT_EQ(hair->sharedMesh()->name, "HairShort");
    EXPECT_TRUE(hair->enabled());
}

// The hide flags of all worn outfits are merged before the variation is chosen. In the third row
// one outfit hides the shirt and another the sleeves, and the result is variation 5, the one for
// both together. Body 1 is used throughout, so an index that was ignored would show up as a B0
// name.
TEST_F(AppearanceTest, TheBodyIsTheVariationForWhatAnyWornOutfitHides) {
    auto& r = room();
    struct Case {
        const char* what;
        std::vector<std::vector<int>> outfits;  // flags per outfit: face, pants, shirt, skin, sleeves
        const char* mesh;                        // none: no variation
    };
    // Two row names say what stays visible rather than what is hidden: "just the face" hides
    // pants, shirt, skin and sleeves and gives variation 6, while "just the skin" hides all but
    // the skin and gives variation 7.
    const Case cases[] = {
        {"no outfit", {}, "B1V0"},
        {"pants", {{0, 1, 0, 0, 0}}, "B1V1"},
        {"one hides the shirt, another the sleeves", {{0, 0, 1, 0, 0}, {0, 0, 0, 0, 1}}, "B1V5"},
        {"shirt and pants", {{0, 1, 1, 0, 0}}, "B1V3"},
        {"shirt, pants and sleeves", {{0, 1, 1, 0, 1}}, "B1V4"},
        {"just the face", {{0, 1, 1, 1, 1}}, "B1V6"},
        {"just the skin", {{1, 1, 1, 0, 1}}, "B1V7"},
        {"the face alone matches nothing", {{1, 0, 0, 0, 0}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttackComponent& f = dressed(c.what);
        for (const auto& flags : c.outfits) {
            auto& o = worn<game::Outfit>(f, "Suit");
            o.hide_FACE = flags[0];
            o.hide_PANTS = flags[1];
            o.hide_SHIRT = flags[2];
            o.hide_SKIN = flags[3];
            o.hide_SLEAVES = flags[4];
        }
        // The room is passed in directly, so the choice does not depend on the shared
        // characterRoom. The outfits must already be in the list, since the variation is picked
        // during this call.
        f.setBody(1, &r);
        EXPECT_EQ(f.bodyIndex, 1);
        EXPECT_EQ(f.getBodyRenderer(), body);  // the renderer on the main bone
        if (c.mesh) {
            ASSERT_TRUE(body->sharedMesh());
            EXPECT_EQ(body->sharedMesh()->name, c.mesh);
        } else {
            EXPECT_FALSE(body->sharedMesh());
        }
        // bodyMesh has to agree with the renderer in the unmatched case too, where both are empty.
        EXPECT_EQ(f.bodyMesh, body->sharedMesh());
    }
}

// The fields are, in order, body, hair, hair material and walk. "1,2,1,1," gives bodies[1],
// hairs[2] (HairSpiky), fabrics[1] (Brown) and walks[1] (WalkCool). With no outfit worn the body
// is variation 0, hence B1V0.
TEST_F(AppearanceTest, ASettingsTextSetsHairColourWalkAndBodyThroughTheRoom) {
    auto& r = room();
    // This reference turns false once the room is destroyed, so it can be asked about the room's
    // life without touching the object through r.
    engine::Ref<game::CharacterRoom> kept(&r);
    AttackComponent& f = dressed("f");
    f.getAnimator()->setController(std::make_shared<engine::AnimatorOverrideController>(controller));
    // Read back from the animator, so that the test watches the override the animator really
    // holds. The accessor hands out a const pointer, and animOverride needs a writable one to take
    // the walk clip.
    f.animOverride = std::const_pointer_cast<engine::AnimatorOverrideController>(
        std::dynamic_pointer_cast<const engine::AnimatorOverrideController>(f.getAnimator()->runtimeAnimatorController()));
    // Needed for the walk clip: without a shared room, walkAnim would still be set but the clip
    // would never reach the override.
    AttackComponent::characterRoom = engine::Ref<game::CharacterRoom>(&r);
    f.setCharacterSettings("1,2,1,1,");
    f.loadCharacterSettings(r, false);
    EXPECT_EQ(hair->sharedMesh()->name, "HairSpiky");
    EXPECT_EQ(hair->sharedMaterial(), r.fabrics[1]);
    EXPECT_EQ(body->sharedMesh()->name, "B1V0");
    EXPECT_EQ(f.walkAnim, r.walks[1]);
    EXPECT_FALSE(f.animOverride->get("Walk2"));  // the clip goes in a frame later
    eng.step(0.02);
    eng.step(0.02);
    EXPECT_EQ(f.animOverride->get("Walk2"), r.walks[1]);
    EXPECT_TRUE(kept);  // kept when not asked to destroy it
    // The glasses are the room's to change too (their own lists).
    f.setGlassesMesh(mesh("RoundGlasses"));
    f.setGlassesMaterial(r.fabrics[0]);
    EXPECT_EQ(glasses->getComponent<engine::MeshFilter>()->sharedMesh()->name, "RoundGlasses");
    EXPECT_EQ(glasses->sharedMaterial(), r.fabrics[0]);
    // Without the second argument the room is destroyed after loading. The check waits for a step
    // because destruction takes effect later than the call.
    f.loadCharacterSettings(r);
    eng.step(0.02);
    EXPECT_FALSE(kept);
}

// Texts come from other players: each field that is not a whole index within its table is skipped, and
// that part keeps its look; the trailing comma may be missing and a fifth field is ignored.
TEST_F(AppearanceTest, ASettingsTextAppliesOnlyItsGoodFields) {
    auto& r = room();
    struct Case {
        const char* text;
        const char* hair;
        const char* body;
        const char* walk;
    };
    // Some rows traced: in "2,0,0,0," body 2 is past the two bodies, yet hair 0 and walk 0 still
    // apply. In "1,,0,2," the empty hair field and walk 2 are skipped. In " 1,0,0" the leading
    // space spoils the body field only, and the walk field is absent, so no walk is set.
    const Case cases[] = {{"1,2,1,1,", "HairSpiky", "B1V0", "WalkCool"}, {"1,2,1,1", "HairSpiky", "B1V0", "WalkCool"},
                          {"1,2,1,1,7,", "HairSpiky", "B1V0", "WalkCool"}, {"2,0,0,0,", "HairShort", "OwnBody", "WalkCasual"},
                          {"1,3,0,0,", "Own", "B1V0", "WalkCasual"},     {"-1,x,0,1,", "Own", "OwnBody", "WalkCool"},
                          {"1,,0,2,", "Own", "B1V0", ""},                 {" 1,0,0", "HairShort", "OwnBody", ""},
                          {"1,0", "HairShort", "B1V0", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AttackComponent& f = dressed(c.text);
        // Marker meshes stand in for the look before loading. If one of them is still there
        // afterwards, the field was skipped; without them a skipped field could not be told from
        // one that set nothing.
        hair->setSharedMesh(mesh("Own"));
        body->setSharedMesh(mesh("OwnBody"));
        f.setCharacterSettings(c.text);
        // The room is kept because the following rows load from it as well.
        f.loadCharacterSettings(r, false);
        EXPECT_EQ(hair->sharedMesh()->name, c.hair);
        EXPECT_EQ(body->sharedMesh()->name, c.body);
        // A fresh fighter has no walk clip, so an empty name means the walk field was skipped or
        // absent.
        EXPECT_EQ(f.walkAnim ? f.walkAnim->name : "", c.walk);
    }
    // The message names the part that was skipped and repeats the whole text as it was given.
    EXPECT_TRUE(log.contains("bad character settings (body skipped): 2,0,0,0,"));
}

TEST_F(AppearanceTest, NoSettingsTextKeepsTheLookAndTheRoomIsStillDestroyed) {
    auto& r = room();
    engine::Ref<game::CharacterRoom> kept(&r);
    AttackComponent& f = dressed("f");
    body->setSharedMesh(mesh("OwnBody"));
    // Having no text must not cut the call short before the room is dealt with: the look stays as
    // it is, but the default of destroying the room still holds.
    f.loadCharacterSettings(r);
    EXPECT_EQ(body->sharedMesh()->name, "OwnBody");
    EXPECT_FALSE(f.walkAnim);
    eng.step(0.02);
    EXPECT_FALSE(kept);
}

TEST_F(AppearanceTest, TheSharedRoomComesFromItsTemplateUnderTheFirstFighterThatNeedsIt) {
    AttackComponent& f = dressed("f");
    f.setCharacterSettings("1,1,0,2,");
    // The test only means something if no shared room exists yet; otherwise the next call would
    // use that one instead of making its own.
    ASSERT_FALSE(AttackComponent::characterRoom);
    f.loadCharacterSettings();
    game::CharacterRoom* shared = AttackComponent::characterRoom.get();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->transform().parent(), &f.transform());
    EXPECT_EQ(shared->bodies.size(), 2u);
    // The expected names are the template's own and not those of room(). "1,1,0,2," picks hair 1
    // (HairLong), Body1 and walk 2 (WalkSneak), a walk index that would be out of range in the
    // small room built above.
    EXPECT_EQ(hair->sharedMesh()->name, "HairLong");
    EXPECT_EQ(body->sharedMesh()->name, "Body1");
    EXPECT_EQ(f.walkAnim->name, "WalkSneak");
    // Another fighter's body comes from the same room; nothing new is made.
    AttackComponent& g = dressed("g");
    // Called without a room, so it falls back to the shared one. body now points at the renderer
    // of g, not of f.
    g.setBody(0);
    EXPECT_EQ(AttackComponent::characterRoom.get(), shared);
    EXPECT_EQ(body->sharedMesh()->name, "Body0");
}

TEST_F(AppearanceTest, TheWalkClipReachesTheOverrideOnlyWithTheSharedRoom) {
    AttackComponent& f = fighter("f");
    f.animOverride = std::make_shared<engine::AnimatorOverrideController>(controller);
    f.setWalkAnim(clip("WalkCool"));
    // Ten frames, far more than the short delay the clip normally has, so the missing clip below
    // is not just a matter of checking too early.
    eng.runFor(0.2, 0.02);
    EXPECT_EQ(f.walkAnim->name, "WalkCool");
    EXPECT_FALSE(f.animOverride->get("Walk2"));
    AttackComponent::characterRoom = engine::Ref<game::CharacterRoom>(&room());
    // Setting the shared room does not deliver the earlier clip by itself in this test; the clip
    // is set again, and WalkCasual is the one that must arrive.
    f.setWalkAnim(clip("WalkCasual"));
    eng.runFor(0.1, 0.02);
    ASSERT_TRUE(f.animOverride->get("Walk2"));
    EXPECT_EQ(f.animOverride->get("Walk2")->name, "WalkCasual");
}

// An NPC's template walk goes into the override it plays, so a pooled NPC walks its own way.
TEST_F(AppearanceTest, AnNpcPutsItsWalkIntoItsOwnOverrideWhenEnabled) {
    AttackComponent::characterRoom = engine::Ref<game::CharacterRoom>(&room());
    engine::GameObject& o = eng.createObject("npc");
    // Kept inactive while the components are added and walkAnim is filled in, so that switching it
    // on finds the NPC complete, as with an NPC made from a template.
    o.setActive(false);
    o.addComponent<engine::CapsuleCollider>();
    o.addComponent<engine::Animator>().setController(std::make_shared<engine::AnimatorOverrideController>(controller));
    auto& npc = o.addComponent<game::NPCAttackComponent>();
    npc.walkAnim = clip("WalkSneak");
    o.setActive(true);
    eng.runFor(0.1, 0.02);
    // The test never assigns animOverride, so the NPC must have taken it up on its own after being
    // activated.
    ASSERT_TRUE(npc.animOverride);
    ASSERT_TRUE(npc.animOverride->get("Walk2"));
    EXPECT_EQ(npc.animOverride->get("Walk2")->name, "WalkSneak");
}

TEST_F(AppearanceTest, TheFightVoiceByChanceAndKind) {
    auto& f = fighter("f");
    auto& source = f.gameObject().addComponent<engine::AudioSource>();
    f.awake();  // takes the new source
    auto shots = [&] { return source.oneShotCount(); };
    util->kidFightSounds = {engine::AudioClip::named("Kid")};
    util->zombieFightSounds = {engine::AudioClip::named("Zombie")};
    util->nerdFightSounds = {engine::AudioClip::named("Nerd")};
    struct Case {
        int voice;
        const char* clip;  // none: silent
    };
    f.fightSoundChance = 1.0f;
    // Voice 5 has no sound list and must stay silent even at chance 1, which separates an unknown
    // voice from a failed chance roll.
    for (const Case c : {Case{0, "Kid"}, Case{1, "Zombie"}, Case{99, "Nerd"}, Case{5, nullptr}}) {
        SCOPED_TRACE(c.voice);
        f.voiceType = c.voice;
        // The source keeps counting across the rows, so only the difference tells whether this
        // call played something.
        const int before = shots();
        f.playFightSound();
        ASSERT_EQ(shots(), before + (c.clip ? 1 : 0));
        if (c.clip) EXPECT_EQ(source.oneShots().back().clip->name, c.clip);
    }
    f.voiceType = 0;
    f.fightSoundChance = 0;
    int before = shots();
    for (int i = 0; i < 20; ++i) f.playFightSound();
    EXPECT_EQ(shots(), before);  // alive and no chance: silent
    // Life 0 bypasses the chance roll: fightSoundChance is still 0 here, and yet one more sound is
    // expected.
    f.setLife(0);
    f.playFightSound();
    EXPECT_EQ(shots(), before + 1);  // at life 0 always
    f.fightSoundChance = 0.5f;
    f.setLife(10);
    before = shots();
    for (int i = 0; i < 200; ++i) f.playFightSound();
    // With 200 tries at one half, about 100 sounds are expected with a standard deviation of about
    // 7. The limits lie 40 away on either side, more than five deviations, so a correct roll
    // practically never fails here. Fewer tries or tighter limits would make the test flicker.
    EXPECT_GT(shots() - before, 60);
    EXPECT_LT(shots() - before, 140);
    // The voice is still 0 and the kid list is still filled, so hearing "Own" shows that the
    // fighter's own list wins over the one for its voice.
    f.overrideFightSounds = {engine::AudioClip::named("Own")};
    f.fightSoundChance = 1;
    f.playFightSound();
    EXPECT_EQ(source.oneShots().back().clip->name, "Own");
}

// At a slowed clock the pitch tells the flag: 1 with it, twice the time scale without.
TEST_F(AppearanceTest, EachSoundPlaysOnItsSourceWithItsFlag) {
    auto& f = fighter("f");
    // The order of these two matters: the first source on the object takes the landing, roll and
    // hit sounds, the second takes the footsteps. awake() must come after both have been added.
    auto& own = f.gameObject().addComponent<engine::AudioSource>();
    auto& feet = f.gameObject().addComponent<engine::AudioSource>();
    f.awake();
    engine::AudioSource* shared = util->effectsSource.get();
    ASSERT_TRUE(shared);
    // Builds a list with a single clip, so the clip that will play is known whichever entry the
    // fighter picks.
    auto one = [](const char* n) { return std::vector<std::shared_ptr<const engine::AudioClip>>{engine::AudioClip::named(n)}; };
    f.landingSounds = one("Land");
    f.rollSounds = one("Roll");
    f.rollAirSounds = one("RollAir");
    f.footSteps = one("Step");
    f.swimSounds = one("Swim");
    util->jumpIntoWaterAudio = engine::AudioClip::named("SplashIn");
    util->jumpOutOfWaterAudio = engine::AudioClip::named("SplashOut");
    util->punchSounds = one("Punch");
    util->swooshSounds = one("Swoosh");
    // At normal speed the two kinds of sound could not be told apart in the same way, since twice
    // a time scale of 1 is 2. At 0.25 an unflagged sound gets 2 x 0.25 = 0.5 and a flagged one
    // stays at 1.
    eng.setTimeScale(0.25);
    struct Case {
        const char* clip;
        void (AttackComponent::*play)();
        engine::AudioSource* source;
        float pitch;
    };
    // The swim and splash sounds go to the shared effects source even though this fighter has two
    // sources of its own. Only the punch and the swoosh follow the clock here.
    const Case cases[] = {
        {"Land", &AttackComponent::playLandingSound, &own, 1.0f},
        {"Roll", &AttackComponent::playRollSound, &own, 1.0f},
        {"RollAir", &AttackComponent::playRollAirSound, &own, 1.0f},
        {"Step", &AttackComponent::playFootSound, &feet, 1.0f},
        {"Swim", &AttackComponent::playSwimSound, shared, 1.0f},
        {"SplashIn", &AttackComponent::playJumpIntoWaterSound, shared, 1.0f},
        {"SplashOut", &AttackComponent::playJumpOutOfWaterSound, shared, 1.0f},
        {"Punch", &AttackComponent::playHitSound, &own, 0.5f},
        {"Swoosh", &AttackComponent::playSwooshSound, &own, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        eng.step(0.5);  // past the punch gap
        const int before = c.source->oneShotCount();
        (f.*c.play)();
        ASSERT_EQ(c.source->oneShotCount(), before + 1);
        EXPECT_EQ(c.source->oneShots().back().clip->name, c.clip);
        EXPECT_FLOAT_EQ(c.source->oneShots().back().pitch, c.pitch);
    }
    // A fighter without a source of its own swims with the clock.
    auto& mute = fighter("mute");
    // The sound still comes out of the shared source, but at 2 x 0.25 = 0.5 instead of 1: the lack
    // of an own source changes the flag, not the place where the clip plays.
    mute.swimSounds = one("Swim");
    mute.playSwimSound();
    EXPECT_FLOAT_EQ(shared->oneShots().back().pitch, 0.5f);
    eng.setTimeScale(1);
}

TEST_F(AppearanceTest, AWaterSplashStandsAtThePointForTwoSeconds) {
    auto& f = fighter("f");
    f.spawnWaterSplash({1, 2, 3});
    engine::GameObject* splash = eng.find("WaterSurfaceSplash_Parent");
    ASSERT_TRUE(splash);
    engine::Ref<engine::GameObject> ref(splash);
    EXPECT_EQ(splash->transform().position(), glm::vec3(1, 2, 3));
    // The two runs bracket the lifetime: the splash must still exist at 1.9 seconds and be gone by
    // 2.1. The reference is used because the raw pointer would dangle after the destruction.
    eng.runFor(1.9, 0.05);
    EXPECT_TRUE(ref);
    eng.runFor(0.2, 0.05);
    EXPECT_FALSE(ref);
}

TEST_F(AppearanceTest, TheShadowSwitchesOnlyWhenThereIsOne) {
    auto& f = fighter("f");
    f.setShadowVisible(false);  // none: nothing to do
    auto& shadow = eng.createObject("shadow").addComponent<engine::Projector>();
    f.shadowProjector = engine::Ref<engine::Projector>(&shadow);
    f.setShadowVisible(false);
    EXPECT_FALSE(shadow.enabled());
    f.setShadowVisible(true);
    EXPECT_TRUE(shadow.enabled());
}

} // namespace

namespace {

// Records the messages a list sends.
class ListListener : public engine::Component {
public:
    std::vector<std::pair<std::string, int>> got;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override {
        // The cast throws if the list sends anything but an int, so a changed argument type fails
        // the test rather than being recorded wrongly.
        got.emplace_back(std::string(message), std::any_cast<int>(arg));
        return true;
    }
};

TEST_F(AppearanceTest, AnOptionListStepsRoundItsEntriesAndTellsItsTarget) {
    auto& list = eng.createObject("Hairs").addComponent<game::ChainedList>();
    list.array = {"HairShort", "HairLong", "HairSpiky"};
    engine::GameObject& o = eng.createObject("HairPopupList");
    // The label is never handed to the options component; being a child of its object is what lets
    // the component find it.
    auto& label = eng.createObject("Label", &o.transform()).addComponent<ui::UILabel>();
    auto& listener = eng.createObject("Room").addComponent<ListListener>();
    auto& options = o.addComponent<game::ChainedListUI>();
    options.chainedList = engine::Ref<game::ChainedList>(&list);
    options.defaultSelection = 1;
    options.method = "OnHairPopupListSelectionChange";
    options.eventTarget = engine::Ref<engine::GameObject>(&listener.gameObject());
    // The first step starts the component, which shows the default entry and also reports it. That
    // is why the expected messages begin with index 1 before any selection is made.
    eng.step(0.02);
    EXPECT_EQ(label.text(), "HairLong");
    EXPECT_EQ(options.selectRight(), 2);
    EXPECT_EQ(options.selectRight(), 0);  // after the last: the first
    EXPECT_EQ(options.selectLeft(), 2);   // before the first: the last
    EXPECT_EQ(options.getSelected(), "HairSpiky");
    EXPECT_EQ(options.indexOfName("Bald"), -1);
    options.select(7);  // out of the list: nothing
    EXPECT_EQ(options.getSelectedIndex(), 2);
    // Exactly four messages: the default 1, then 2, 0 and 2 from the steps right, right and left.
    // The refused select(7) adds none, so an index outside the list neither moves the selection
    // nor reaches the target.
    const std::vector<std::pair<std::string, int>> sent{{"OnHairPopupListSelectionChange", 1},
                                                        {"OnHairPopupListSelectionChange", 2},
                                                        {"OnHairPopupListSelectionChange", 0},
                                                        {"OnHairPopupListSelectionChange", 2}};
    EXPECT_EQ(listener.got, sent);
    // The selected index is derived from the label's text. A text that is not in the list gives 0
    // here, unlike indexOfName, which answers -1 for an unknown name.
    label.setText("Unknown");
    EXPECT_EQ(options.getSelectedIndex(), 0);
}

} // namespace
