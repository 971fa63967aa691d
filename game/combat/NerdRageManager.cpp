/*
 * Runs a timed swipe contest between the local player and one opponent, from handshake to damage.
 * StartNerdRage() records the pair and starts duel(), which polls the handshake state until
 * onAcceptStatus() or the deadline changes it, then readies the panel and starts generate(). That
 * routine turns the arrow once per gap and at the end sends the own score out or draws one for the
 * opponent; showDuelResult() judges and StopNerdRage() closes. The duel's state is static, so
 * there is one duel at a time, while the score and texts belong to the panel's instance.
 */
#include "combat/NerdRageManager.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "combat/NerdRageSwipeManager.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include "engine/Schema.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Navigation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

namespace game {
namespace {

// Degrees run counter-clockwise from Right at 0, so Up is 90 and Down_Right 315. None also yields
// 0, but setDirection() returns before it would turn the arrow for None.
float arrowAngle(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::Up: return 90;
        case SwipeDirection::Down: return 270;
        case SwipeDirection::Right: return 0;
        case SwipeDirection::Left: return 180;
        case SwipeDirection::Up_Right: return 45;
        case SwipeDirection::Down_Right: return 315;
        case SwipeDirection::Up_Left: return 135;
        case SwipeDirection::Down_Left: return 225;
        case SwipeDirection::None: break;
    }
    return 0;
}

void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// Switches the whole game object that carries the component, not just the component; an empty
// reference is skipped.
template <class C>
void show(const engine::Ref<C>& c, bool on) {
    if (C* p = c.get()) p->gameObject().setActive(on);
}

// Compares the exact dynamic type, so a class derived from NPCAttackComponent does not count here,
// although the dynamic_cast in agentOf() would accept it. Null gives false, which lets callers
// pass an opponent that is gone.
bool isNpc(const AttackComponent* f) { return f && typeid(*f) == typeid(NPCAttackComponent); }
bool isRemotePlayer(const AttackComponent* f) { return f && typeid(*f) == typeid(NetworkAttackComponent); }

engine::NavMeshAgent* agentOf(AttackComponent* f) {
    auto* npc = dynamic_cast<NPCAttackComponent*>(f);
    return npc ? npc->navAgent.get() : nullptr;
}

} // namespace

void NerdRageManager::awake() {
    // The first panel to wake becomes the instance and a later one does not replace it. duel()
    // waits for this assignment before it touches the panel's texts.
    if (!instance) instance = engine::Ref<NerdRageManager>(this);
    damageMultiplier = RemoteContent::getConfigFloat("nrDmgMult");
}

// Both sides of the handshake and the result check in showDuelResult() compare these strings, so
// one rule has to name a fighter everywhere. An NPC goes by its object's name, the same string
// generate() passes for it.
std::string NerdRageManager::nameOf(const AttackComponent& f) {
    if (auto* remote = dynamic_cast<const NetworkAttackComponent*>(&f)) return remote->nickName;
    if (auto* local = dynamic_cast<const PlayerAttackComponent*>(&f)) return local->nickName;
    return f.gameObject().name();
}

void NerdRageManager::setPoints(int points) {
    totalPoints = points;
    if (ZELText* t = myPlayerScoreText.get()) t->setText(MessageUI::translateWithArg("NerdRageMyPoints", std::to_string(points)));
}

// Reached through CheckRageEffectAction() for effect 15. The own fighter is recognised by
// nickname, and an empty own nickname stops here because it would equal the empty nickname of
// another fighter.
void NerdRageManager::StartNerdRage(float rageTime, AttackComponent* from, AttackComponent* target) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player || player->nickName.empty()) return;
    const bool fromMe = from && from->nickName == player->nickName;
    const bool targetMe = target && target->nickName == player->nickName;
    if (!fromMe && !targetMe) return;
    // One duel at a time: a second effect while one waits or runs changes nothing.
    if (isUsing || handShake == HandshakeState::Waiting) return;
    ZELUtil* util = ZELUtil::getInstance();
    // Checked before the state changes: without the service no routine would run, and a handshake
    // left at Waiting would block later duels.
    if (!util) return;
    // Set before any message of this frame is handled, so an early accept status finds the pair.
    handShake = HandshakeState::Waiting;
    pendingAttacker = from ? nameOf(*from) : std::string();
    pendingTarget = target ? nameOf(*target) : std::string();
    util->startRoutine(duel(rageTime, engine::Ref<AttackComponent>(from), engine::Ref<AttackComponent>(target)));
}

