// Script conditions and actions for quests, the tutorial, crowds, AI enemies and episodes.
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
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
#include "engine/Log.h"
#include "engine/Scene.h"

#include <ui/EventSystem.h>
#include <ui/Graphics.h>
#include <ui/InputScript.h>
#include <ui/SimInput.h>
#include <ui/ToolkitControls.h>

#include "engine/world/Input.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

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

// The thumb that "chase" and "walkTo" rest on the touch stick: not the script's own finger, which a "finger"
// line uses. One steering at a time: a new one takes the thumb from the last.
constexpr int STEER_FINGER_ID = ui::SCRIPT_FINGER_ID + 1;
constexpr float CHASE_REACH = 1.2f;
constexpr float CHASE_SECONDS = 200.0f;
constexpr float STEER_STEP_SECONDS = 0.1f;
constexpr float CHASE_IDLE_SECONDS = 3.0f;
constexpr float WALK_SECONDS = 60.0f;
constexpr float WALK_REACH = 0.5f;
constexpr float STUCK_SECONDS = 0.5f;
constexpr float STUCK_METRES = 0.1f;
constexpr float DETOUR_SECONDS = 0.4f;
constexpr float STICK_PIXELS = 32.0f;
constexpr std::string_view QUEST_FOE = "questFoe";

struct Steering {
    engine::Engine* engine = nullptr;
    std::string name;
    glm::vec2 stick{0.0f};
    bool pressed = false;
    float left = CHASE_SECONDS;
    float idle = 0;   // seconds without a quarry in sight
    // A walk: where to (null: nothing there now), how close is there, and whether it got there.
    std::function<std::optional<glm::vec3>(const glm::vec3& from)> goal;
    float reach = WALK_REACH;
    bool arrived = false;
    bool over = false;
    // Progress of a walk, looked at every half second: standing still, it steps aside for a moment.
    glm::vec3 checkedAt{0.0f};
    float checkLeft = STUCK_SECONDS;
    float detour = 0;
    int detours = 0;
};
std::shared_ptr<Steering> steering;  // the one holding the thumb

// The thumb on the stick pushed toward a ground direction as the camera sees it.
void push(Steering& s, const glm::vec3& toward) {
    const engine::GameObject* camera = s.engine->find("PlayerCamera");
    glm::vec3 local = camera ? glm::inverse(camera->transform().rotation()) * toward : toward;
    glm::vec2 along(local.x, local.z);
    along = glm::length(along) > 0 ? along / glm::length(along) * STICK_PIXELS : along;
    if (!s.pressed) engine::Input::touchDown(STEER_FINGER_ID, s.stick);
    engine::Input::touchMove(STEER_FINGER_ID, s.stick + along);
    s.pressed = true;
}

void lift(Steering& s) {
    if (s.pressed) engine::Input::touchUp(STEER_FINGER_ID);
    s.pressed = false;
}

// A new steering: the last one lets go of the thumb. None without a stick on the screen.
std::shared_ptr<Steering> takeThumb(engine::Engine& engine) {
    ui::SimInput input(engine);
    engine::GameObject* stick = input.find("LeftJoystick");
    std::optional<ui::Vec2> at;
    if (const auto* image = stick ? stick->getComponent<ui::ScreenImage>() : nullptr) at = image->pixelInset.center();
    else if (stick) at = ui::screenPointOf(*stick);
    if (!at || !game::ZELUtil::getInstance()) return nullptr;
    if (steering) {
        lift(*steering);
        steering->over = true;
    }
    steering = std::make_shared<Steering>();
    steering->engine = &engine;
    steering->stick = glm::vec2(at->x, at->y);
    return steering;
}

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
void chaseStep(const std::shared_ptr<Steering>& chase) {
    if (chase->over) return;
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    game::ZELUtil* util = game::ZELUtil::getInstance();
    chase->left -= STEER_STEP_SECONDS;
    game::AttackComponent* quarry = p ? nearestNamed(*chase->engine, chase->name, p->gameObject().transform().position()) : nullptr;
    glm::vec3 toward{0.0f};
    if (quarry) toward = quarry->gameObject().transform().position() - p->gameObject().transform().position();
    toward.y = 0;
    const bool near = glm::length(toward) <= CHASE_REACH;
    if (!quarry || near || p->isDead || chase->left <= 0) lift(*chase);
    else push(*chase, toward);
    chase->idle = quarry ? 0 : chase->idle + STEER_STEP_SECONDS;
    if (chase->idle > CHASE_IDLE_SECONDS || !p || p->isDead || chase->left <= 0 || !util) return;
    util->invokeLater([chase] { chaseStep(chase); }, STEER_STEP_SECONDS);
}

