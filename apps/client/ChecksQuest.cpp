// Script conditions and actions for quests, the tutorial, crowds, AI enemies and episodes.
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NPCAttackComponent.h"
#include "actors/SpawnManager.h"
#include "core/ZELUtil.h"
#include "items/SpecialItems.h"
#include "player/PlayerAttackComponent.h"
#include "net/NetworkCore.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "quests/scene/QuestObject.h"
#include "combat/AttackComponent.h"
#include "quests/Talker.h"
#include "quests/Tutorial.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <ui/EventSystem.h>
#include <ui/Graphics.h>
#include <ui/InputScript.h>
#include <ui/SimInput.h>
#include <ui/ToolkitControls.h>

#include "engine/world/Input.h"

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

// The thumb that "chase" rests on the touch stick: not the script's own finger, which a "finger" line uses.
constexpr int CHASE_FINGER_ID = ui::SCRIPT_FINGER_ID + 1;
constexpr float CHASE_REACH = 1.2f;
constexpr float CHASE_SECONDS = 200.0f;
constexpr float CHASE_STEP_SECONDS = 0.1f;
constexpr float CHASE_IDLE_SECONDS = 3.0f;
constexpr float STICK_PIXELS = 32.0f;
constexpr std::string_view QUEST_FOE = "questFoe";

struct Chase {
    engine::Engine* engine = nullptr;
    std::string name;
    glm::vec2 stick{0.0f};
    bool pressed = false;
    float left = CHASE_SECONDS;
    float idle = 0;   // seconds without a quarry in sight
};

// An enemy the active quest counts: a server quest's bound NPC, or a quest object to beat.
bool isQuestFoe(const game::AttackComponent& f) {
    if (const auto* npc = dynamic_cast<const game::NPCAttackComponent*>(&f); npc && npc->currentQuest.get()) return true;
    const auto* object = f.gameObject().getComponent<game::QuestObject>();
    return object && object->completeByDeath && !object->done;
}

// The nearest living fighter of that name (or quest foe) other than the player.
game::AttackComponent* nearestNamed(engine::Engine& engine, const std::string& name, const glm::vec3& from) {
    game::AttackComponent* best = nullptr;
    float bestDistance = 0;
    for (game::AttackComponent* f : engine.findObjectsOfType<game::AttackComponent>()) {
        if (f->isDead || !f->gameObject().activeInHierarchy() || f == game::ZELUtil::getPlayer(true)) continue;
        if (name == QUEST_FOE ? !isQuestFoe(*f) : f->gameObject().name() != name) continue;
        const float d = glm::distance(f->gameObject().transform().position(), from);
        if (!best || d < bestDistance) best = f, bestDistance = d;
    }
    return best;
}

// One step of a chase: the stick pushed toward the quarry as the camera sees it, lifted within reach.
void chaseStep(const std::shared_ptr<Chase>& chase) {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    game::ZELUtil* util = game::ZELUtil::getInstance();
    chase->left -= CHASE_STEP_SECONDS;
    game::AttackComponent* quarry = p ? nearestNamed(*chase->engine, chase->name, p->gameObject().transform().position()) : nullptr;
    glm::vec3 toward{0.0f};
    if (quarry) toward = quarry->gameObject().transform().position() - p->gameObject().transform().position();
    toward.y = 0;
    const bool near = glm::length(toward) <= CHASE_REACH;
    if (!quarry || near || p->isDead || chase->left <= 0) {
        if (chase->pressed) engine::Input::touchUp(CHASE_FINGER_ID);
        chase->pressed = false;
    } else {
        const engine::GameObject* camera = chase->engine->find("PlayerCamera");
        glm::vec3 local = camera ? glm::inverse(camera->transform().rotation()) * toward : toward;
        glm::vec2 push(local.x, local.z);
        push = glm::length(push) > 0 ? push / glm::length(push) * STICK_PIXELS : push;
        if (!chase->pressed) engine::Input::touchDown(CHASE_FINGER_ID, chase->stick);
        engine::Input::touchMove(CHASE_FINGER_ID, chase->stick + push);
        chase->pressed = true;
    }
    chase->idle = quarry ? 0 : chase->idle + CHASE_STEP_SECONDS;
    if (chase->idle > CHASE_IDLE_SECONDS || !p || p->isDead || chase->left <= 0 || !util) return;
    util->invokeLater([chase] { chaseStep(chase); }, CHASE_STEP_SECONDS);
}

} // namespace
#endif

void addQuestChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
#ifdef MARROWBY_WITH_GAME
    // "chase <name>": the player's thumb rests on the touch stick and steers toward the nearest living fighter
    // of that name ("questFoe": an enemy the active quest counts), lifted while it is within reach (where the
    // A button's blows land), until none is in sight for 3 s, the player falls or 200 s pass. The script goes
    // on meanwhile (its taps on A are the fight).
    actions["chase"] = [&engine](const std::string& name) {
        ui::SimInput input(engine);
        engine::GameObject* stick = input.find("LeftJoystick");
        std::optional<ui::Vec2> at;
        if (const auto* image = stick ? stick->getComponent<ui::ScreenImage>() : nullptr) at = image->pixelInset.center();
        else if (stick) at = ui::screenPointOf(*stick);
        if (!at || name.empty() || !game::ZELUtil::getInstance()) return false;
        auto chase = std::make_shared<Chase>();
        chase->engine = &engine;
        chase->name = name;
        chase->stick = glm::vec2(at->x, at->y);
        chaseStep(chase);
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
    // "questFoesDriven:<n>": at least n of them run their behaviour tree on this client (it drives them).
    conditions["questFoesDriven"] = [&engine](const std::string& count) {
        int driven = 0;
        for (game::QuestObject* q : engine.findObjectsOfType<game::QuestObject>()) {
            const auto* fighter = q->completeByDeath ? q->getComponent<game::EnemyAttackComponent>() : nullptr;
            driven += fighter && !fighter->isDead && fighter->hasBehaviorTree();
        }
        return driven >= whole(count, 1);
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
    // "talked:<template>": a talker of that template here said a line the player read in the message log, under
    // the talker's own name and in words (a key that found no text reads as the key).
    conditions["talked"] = [&engine](const std::string& templateName) {
        const game::ZELUtil* util = game::ZELUtil::getInstance();
        if (!util) return false;
        for (game::Talker* t : engine.findObjectsOfType<game::Talker>()) {
            if (t->speakerName.empty() || (!templateName.empty() && t->gameObject().name() != templateName)) continue;
            const std::string prefix = t->speakerName + ": ";
            for (const std::string& line : util->hudTextHistory) {
                const std::string plain = plainText(line);
                if (plain.rfind(prefix, 0) != 0 || plain.size() == prefix.size()) continue;
                const std::string said = plain.substr(prefix.size());
                if (said.find('_') == std::string::npos) return true;
            }
        }
        return false;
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