void NerdRageManager::onAcceptStatus(std::string_view attackerName, std::string_view targetName, bool accepted) {
    // Once a status is taken the state is no longer Waiting, so a repeated or contradicting answer
    // for the same pair has no effect. duel() notices the change on its next frame.
    if (handShake != HandshakeState::Waiting || attackerName != pendingAttacker || targetName != pendingTarget) return;
    handShake = accepted ? HandshakeState::Accepted : HandshakeState::Rejected;
}

// Runs on the utility service because the panel may not exist yet. The fighters come as references
// held by value and are resolved again after each wait, since either may vanish while the routine
// is suspended.
engine::Routine NerdRageManager::duel(float rageTime, engine::Ref<AttackComponent> fromRef, engine::Ref<AttackComponent> targetRef) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) co_return;
    AttackComponent* from = fromRef.get();
    AttackComponent* target = targetRef.get();
    // Only the attacker's client asks for the duel; on the target's client the routine goes
    // straight to waiting.
    if (from && from == player && target) {
        if (NetworkCore* hub = player->getNetworkCore()) hub->sendRageHandshake(nameOf(*from), nameOf(*target));
    }
    // Nobody may answer (the opponent's client is gone): the wait ends with the effect.
    const float deadline = engine::Engine::current().time() + std::max(rageTime, 0.0f);
    // With rageTime 10 started at time 100 the wait gives up at 110; a negative rageTime gives up
    // on the first pass. The timeout puts the state back to None so that a new duel can start.
    while (handShake == HandshakeState::Waiting) {
        if (engine::Engine::current().time() >= deadline) {
            handShake = HandshakeState::None;
            co_return;
        }
        co_await engine::nextFrame();
    }
    // A rejected state may stay as it is, because StartNerdRage() refuses only while Waiting or
    // while a duel runs.
    if (handShake != HandshakeState::Accepted) co_return;

    player = ZELUtil::getPlayer(true);
    // The opponent is the other fighter of the pair, whatever the player targets meanwhile.
    AttackComponent* opponent = fromRef.get() == player ? targetRef.get() : fromRef.get();
    if (!player || !opponent) co_return;

    if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) inventory->Close();
    // The panel of an earlier duel is switched on again; the template is instantiated only when
    // none is left.
    if (engine::GameObject* panel = arrowPanel.get()) {
        panel->setActive(true);
    } else {
        panel = engine::Engine::current().instantiate(TEMPLATE_PATH);
        if (!panel) {
            engine::Log::warningf("{} is missing", TEMPLATE_PATH);
            co_return;
        }
        arrowPanel = engine::Ref<engine::GameObject>(panel);
    }
    // The instance is set in awake(), which may not have run yet for a new panel. If the panel
    // disappears meanwhile, waiting would never end, so the routine leaves.
    while (!instance) {
        if (!arrowPanel) co_return;
        co_await engine::nextFrame();
    }
    NerdRageManager* m = instance.get();
    m->setPoints(0);
    m->resultShown = false;
    opponent = fromRef.get() == ZELUtil::getPlayer(true) ? targetRef.get() : fromRef.get();
    if (!opponent) co_return;
    opponentPlayer = engine::Ref<AttackComponent>(opponent);
    // An NPC is held back by zero acceleration. The old value has to be saved first, as
    // StopNerdRage() gives it back from there.
    if (isNpc(opponent)) {
        if (engine::NavMeshAgent* agent = agentOf(opponent)) {
            npc_Opponent_Acceleration = agent->acceleration;
            agent->acceleration = 0;
        }
    }
    // A gap of zero or less would break the division, so it counts as 1 s. Rounding up matches the
    // loop in generate(): 2.5 s with a gap of 1 gives 3 prompts, hence a cap of 15 points. At
    // least one prompt is assumed, so the cap is never below 5.
    const float gap = timeGapBetweenSwipes > 0 ? timeGapBetweenSwipes : 1.0f;
    const int prompts = std::max(1, int(std::ceil(std::max(rageTime, 0.0f) / gap)));
    maxOpponentPoints = prompts * MAX_POINTS_PER_PROMPT;
    // Has to precede GenerateSwipeData(), because generate() shows prompts only while this is true
    // and would otherwise go straight to the result.
    isUsing = true;
    ZELUtil::setPlayerControlsEnabled(false);
    ZELUtil::showPlayerMenuButtons(false);
    show(m->arrowGameObject.get(), true);
    GenerateSwipeData(rageTime, gap);
    show(m->dragPanel.get(), true);
}

