/*
 * Lets a character speak at random while the player is near, and sometimes once more at its death.
 * init finds the player and fighter, hooks the death and starts talkRoutine, which asks
 * pickTalkText for a line on each round. The silenced flag, set by a death or by a text given in
 * advance, ends that routine.
 */
#include "quests/Talker.h"
#include "player/PlayerObject.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Random.h>
#include <engine/Transform.h>

#include <glm/geometric.hpp>

namespace game {

void Talker::init() {
    player = engine::Ref<PlayerAttackComponent>(playerIn(ZELUtil::findOrCreateObject("Player")));
    fighter = engine::Ref<EnemyAttackComponent>(getComponent<EnemyAttackComponent>());
    silenced = false;
    begun_ = true;
    if (EnemyAttackComponent* f = fighter.get()) {
        speakerName = f->nickName;
        engine::Ref<Talker> self(this);
        deathHooked = true;
        f->onDead = [self, before = std::move(f->onDead)] {
            if (before) before();
            if (Talker* t = self.get(); t && t->deathHooked) t->onFighterDeath();
        };
    }
    // The upper bound is exclusive, so the key runs from dieText_1 to dieText_100.
    if (canTalkWhenDie && dieText.empty()) dieText = "dieText_" + std::to_string(engine().random().range(1, 101));
    if (canTalkWhenMeet) startRoutine(talkRoutine());
}

engine::Routine Talker::talkRoutine() {
    engine::Ref<Talker> self(this);
    while (true) {
        Talker* t = self.get();
        if (!t || t->silenced) co_return;
        co_await engine::seconds(CHECK_SECONDS);
        // The talker may have been destroyed during the wait, so it is looked up again before use.
        if (!(t = self.get())) co_return;
        PlayerAttackComponent* p = t->player.get();
        if (!p || glm::distance(p->transform().position(), t->transform().position()) >= t->distanceToStartTalk)
            continue;
        t->pickTalkText();
        if (!t->talkText.empty()) {
            if (ZELUtil* util = ZELUtil::getInstance())
                util->logCharacterSpeech(t->speakerName, t->talkText, t->speakerName);
            t->talkText.clear();
        }
        co_await engine::seconds(t->engine().random().range(PAUSE_MIN_SECONDS, PAUSE_MAX_SECONDS));
    }
}

void Talker::pickTalkText() {
    // The routine clears talkText after speaking, so a text found here was set from elsewhere. It
    // is spoken once and the routine then stops.
    if (!talkText.empty()) {
        silenced = true;
        return;
    }
    engine::Random& random = engine().random();
    // One of the four values 0 to 3 passes, so about one round in four produces a line.
    if (random.range(0, 4) != 2) {
        talkText.clear();
        return;
    }
    const EnemyAttackComponent* f = fighter.get();
    const PlayerAttackComponent* p = player.get();
    const bool enemy = f && p && f->ignoresNewbieProtection(*p);
    talkText = std::string(enemy ? "talkTextInsult_" : "talkText_") + std::to_string(random.range(1, 101));
}

void Talker::onFighterDeath() {
    deathHooked = false;
    silenced = true;
    if (!dieText.empty() && engine().random().range(0, 3) == 2) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->logCharacterSpeech(speakerName, dieText);
    }
}

} // namespace game