// One step of a walk: toward the goal until within its reach; a window opening over the world, the player
// falling, the goal going or the time running out ends it where the player stands.
void walkStep(const std::shared_ptr<Steering>& walk) {
    if (walk->over) return;
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    game::ZELUtil* util = game::ZELUtil::getInstance();
    walk->left -= STEER_STEP_SECONDS;
    const glm::vec3 from = p ? p->getMyTransformForMoving().position() : glm::vec3(0.0f);
    const std::optional<glm::vec3> there = p ? walk->goal(from) : std::nullopt;
    glm::vec3 toward = there ? *there - from : glm::vec3(0.0f);
    toward.y = 0;
    walk->arrived = there && glm::length(toward) <= walk->reach;
    const char* end = walk->arrived ? "arrived"
                      : !there      ? "nothing there"
                      : !util || p->isDead ? "the player fell"
                      : walk->left <= 0    ? "out of time"
                      : !game::ZELUtil::isNoScreenOpen() ? "a window opened"
                                                         : nullptr;
    if (end) {
        lift(*walk);
        walk->over = true;
        engine::Log::infof("walk to {}: {} at ({:.1f}, {:.1f}){}", walk->name, end, from.x, from.z,
                           there ? fmt::format(", {:.1f} from it", glm::length(toward)) : std::string());
        return;
    }
    // A body in the way: a few steps aside, to one side and then the other, as a player walks round it.
    if (walk->detour > 0) {
        walk->detour -= STEER_STEP_SECONDS;
        toward = glm::vec3(-toward.z, 0, toward.x) * (walk->detours % 2 ? -1.0f : 1.0f);
    } else if ((walk->checkLeft -= STEER_STEP_SECONDS) <= 0) {
        if (glm::distance(from, walk->checkedAt) < STUCK_METRES) {
            walk->detour = DETOUR_SECONDS;
            ++walk->detours;
        }
        walk->checkedAt = from;
        walk->checkLeft = STUCK_SECONDS;
    }
    push(*walk, toward);
    util->invokeLater([walk] { walkStep(walk); }, STEER_STEP_SECONDS);
}

// "X,Z" on the ground, "~" for the player's own coordinate ("~,-14": straight along z to -14).
std::optional<std::function<std::optional<glm::vec3>(const glm::vec3&)>> groundPoint(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::optional<float> xz[2];
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        if (parts[i] == "~") continue;
        float v = 0;
        const auto [end, ec] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), v);
        if (ec != std::errc() || end != parts[i].data() + parts[i].size()) return std::nullopt;
        xz[i] = v;
    }
    const std::optional<float> x = xz[0], z = xz[1];
    return [x, z](const glm::vec3& from) -> std::optional<glm::vec3> {
        return glm::vec3(x.value_or(from.x), from.y, z.value_or(from.z));
    };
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
        if (name.empty()) return false;
        std::shared_ptr<Steering> chase = takeThumb(engine);
        if (!chase) return false;
        chase->name = name;
        chaseStep(chase);
        return true;
    };
    // "walkTo <where>[<metres]": the player's thumb on the touch stick steers toward a place and lifts within
    // the metres of it (half a metre unless given), when a window opens over the world, or after 60 s; held up by
// a body in the way, it steps aside for a moment (one side, then the other). The
    // place is a ground point "X,Z" ("~" keeps the player's own coordinate), the nearest NPC of that name in
    // play (alive or beaten) or loose item of that name, or else the scene object of that name (or that name
// numbered, as the scene numbers interactive objects). The script
    // goes on meanwhile: "arrived" says when the walk got there.
    actions["walkTo"] = [&engine](const std::string& text) {
        std::string where = text;
        float reach = WALK_REACH;
        if (const std::size_t lt = text.rfind('<'); lt != std::string::npos && lt > 0) {
            const auto [end, ec] = std::from_chars(text.data() + lt + 1, text.data() + text.size(), reach);
            if (ec != std::errc() || end != text.data() + text.size() || reach < 0) return false;
            where = text.substr(0, lt);
        }
        std::function<std::optional<glm::vec3>(const glm::vec3&)> goal;
        if (auto point = groundPoint(where)) {
            goal = std::move(*point);
        } else if (!where.empty()) {
            goal = [&engine, where](const glm::vec3& from) -> std::optional<glm::vec3> {
                if (auto at = nearestNamedSpot(engine, where, from)) return at;
                const engine::GameObject* o = engine.find(where);
                // The scene numbers its interactive objects ("LockerKeeper_2").
                if (!o) engine.forEachObject([&](engine::GameObject& each) {
                    const std::string& n = each.name();
                    if (!o && n.size() > where.size() + 1 && n.starts_with(where) && n[where.size()] == '_' &&
                        n.find_first_not_of("0123456789", where.size() + 1) == std::string::npos && each.activeInHierarchy())
                        o = &each;
                }, false);
                if (o && o->activeInHierarchy()) return o->transform().position();
                return std::nullopt;
            };
        } else {
            return false;
        }
        std::shared_ptr<Steering> walk = takeThumb(engine);
        if (!walk) return false;
        walk->name = where;
        walk->goal = std::move(goal);
        walk->reach = reach;
        walk->left = WALK_SECONDS;
        walkStep(walk);
        return true;
    };
    // "arrived": the last "walkTo" got there.
    conditions["arrived"] = [](const std::string&) { return steering && steering->goal && steering->arrived; };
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
    // "requestsAnswered": online, and every request this client made has had its answer (none waits on its
    // time-out): what the room join asked for (queued messages and data) has come.
    conditions["requestsAnswered"] = [](const std::string&) {
        const game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const game::NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
        return hub && game::NetworkCore::isLoggedIn && hub->pendingRequestCount() == 0;
    };
    // "roomNpcs<op><n>": how many of the room's NPCs (spawned from the server's lists, each with its network
    // side) stand alive here, against n ("roomNpcs==0": none).
    conditions["roomNpcs"] = [](const std::string& text) {
        const auto c = comparison(text);
        const game::NPCPool* pool = game::NPCPool::get();
        if (!c || !c->name.empty() || !pool) return false;
        int alive = 0;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            const game::NPCAttackComponent* npc = sync->comp.get();
            alive += npc && npc->gameObject().activeInHierarchy() && !npc->isDead;
        }
        return c->holds(alive);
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
