#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <string>

namespace game {

class EnemyAttackComponent;
class PlayerAttackComponent;

// A character that says a line now and then while the player is near, and a last line when it dies.
class Talker : public ZELObject {
public:
    static constexpr float CHECK_SECONDS = 0.5f;
    static constexpr float PAUSE_MIN_SECONDS = 10.0f;
    static constexpr float PAUSE_MAX_SECONDS = 30.0f;

    float distanceToStartTalk = 17.0f;
    // A fixed line (said once), or the random line about to be said.
    std::string talkText;
    std::string dieText;
    bool canTalkWhenMeet = true;
    bool canTalkWhenDie = true;

    engine::Ref<PlayerAttackComponent> player;
    engine::Ref<EnemyAttackComponent> fighter;
    std::string speakerName;
    bool silenced = false;

    virtual void init();
    // Whether its set-up has run.
    bool begun() const { return begun_; }
    void pickTalkText();
    void onFighterDeath();

    static void describe(engine::Schema<Talker>& s) { describeTalker(s); }

protected:
    engine::Routine talkRoutine();

    template <class T>
    static void describeTalker(engine::Schema<T>& s) {
        s.field("distanceToStartTalk", &Talker::distanceToStartTalk)
            .field("talkText", &Talker::talkText)
            .field("dieText", &Talker::dieText)
            .field("canTalkWhenMeet", &Talker::canTalkWhenMeet)
            .field("canTalkWhenDie", &Talker::canTalkWhenDie);
    }

private:
    // The death hook stays in the fighter's chain; once it has run it does nothing.
    bool deathHooked = false;
    bool begun_ = false;
};

} // namespace game
