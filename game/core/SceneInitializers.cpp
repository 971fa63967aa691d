/*
 * These scene set-ups replace single steps of the quest base class, and most of their work is a
 * conversation with the server through the player's NetworkCore. The duel rink works out the
 * player's role from the room name, then shows up and sends keep-alives; the tournament ring polls
 * for the match, for participation and then for a spot. Requests and delayed calls capture an
 * engine::Ref instead of a bare pointer, so an answer that arrives after the scene was left finds
 * nothing to act on. The attack and peace flags on the player are the shared result of both flows.
 */
#include "core/SceneInitializers.h"

#include "core/InfirmaryInitializer.h"
#include "core/LevelLoader.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "gswire/Value.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <algorithm>

namespace game {

namespace {

// Without a ZELUtil instance the call is dropped, so nothing may rely on fn having run.
void later(std::function<void()> fn, float delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(fn), delay);
}

// Moves the player onto the spot, facing its way, with the camera behind.
void standAt(PlayerAttackComponent& p, const engine::Transform& spot) {
    p.setPosition(spot.position());
    ZELUtil::alignYawWith(spot, p.movingTransform().gameObject());
    p.resetCameraPivot();
}

// Looked up afresh for each request, because the player or its hub may be gone by the time a
// delayed step runs. Callers must handle null.
NetworkCore* hubOf(const engine::Ref<PlayerAttackComponent>& player) {
    PlayerAttackComponent* p = player.get();
    return p ? p->getNetworkCore() : nullptr;
}

} // namespace

void travelOnline(PlayerAttackComponent* player, const std::string& scene) {
    // The room of this scene is left; the next scene's set-up connects again and joins its own.
    if (GameStart::enableNetworking) {
        // Networking is switched off before the hub is disconnected, and both happen before the
        // next scene is loaded.
        GameStart::disableNetworking();
        if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->disconnect();
    }
    GameStart::setOnlineMap(scene);
    // A loadLevel hook, when set, takes the place of the loader; only without it is a LevelLoader
    // found or created.
    if (NetworkCore::loadLevel) {
        NetworkCore::loadLevel(scene);
    } else if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) {
        loader->loadLevel(scene);
    } else {
        engine::Log::error("no level loader to load " + scene);
    }
}

// ---- duel rink

DuelInitializer::Role DuelInitializer::roleIn(std::string_view roomName, std::string_view nickName) {
    // In "FightRink_Ann_Bob", Ann matches the prefix "FightRink_Ann_" and is FighterA, Bob matches
    // the ending "_Bob" and is FighterB, and Cid is a spectator. The closing underscore keeps Ann
    // from matching a room that starts with "FightRink_Anna_".
    const std::string a = "FightRink_" + std::string(nickName) + "_";
    if (roomName.starts_with(a)) return Role::FighterA;
    if (roomName.ends_with("_" + std::string(nickName))) return Role::FighterB;
    return Role::Spectator;
}

void DuelInitializer::onLoginReady() {
    QuestInitializer::onLoginReady();
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = hubOf(player);
    if (!p) return;
    const auto& room = hub ? hub->getLastJoinedRoom() : std::nullopt;
    // With no hub or no joined room the role falls back to Spectator, so attacking is enabled only
    // for a player the room name identifies as a fighter.
    const Role role = room ? roleIn(room->name, p->nickName) : Role::Spectator;
    if (role == Role::Spectator) {
        p->isCanAttack = false;
        p->isInPeaceArea = true;
        return;
    }
    // The request goes out first, but the fighter is placed and armed without waiting for its
    // answer.
    showUp();
    if (engine::GameObject* spot = engine().find(role == Role::FighterA ? "landingSpotA" : "landingSpotB"))
        standAt(*p, spot->transform());
    p->isCanAttack = true;
    p->isInPeaceArea = false;
}

void DuelInitializer::showUp() {
    NetworkCore* hub = hubOf(player);
    if (!hub) return;
    engine::Ref<DuelInitializer> self = this;
    hub->duelShowUp([self](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return;
        if (DuelInitializer* d = self.get()) d->onShowUpAnswer(*answer);
    });
}

void DuelInitializer::onShowUpAnswer(const gs::Object& answer) {
    // The value is copied out now because the lambda runs later and must not hold on to the answer
    // object.
    const std::optional<std::int64_t> res = answer.getInteger("res");
    engine::Ref<DuelInitializer> self = this;
    later([self, res] {
        DuelInitializer* d = self.get();
        if (!d || !res) return;  // the rink was left meanwhile
        // Answer 0 loops through showUp() and back here, and the delay spaces those requests at
        // least a second apart. Other values end the exchange without any action.
        switch (*res) {
        case 0: d->showUp(); break;
        case 1: d->scheduleKeepAlive(); break;
        case -1: travelOnline(d->player.get(), InfirmaryInitializer::HOME_BASE_SCENE); break;
        default: break;
        }
    }, ANSWER_DELAY_SECONDS);
}

void DuelInitializer::scheduleKeepAlive() {
    if (keepAliveStopped) return;
    engine::Ref<DuelInitializer> self = this;
    // One call queues one beat, and sendKeepAlive() queues the next. After answer 1 the first beat
    // therefore goes out about 6 seconds later: 1 second of answer delay plus 5.
    later([self] { if (DuelInitializer* d = self.get()) d->sendKeepAlive(); }, KEEP_ALIVE_SECONDS);
}

