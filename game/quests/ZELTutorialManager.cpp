/*
 * Looks up tutorial steps by name and runs them: one arms the player, one loads an edition's cut
 * scene, one sets the home base. A step receives its story entry and moves the story on, at once
 * or from a later callback. The entry is a plain pointer, so a Ref to its quest travels with it.
 */
#include "quests/ZELTutorialManager.h"

#include "core/InfirmaryInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "quests/server/QuestWindow.h"
#include "services/PlatformServices.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <string>
#include <utility>

namespace game {

namespace {

void moveOn(QuestDialog& story) {
    ZELTutorialManager::StoryRef ref;
    ref.set(story);
    ref.moveOn();
}

} // namespace

void TutorialStoryRef::set(QuestDialog& story) {
    quest = story.quest;
    entry = &story;
}

void TutorialStoryRef::moveOn() const {
    // The Ref is tested first: the quest's story lists own the entries, so the pointer may dangle
    // once the quest is gone.
    if (quest.get() && entry) entry->next();
}

ZELTutorialManager::Entry ZELTutorialManager::findEntry(std::string_view name) {
    static const std::pair<std::string_view, Entry> entries[] = {
        {"StartInventoryButtonTutorial", &StartInventoryButtonTutorial},
        {"forcePlayerToEquipWeapon", &forcePlayerToEquipWeapon},
        {"StartInventoryButtonTutorial2", &StartInventoryButtonTutorial2},
        {"startMapsTut", &startMapsTut},
        {"vrkQorSplitterScene", &vrkQorSplitterScene},
        {"vrkQorSplitterLogic", &vrkQorSplitterLogic},
    };
    for (const auto& [entryName, entry] : entries)
        if (entryName == name) return entry;
    // Names match exactly, case included; an unknown one gives null, which callers have to test.
    return nullptr;
}

void ZELTutorialManager::forcePlayerToEquipWeapon(QuestDialog& story) {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (p && !p->currentWeapon.get()) {
        if (Weapon* weapon = p->getItemOfType<Weapon>()) {
            // A broken weapon would not stay in the hand.
            if (weapon->getLife() == 0) weapon->setLife(1);
            weapon->pickUp(*p);
        }
    }
    // Reached without a player or a weapon too, so the story does not stall here.
    moveOn(story);
}

void ZELTutorialManager::vrkQorSplitterScene(QuestDialog& story) {
    const std::string scene = PlatformServices::isVrkEdition() ? "t1_0007_vrk" : "t1_0007_qor";
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) {
        if (Vehicle* ridden = p->vehicle.get()) ridden->dismount();
    }
    engine::Ref<NewQuest> quest = story.quest;
    QuestDialog* entry = &story;
    // The cut scene moves the story on itself; a scene that cannot come lets the story go on here.
    RemoteContent::loadBundle(scene, [scene, quest, entry](bool loaded) {
        engine::Engine* e = engine::Engine::currentOrNull();
        if (!e) return;
        // Additive loading keeps the current scene. A failed bundle, a scene that cannot be loaded
        // and a failed load all fall through to moving on below.
        if (loaded && e->scenes().canLoad(scene) && e->scenes().loadScene(scene, engine::LoadSceneMode::Additive)) return;
        engine::Log::warningf("tutorial: no cut scene {}; moving on", scene);
        if (quest.get()) entry->next();
    });
}

void ZELTutorialManager::vrkQorSplitterLogic(QuestDialog& story) {
    // The story moves on before the window is opened, because a story's end closes the quest
    // window. The entry is not used after this call.
    moveOn(story);
    const bool vrk = PlatformServices::isVrkEdition();
    InfirmaryInitializer::HOME_BASE_SCENE = vrk ? InfirmaryInitializer::SCHOOL_INFIRMARY : InfirmaryInitializer::MALL;
    QuestWindow* window = QuestWindow::findOrOpen();
    if (!window) return;
    window->setTitle("Quest");
    window->setText(vrk ? "uitut_040" : "uitut_041");
    engine::Ref<QuestWindow> self(window);
    window->onAccept = [self] {
        if (QuestWindow* w = self.get()) w->close();
        // The home base is read when the player accepts, not when the window opens.
        if (PlayerAttackComponent* p = ZELUtil::getPlayer()) p->gotoLevel(true, InfirmaryInitializer::HOME_BASE_SCENE);
    };
    window->toggleDeclineButton(false, 0.1f);
}

} // namespace game
