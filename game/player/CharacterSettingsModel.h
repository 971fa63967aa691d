#pragma once
// A preview character on info screens: dressed from a list of item names, it never acts.

#include "combat/BreakableProp.h"

#include <string_view>

namespace game {

class CharacterSettingsModel : public BreakableProp {
public:
    void update() override {}
    void onCollisionEnter(const engine::Collision& collision) override { (void)collision; }
    void die() override {}
    void stopWalking() override {}
    void walk(const glm::vec3& direction) override { (void)direction; }
    void playHitSound() override {}
    void playHurt() override {}
    void playDeathAnim() override {}
    void touchItem(engine::GameObject& object) override { (void)object; }
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override { (void)attacker, (void)weapon, (void)melee; }
    // A preview has no voice.
    void playFightSound() override {}
    AttackComponent* findOpponent() override { return nullptr; }
    int getDropLevel() const override { return 0; }

    // Takes off what the model wears and puts on the named equipment ("a,b,c"); a name without an
    // equipment template is logged and skipped.
    void loadEquipedItemsFromString(std::string_view names);

    static void describe(engine::Schema<CharacterSettingsModel>& s) { s.inherit<BreakableProp>(); }

protected:
    void initBody() override {}
};

} // namespace game