void DuelInitializer::sendKeepAlive() {
    NetworkCore* hub = hubOf(player);
    // The next beat is queued only after a send, so failing this check ends the chain.
    if (!hub || !NetworkCore::isLoggedIn || keepAliveStopped) return;
    hub->duelKeepAlive();
    scheduleKeepAlive();
}

void DuelInitializer::onDestroy() {
    QuestInitializer::onDestroy();
    // A beat that is already queued still sees this flag and sends nothing.
    keepAliveStopped = true;
}

// ---- tournament ring

void TournamentInitializer::start() {
    QuestInitializer::start();
    noFoodAllowed = true;
    if (PlayerAttackComponent* p = player.get()) {
        p->isCanAttack = false;
        p->isInPeaceArea = true;
    }
}

// The base step is not called here, unlike in the duel rink; logging in only starts the wait.
void TournamentInitializer::onLoginReady() { waitForMatch(); }

void TournamentInitializer::waitForMatch() {
    if (PlayerAttackComponent* p = player.get()) p->isCanAttack = false;
    if (matchStarted) return;
    // The counter falls from 30 by 2 per round, reaches 0 after 15 rounds and stays there. It is
    // only reported in the log message and does not end the wait.
    waitCount = std::max(0, waitCount - 2);
    engine::Ref<TournamentInitializer> self = this;
    later([self] { if (TournamentInitializer* t = self.get()) t->pollMatchStart(); }, POLL_SECONDS);
}

void TournamentInitializer::pollMatchStart() {
    NetworkCore* hub = hubOf(player);
    if (!hub) return;
    engine::Ref<TournamentInitializer> self = this;
    hub->waitForTournamentMatchToStart([self](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return;
        if (TournamentInitializer* t = self.get()) t->onMatchStartAnswer(*answer);
    });
}

void TournamentInitializer::onMatchStartAnswer(const gs::Object& answer) {
    // A missing status counts as false, so the wait goes on.
    if (answer.getBool("status").value_or(false)) {
        // Set before moving on, so that a further waitForMatch() returns without queuing another
        // poll.
        matchStarted = true;
        checkParticipant();
        return;
    }
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("waitForMatchToStart", std::to_string(waitCount));
    waitForMatch();
}

void TournamentInitializer::checkParticipant() {
    NetworkCore* hub = hubOf(player);
    if (!hub) return;
    engine::Ref<TournamentInitializer> self = this;
    hub->isTournamentParticipant([self](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return;
        if (TournamentInitializer* t = self.get()) t->onParticipantAnswer(*answer);
    });
}

void TournamentInitializer::onParticipantAnswer(const gs::Object& answer) {
    // A spectator keeps the peace area and no attacks.
    if (answer.getBool("status").value_or(false)) scheduleRingCheck();
}

void TournamentInitializer::scheduleRingCheck() {
    engine::Ref<TournamentInitializer> self = this;
    later([self] { if (TournamentInitializer* t = self.get()) t->checkRing(); }, POLL_SECONDS);
}

void TournamentInitializer::checkRing() {
    NetworkCore* hub = hubOf(player);
    if (!hub) return;
    engine::Ref<TournamentInitializer> self = this;
    hub->isInTournamentRing([self](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return;
        if (TournamentInitializer* t = self.get()) t->onRingAnswer(*answer);
    });
}

void TournamentInitializer::onRingAnswer(const gs::Object& answer) {
    const std::optional<std::int64_t> status = answer.getInteger("status");
    PlayerAttackComponent* p = player.get();
    // The lambda captures by reference and is used only within this call. It keeps the two flags
    // opposite to each other, so a player is either fighting or in the peace area.
    auto apply = [&](const char* spot, bool fighting) {
        moveToSpot(spot);
        if (p) {
            p->isCanAttack = fighting;
            p->isInPeaceArea = !fighting;
        }
    };
    // Status 1 and 2 place a fighter at spot A or B, while 0 and -1 send the player to spot C in
    // peace. A missing or different status changes nothing.
    if (status == 1) apply("landingSpotA", true);
    else if (status == 2) apply("landingSpotB", true);
    else if (status == 0 || status == -1) apply("landingSpotC", false);
    // Only -1 ends the polling; a missing status also compares unequal and keeps it going.
    if (status != -1) scheduleRingCheck();
}

void TournamentInitializer::moveToSpot(const std::string& spotName) {
    // The server repeats its status on every poll, so a second 1 in a row must not pull the
    // fighter back to landingSpotA in the middle of the match.
    if (lastSpot == spotName) return;
    lastSpot = spotName;
    engine::GameObject* spot = engine().find(spotName);
    PlayerAttackComponent* p = player.get();
    if (spot && p) standAt(*p, spot->transform());
}

// ---- avatar room

void CharacterRoomInitializer::startNetwork() {
    // The flag is raised before the player's network core is enabled. Neither this step nor
    // placePlayer() calls the base version, so these lines are all that happens.
    GameStart::enableNetworking = true;
    if (PlayerAttackComponent* p = player.get()) p->enableNetworkCore();
}

void CharacterRoomInitializer::placePlayer() {
    startNetwork();
    ZELUtil::inputable = true;
}

} // namespace game
