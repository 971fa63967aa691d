// Script conditions and actions for quests, the tutorial, crowds, AI enemies and episodes.
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/SpawnManager.h"
#include "core/ZELUtil.h"
#include "items/SpecialItems.h"
#include "player/PlayerAttackComponent.h"
#include "net/NetworkCore.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "quests/scene/QuestObject.h"
#include "combat/AttackComponent.h"
#include "quests/Tutorial.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <ui/ToolkitControls.h>

#include <algorithm>

#include <charconv>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

int whole(const std::string& text, int fallback) {
    int n = fallback;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

} // namespace
#endif

void addQuestChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
#ifdef MARROWBY_WITH_GAME
    // "writeQuest": the carried quest maker's own use, which hands it to the quest maker screen (no screen of
    // the shipped client offers that use: the bag refuses it).
    actions["writeQuest"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::QuestMaker* maker = p ? p->getItemOfType<game::QuestMaker>() : nullptr;
        return maker && maker->useItem(p);
    };
    // "pick <popup> <item>": choose an item of an open screen's popup list, as its open list would; false
    // when the popup is not shown or has no such item.
    actions["pick"] = [&engine](const std::string& arg) {
        const std::size_t blank = arg.find(' ');
        if (blank == std::string::npos) return false;
        engine::GameObject* o = engine.find(arg.substr(0, blank));
        auto* popup = o && o->activeInHierarchy() ? o->getComponent<ui::UIPopupList>() : nullptr;
        const std::string item = arg.substr(blank + 1);
        if (!popup || !popup->interactable || std::find(popup->items.begin(), popup->items.end(), item) == popup->items.end())
            return false;
        popup->setValue(item);
        return true;
    };
    // "questActive" or "questActive:<name>": the player is in a server quest (of that name).
    conditions["questActive"] = [](const std::string& name) {
        if (!game::NetworkCore::isQuestActive()) return false;
        const game::NewQuest* quest = game::NewQuest::findActiveQuest();
        return name.empty() || (quest && quest->questName == name);
    };
    // "sceneQuestDone:<name>": a quest placed in the scene (by its quest name or object name) was completed.
    conditions["sceneQuestDone"] = [&engine](const std::string& name) {
        for (game::Quest* q : engine.findObjectsOfType<game::Quest>(true))
            if (q->completed && (q->gameObject().name() == name || q->questName == std::optional<std::string>(name))) return true;
        return false;
    };
    // "tutorialShows:<key>": the tutorial overlay points at a widget with that message.
    conditions["tutorialShows"] = [](const std::string& key) {
        const game::Tutorial* t = game::Tutorial::current.get();
        return t && t->wired && t->settings.message == key;
    };
    // "questFoes:<n>": at least n enemies of a quest under way stand alive here, each to be beaten.
    conditions["questFoes"] = [&engine](const std::string& count) {
        int alive = 0;
        for (game::QuestObject* q : engine.findObjectsOfType<game::QuestObject>()) {
            const auto* fighter = q->completeByDeath ? q->getComponent<game::AttackComponent>() : nullptr;
            alive += fighter && !fighter->isDead;
        }
        return alive >= whole(count, 1);
    };
    // "crowd:<n>": at least n members of the scene's crowd stand about.
    conditions["crowd"] = [&engine](const std::string& count) {
        const engine::Scene* active = engine.scenes().activeScene();
        game::SpawnManager* crowd = active ? game::SpawnManager::ofScene(active->name()) : nullptr;
        if (!crowd || !crowd->spawned) return false;
        int alive = 0;
        for (const auto& m : *crowd->spawned) alive += m && !m->isDead;
        return alive >= whole(count, 1);
    };
    // "aiEnemies:<n>": at least n AI enemies are alive here, driven here or by another player.
    conditions["aiEnemies"] = [&engine](const std::string& count) {
        int alive = 0;
        for (game::NetworkedAI* ai : engine.findObjectsOfType<game::NetworkedAI>()) {
            const game::EnemyAttackComponent* f = ai->puppet.get();
            alive += f && !f->isDead;
        }
        return alive >= whole(count, 1);
    };
    // "questsApproved:<n>": the server's record of the player's quests that passed review, as the player knows it.
    conditions["questsApproved"] = [](const std::string& count) {
        const game::PlayerAttackComponent* p = game::ZELUtil::getPlayer();
        return p && p->questsPassedApproval >= whole(count, 1);
    };
#else
    (void)engine;
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