void NerdRageManager::GenerateSwipeData(float timeLeft, float swipeGap) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->startRoutine(generate(timeLeft, swipeGap));
}

engine::Routine NerdRageManager::generate(float timeLeft, float swipeGap) {
    if (swipeGap <= 0) swipeGap = 1.0f;
    while (isUsing && timeLeft > 0) {
        // The upper bound is exclusive, so the codes drawn are 1 to 8 and None never comes up as a
        // prompt.
        setDirection(static_cast<SwipeDirection>(engine::Engine::current().random().range(1, 9)));
        co_await engine::seconds(swipeGap);
        // Counts the nominal gap, not the measured time, which keeps the number of prompts equal
        // to the one duel() based the cap on.
        timeLeft -= swipeGap;
    }
    AttackComponent* opponent = opponentPlayer.get();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    NerdRageManager* m = instance.get();
    // Against a remote player only the own total goes out here, and the duel stays open until the
    // opponent's total reaches showDuelResult(). Otherwise the result is judged at once with a
    // drawn score of 0 to 5, which the cap of at least 5 never cuts.
    if (isRemotePlayer(opponent)) {
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        if (hub && m) hub->announceRagePoints(player->nickName, m->getPoints());
    } else if (m) {
        m->showDuelResult(opponent ? opponent->gameObject().name() : std::string(),
                          engine::Engine::current().random().range(0, 6));
    }
}

void NerdRageManager::setDirection(SwipeDirection direction) {
    // Stored before the range check, so None clears the prompt and swipes stop scoring even though
    // the arrow keeps its last angle.
    currentDirection = direction;
    const int code = static_cast<int>(direction);
    if (code < 1 || code > 8) return;
    NerdRageManager* m = instance.get();
    engine::GameObject* arrow = m ? m->arrowGameObject.get() : nullptr;
    if (arrow) arrow->transform().setLocalEulerAngles({arrowAngle(direction), 270.0f, 0.0f});
}

