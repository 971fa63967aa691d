#pragma once

#include "world/interaction/InteractiveObject.h"

#include <string_view>

namespace game {

// The seats and beds of an object: every action that begins with "Sit" or "Sleep" is one place, with a
// spot of the same name under the object; "ExitSpot", when there is one, is where a character gets up.
class SitInteraction : public Interaction {
public:
    static constexpr std::string_view SIT = "Sit";
    static constexpr std::string_view SLEEP = "Sleep";
    static constexpr std::string_view EXIT_SPOT = "ExitSpot";
    static constexpr int MOVE_FRAMES = 50;
    static constexpr float RECOVERY_SECONDS = 5.0f;

    // Health the local player gets back every recovery tick while seated; 0 or less: none.
    float recoveryRate = 0.0f;
    // Put on the spot at once (and under it) instead of walking there.
    bool immediateSnap = false;
    // Only a player carrying VIP tokens recovers.
    bool requireVIP = false;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    void resumeInteractor(Interactor& interactor) override;
    bool isNetworked() const override { return true; }
    // Schedules one recovery tick.
    void recoverHealth(Interactor& interactor);

    static bool isSeatAction(std::string_view action) { return action.starts_with(SIT) || action.starts_with(SLEEP); }

    static void describe(engine::Schema<SitInteraction>& s) {
        describeInteraction(s);
        s.field("recoveryRate", &SitInteraction::recoveryRate)
            .field("immediateSnap", &SitInteraction::immediateSnap)
            .field("requireVIP", &SitInteraction::requireVIP);
    }

private:
    // Each sitting down starts at most one recovery chain; a tick of an older sitting ends its chain.
    int sittings = 0;
    void recoveryTick(engine::Ref<Interactor> who, int sitting);
};

} // namespace game
