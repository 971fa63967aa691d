// How a fighter looks: hair under headgear and outfits, glasses, the body for what the outfits leave bare,
// the settings text, the walk clip and the blob shadow; and its fight voice and water sounds.

#include "combat/AttackComponent.h"

#include "combat/HatHairMap.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/CharacterRoom.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/Media.h"

namespace game {

namespace {

// Shows the mesh on the part, skinned or not.
void showMesh(engine::Transform* part, const std::shared_ptr<engine::Mesh>& mesh) {
    // A missing part is skipped, so bodies without that path in their hierarchy can be dressed
    // too.
    if (!part) return;
    if (auto* skinned = part->gameObject().getComponent<engine::SkinnedMeshRenderer>()) skinned->setSharedMesh(mesh);
    else if (auto* filter = part->gameObject().getComponent<engine::MeshFilter>()) filter->setSharedMesh(mesh);
}

void setPartMaterial(engine::Transform* part, std::shared_ptr<engine::Material> material) {
    if (!part) return;
    if (auto* renderer = part->gameObject().getComponent<engine::Renderer>()) renderer->setSharedMaterial(std::move(material));
}

} // namespace

// ---- hair and glasses

void AttackComponent::setHairMesh(std::shared_ptr<engine::Mesh> mesh) {
    // normalMesh keeps the character's own hair, whatever is worn, so that updateHairMesh() can
    // bring it back once the headgear comes off.
    normalMesh = std::move(mesh);
    updateHairMesh();
}

// Chooses the hair in order of precedence: a helmet that may change it, then the first outfit that
// does, then the character's own. It works from normalMesh and not from the mesh on show, so it
// can be repeated after each change of clothes. Until a hair mesh has been set it does nothing.
void AttackComponent::updateHairMesh() {
    if (!normalMesh) return;
    ZELUtil* util = ZELUtil::getInstance();
    const std::shared_ptr<engine::Mesh> noHair = util ? util->noHairMesh : nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    auto* helmet = dynamic_cast<Helmet*>(getEquippedItem<Helmet>());
    // A helmet with doNotModifyHair counts as none here, which leaves the choice to the outfits.
    if (helmet && !helmet->doNotModifyHair) {
        if (helmet->removeHair) {
            mesh = noHair;
        } else if (HatHairMap* map = ZELUtil::findOrCreate<HatHairMap>()) {
            mesh = map->getReplacementHair(normalMesh);
        }
        // Covers a missing map, a map without a replacement and a null noHair mesh.
        if (!mesh) mesh = normalMesh;
    } else {
        for (Outfit* outfit : getEquippedItemsOfType<Outfit>()) {
            if (!outfit->remove_HAIR && !outfit->modify_HAIR) continue;
            if (outfit->remove_HAIR) {
                mesh = noHair;
            } else if (HatHairMap* map = ZELUtil::findOrCreate<HatHairMap>()) {
                mesh = map->DEFAULT_SAFE_HAIR;
            }
            // The first outfit with a say decides, even if a later one would remove the hair
            // altogether.
            break;
        }
        if (!mesh) mesh = normalMesh;
    }
    engine::Transform* hair = transform().find(HAIR_PATH);
    if (!hair) return;
    showMesh(hair, mesh);
    // The renderer is switched back on here as well, so hair hidden by one hat returns with the
    // next change.
    if (auto* renderer = hair->gameObject().getComponent<engine::Renderer>()) renderer->setEnabled(mesh != noHair);
}

void AttackComponent::setHairMaterial(std::shared_ptr<engine::Material> material) {
    setPartMaterial(transform().find(HAIR_PATH), std::move(material));
}

void AttackComponent::setGlassesMaterial(std::shared_ptr<engine::Material> material) {
    setPartMaterial(transform().find(GLASSES_PATH), std::move(material));
}

void AttackComponent::setGlassesMesh(std::shared_ptr<engine::Mesh> mesh) { showMesh(transform().find(GLASSES_PATH), mesh); }

// ---- body

engine::SkinnedMeshRenderer* AttackComponent::getBodyRenderer() {
    // The search runs once; when the held renderer is gone the reference yields null and the
    // search is repeated.
    if (engine::SkinnedMeshRenderer* held = bodyRenderer.get()) return held;
    engine::SkinnedMeshRenderer* found = nullptr;
    if (engine::Transform* body = transform().find(BODY_PATH)) found = body->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    // Bodies built without the usual bones keep their renderer wherever it is.
    if (!found) found = getComponentInChildren<engine::SkinnedMeshRenderer>(true);
    bodyRenderer = engine::Ref<engine::SkinnedMeshRenderer>(found);
    return found;
}

// Merges the hide flags of all worn outfits and picks the body variation for them: one outfit
// hiding the pants and another the sleeves give a body without either. It has to be called again
// when the outfits change. bodyIndex is stored even if no mesh can be found for it.
void AttackComponent::setBody(int index, CharacterRoom* room) {
    bodyIndex = index;
    bool face = false, pants = false, shirt = false, skin = false, sleeves = false;
    for (Outfit* outfit : getEquippedItemsOfType<Outfit>()) {
        face = face || outfit->hide_FACE;
        pants = pants || outfit->hide_PANTS;
        shirt = shirt || outfit->hide_SHIRT;
        skin = skin || outfit->hide_SKIN;
        sleeves = sleeves || outfit->hide_SLEAVES;
    }
    // The sign is tested before the cast, since -1 as std::size_t would be a huge number. With 4
    // bodies, 0 to 3 are valid.
    if (!room || index < 0 || std::size_t(index) >= room->bodies.size()) return;
    MeshMatrix* matrix = room->bodies[std::size_t(index)].get();
    if (!matrix) return;
    setBodyMesh(matrix->selectVariation(face, pants, shirt, skin, sleeves));
}

void AttackComponent::setBody(int index) {
    if (!characterRoom) characterRoom = engine::Ref<CharacterRoom>(ZELUtil::instantiate<CharacterRoom>());
    setBody(index, characterRoom.get());
}

void AttackComponent::setBodyMesh(std::shared_ptr<engine::Mesh> mesh) {
    // Remembered even when there is no renderer to show it on.
    bodyMesh = std::move(mesh);
    if (engine::SkinnedMeshRenderer* renderer = getBodyRenderer()) renderer->setSharedMesh(bodyMesh);
}

// ---- settings text and walk clip

void AttackComponent::loadCharacterSettings() {
    // The room is created once, hung under the fighter and kept for later calls, hence the false
    // for destroyRoom below.
    if (!characterRoom) {
        CharacterRoom* room = ZELUtil::instantiate<CharacterRoom>();
        if (room) room->transform().setParent(&transform(), false);
        characterRoom = engine::Ref<CharacterRoom>(room);
    }
    if (CharacterRoom* room = characterRoom.get()) loadCharacterSettings(*room, false);
}

// With destroyRoom set the room goes even if there were no settings to apply, so the caller must
// not use it afterwards.
void AttackComponent::loadCharacterSettings(CharacterRoom& room, bool destroyRoom) {
    if (!characterSettings.empty()) room.applyCharacterSettings(*this, characterSettings);
    if (destroyRoom) engine().destroy(&room.gameObject());
}

// The clip is always stored, but it reaches the animator later and only if a room and an override
// exist. The delayed step reads walkAnim when it runs, so of two quick calls the last clip wins.
void AttackComponent::setWalkAnim(std::shared_ptr<const engine::AnimationClip> clip) {
    walkAnim = std::move(clip);
    if (!characterRoom || !animOverride) return;
    engine::Ref<AttackComponent> self(this);
    later([self] {
        AttackComponent* c = self.get();
        if (c && c->animOverride) c->animOverride->set("Walk2", c->walkAnim);
    }, 0);
}

void AttackComponent::setShadowVisible(bool visible) {
    // Does nothing for a fighter whose projector was destroyed in awake().
    if (engine::Projector* shadow = shadowProjector.get()) shadow->setEnabled(visible);
}

// ---- voices and water

void AttackComponent::playFightSound() {
    // A living fighter cries out only by chance: with fightSoundChance at 0.3 a draw of 0.2 sounds
    // and 0.5 stays silent. At zero life the draw is skipped and the cry goes ahead.
    if (getLife() > 0 && !(engine().random().value() < fightSoundChance)) return;
    if (!overrideFightSounds.empty()) {
        const auto& clip = overrideFightSounds[std::size_t(engine().random().range(0, int(overrideFightSounds.size())))];
        ZELUtil::playSound(clip, true, getAudioSource());
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Reached only without override clips; a voiceType not listed here makes no sound.
    switch (voiceType) {
        case 0: util->playKidFightSound(getAudioSource()); break;
        case 1: util->playZombieFightSound(getAudioSource()); break;
        case 99: util->playNerdFightSound(getAudioSource()); break;
        default: break;
    }
}

void AttackComponent::playJumpIntoWaterSound() {
    if (ZELUtil* util = ZELUtil::getInstance()) ZELUtil::playSound(util->jumpIntoWaterAudio, getAudioSource() != nullptr);
}

void AttackComponent::playJumpOutOfWaterSound() {
    if (ZELUtil* util = ZELUtil::getInstance()) ZELUtil::playSound(util->jumpOutOfWaterAudio, getAudioSource() != nullptr);
}

void AttackComponent::spawnWaterSplash(const glm::vec3& point) {
    engine::GameObject* splash = engine().instantiate(WATER_SPLASH);
    if (!splash) return;
    splash->transform().setPosition(point);
    // Scheduled at once, so the caller has nothing to keep or clean up.
    engine().destroy(splash, 2.0);
}

} // namespace game
