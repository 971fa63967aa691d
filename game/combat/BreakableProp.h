#pragma once

#include "combat/AttackComponent.h"

#include <memory>

namespace game {

// A prop fighters can beat until it breaks: a fighter that only looks and sounds different while hit and
// when broken, and does nothing on its own.
class BreakableProp : public AttackComponent {
public:
    static constexpr const char* HURT_CLIP = "Hurt1";
    static constexpr int DROP_LEVEL = 10;
    static constexpr int FREEZE_POSITION_Z = 8;  // the rigid body's constraint bit

    std::shared_ptr<engine::Mesh> brokenMesh;

    void awake() override;
    void update() override {}
    void die() override;
    void playHurt() override;
    void playHitSound() override;
    int getDropLevel() const override { return DROP_LEVEL; }
    void playDeathAnim() override {}
    void touchItem(engine::GameObject& object) override { (void)object; }
    void pickIdleAnim() override {}
    AttackComponent* findOpponent() override { return nullptr; }

    static void describe(engine::Schema<BreakableProp>& s) {
        s.inherit<AttackComponent>().field("brokenMesh", &BreakableProp::brokenMesh);
    }

protected:
    void initBody() override {}
};

} // namespace game