void NerdRageManager::showDuelResult(std::string_view opponentName, int opponentPoints) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // The own broadcast may come back.
    if (!isUsing || (player && opponentName == player->nickName)) return;
    AttackComponent* opponent = opponentPlayer.get();
    // Only the opponent's points judge the duel, and no more of them than it could have made.
    if (opponent && opponentName != nameOf(*opponent)) return;
    // With 3 prompts the cap is 15: a reported 40 counts as 15, and a negative total counts as 0.
    opponentPoints = std::clamp(opponentPoints, 0, std::max(maxOpponentPoints, 0));
    resultShown = true;
    show(opponentScoreText, true);
    show(statusText, true);
    if (ZELText* t = opponentScoreText.get())
        t->setText(MessageUI::translateWithArg("NerdRageOpponentPoints", std::to_string(opponentPoints)));
    ui::Color colour;
    // The loser pays for the winner's whole total, not for the difference: at 7 against 5 the
    // opponent takes 7 steps of damage. If either fighter is gone the verdict is still shown, but
    // nobody is hurt.
    if (totalPoints > opponentPoints) {
        resultStatus = "NerdRageWon";
        colour = {0, 1, 0, 1};
        if (player && opponent) applyDuelDamage(*player, *opponent, totalPoints);
    } else if (totalPoints == opponentPoints) {
        resultStatus = "NerdRageTie";
        colour = {0, 0, 1, 1};
    } else {
        resultStatus = "NerdRageLost";
        colour = {1, 0, 0, 1};
        if (player && opponent) applyDuelDamage(*opponent, *player, opponentPoints);
    }
    if (ZELText* t = statusText.get()) {
        t->setText(resultStatus);
        t->color = colour;
    }
    // Comes after the texts are set, since the panel stays up for 2 s to show them. It also clears
    // isUsing, so a second result for this duel is ignored.
    StopNerdRage();
}

void NerdRageManager::applyDuelDamage(AttackComponent& winner, AttackComponent& loser, int points) {
    // Life is read anew for each point. With a multiplier of 0.5, strength 4 and 3 points, the
    // loser is asked to give up 2 life three times, 6 in all.
    for (int i = 0; i < points; ++i) loser.updateLife(loser.getLife() - damageMultiplier * winner.getStrength());
    loser.updateEnergy(0);
    if (loser.getLife() == 0) loser.kill();
}

void NerdRageManager::StopNerdRage() {
    if (!isUsing) return;
    // Cleared at once rather than with the delayed clean-up: generate() leaves its loop on the
    // next check, and a second call returns above.
    isUsing = false;
    setDirection(SwipeDirection::None);
    if (NerdRageManager* m = instance.get()) show(m->arrowGameObject.get(), false);
    // The clean-up keeps its own copy, because a duel started within the 2 s puts another fighter
    // into opponentPlayer.
    engine::Ref<AttackComponent> opponent = opponentPlayer;
    auto close = [opponent] {
        AttackComponent* was = opponent.get();
        if (isNpc(was))
            if (engine::NavMeshAgent* agent = agentOf(was)) agent->acceleration = npc_Opponent_Acceleration;
        // A newer duel already runs: its panel and controls stay.
        if (isUsing) return;
        ZELUtil::setPlayerControlsEnabled(true);
        ZELUtil::showPlayerMenuButtons(true);
        show(arrowPanel.get(), false);
        if (NerdRageManager* m = instance.get()) {
            show(m->dragPanel.get(), false);
            show(m->opponentScoreText, false);
            show(m->statusText, false);
        }
        opponentPlayer.reset();
    };
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(close, 2.0f);
    else close();
}

// Static members outlive a run, so they go back to their starting values here. The panel is only
// forgotten, not destroyed, and damageMultiplier stays 0 until the next awake() loads it.
void NerdRageManager::resetRun() {
    isUsing = false;
    instance.reset();
    arrowPanel.reset();
    handShake = HandshakeState::None;
    timeGapBetweenSwipes = 1.0f;
    currentDirection = SwipeDirection::None;
    opponentPlayer.reset();
    npc_Opponent_Acceleration = 0;
    damageMultiplier = 0;
    pendingAttacker.clear();
    pendingTarget.clear();
    maxOpponentPoints = 0;
    // Zero means no effect yet; an old time would hold the effect back if the clock had started
    // over.
    NerdRageSwipeManager::lastEffectTime = 0;
}

void registerNerdRageTypes() {
    // The static's initialiser runs once, so calling this again registers nothing twice.
    static const bool once = [] {
        engine::ComponentTypes::add<NerdRageManager>("NerdRageManager");
        engine::ComponentTypes::add<NerdRageSwipeManager>("NerdRageSwipeManager");
        return true;
    }();
    (void)once;
}

} // namespace game
