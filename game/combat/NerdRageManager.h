#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"
#include "ui/ZELText.h"

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

class AttackComponent;

enum class SwipeDirection : int {
    None = 0,
    Up = 1,
    Down = 2,
    Right = 3,
    Left = 4,
    Up_Right = 5,
    Down_Right = 6,
    Up_Left = 7,
    Down_Left = 8,
};

enum class HandshakeState : int { None = 0, Waiting = 1, Accepted = 2, Rejected = 3 };

// The rage duel (the swipe mini-game), on the arrow panel "Marrowby/NerdRageArrowPanel". Its state is
// class-wide so that other parts can ask whether a duel runs without holding the panel; while it runs,
// screens cannot give the controls back.
class NerdRageManager : public ZELObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/NerdRageArrowPanel";
    // Points a fighter can make on one prompt at most; an opponent's total above prompts x this is cut.
    static constexpr int MAX_POINTS_PER_PROMPT = 5;

    static inline bool isUsing = false;
    static inline engine::Ref<NerdRageManager> instance;
    static inline engine::Ref<engine::GameObject> arrowPanel;
    static inline HandshakeState handShake = HandshakeState::None;
    static inline float timeGapBetweenSwipes = 1.0f;
    static inline SwipeDirection currentDirection = SwipeDirection::None;
    static inline engine::Ref<AttackComponent> opponentPlayer;
    static inline float npc_Opponent_Acceleration = 0.0f;
    // Life lost per point per unit of the winner's strength.
    static inline float damageMultiplier = 0.0f;
    // The pair of the handshake this client waits for; an accept status for any other pair is ignored.
    static inline std::string pendingAttacker, pendingTarget;
    // The most points the opponent of the running duel can have made.
    static inline int maxOpponentPoints = 0;

    engine::Ref<engine::GameObject> arrowGameObject;
    engine::Ref<ZELText> myPlayerScoreText;
    engine::Ref<ZELText> opponentScoreText;
    engine::Ref<ZELText> statusText;
    engine::Ref<engine::GameObject> dragPanel;
    engine::Ref<ZELText> countDownText;
    bool resultShown = false;
    // The result key the status text shows ("NerdRageWon", "NerdRageTie", "NerdRageLost").
    std::string resultStatus;

    void awake() override;
    void setPoints(int points);
    int getPoints() const { return totalPoints; }
    // The opponent's points are in: judges the duel against the own points, hurts the loser and ends it.
    void showDuelResult(std::string_view opponentName, int opponentPoints);
    static void applyDuelDamage(AttackComponent& winner, AttackComponent& loser, int points);

    // Rage effect 15 reached a fighter: a duel when the local player caused it or is its target.
    static void StartNerdRage(float rageTime, AttackComponent* from, AttackComponent* target);
    // Ends the duel; 2 s later the controls and the menu come back and the panel goes.
    static void StopNerdRage();
    static void setDirection(SwipeDirection direction);
    static SwipeDirection getCurrentDirection() { return currentDirection; }
    static void GenerateSwipeData(float timeLeft, float swipeGap);
    // An accept status from the room: counts only for the handshake this client waits for.
    static void onAcceptStatus(std::string_view attackerName, std::string_view targetName, bool accepted);
    // The name a fighter goes by in the room.
    static std::string nameOf(const AttackComponent& fighter);
    static void resetRun();

    static void describe(engine::Schema<NerdRageManager>& s) {
        s.field("arrowGameObject", &NerdRageManager::arrowGameObject)
            .field("myPlayerScoreText", &NerdRageManager::myPlayerScoreText)
            .field("opponentScoreText", &NerdRageManager::opponentScoreText)
            .field("statusText", &NerdRageManager::statusText)
            .field("dragPanel", &NerdRageManager::dragPanel)
            .field("countDownText", &NerdRageManager::countDownText);
    }

private:
    static engine::Routine duel(float rageTime, engine::Ref<AttackComponent> from, engine::Ref<AttackComponent> target);
    static engine::Routine generate(float timeLeft, float swipeGap);
    int totalPoints = 0;
};

void registerNerdRageTypes();

} // namespace game
