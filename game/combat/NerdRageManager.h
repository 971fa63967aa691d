#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace game {

class AttackComponent;

// The rage duel (the swipe mini-game); while it runs, screens cannot give the controls back.
class NerdRageManager : public ZELObject {
public:
    static inline bool isUsing = false;
    static inline engine::Ref<NerdRageManager> instance;
    static inline engine::Ref<AttackComponent> opponentPlayer;
    // Life lost per point per unit of the winner's strength.
    static inline float damageMultiplier = 0.0f;

    // The texts the duel's result panel shows.
    std::string opponentScoreText;
    std::string statusText;
    bool resultShown = false;

    void awake() override;
    void setPoints(int points) { totalPoints = points; }
    int getPoints() const { return totalPoints; }
    // The opponent's points are in: judges the duel against the own points, hurts the loser and ends it.
    void showDuelResult(std::string_view opponentName, int opponentPoints);
    static void applyDuelDamage(AttackComponent& winner, AttackComponent& loser, int points);
    void stopNerdRage();
    // The duel between the two fighters; the duel itself is not built yet.
    void StartNerdRage(float time, AttackComponent* from, AttackComponent* to) { (void)time, (void)from, (void)to; }
    // Ends the duel whichever fighters it involves, also without a manager in the scene.
    static void StopNerdRage();

private:
    int totalPoints = 0;
};

} // namespace game
