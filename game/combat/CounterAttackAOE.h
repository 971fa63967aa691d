#pragma once

#include "core/AudioClipJson.h"

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <memory>

namespace engine {
class Collider;
struct AudioClip;
} // namespace engine

namespace game {

class AttackComponent;

// A short-lived trigger a counter-attack releases at the fighter's feet: for 0.3 s every other fighter whose
// body enters is struck by a counter-attack; gone after 1 s.
class CounterAttackAOE : public engine::Component {
public:
    static constexpr float HARM_SECONDS = 0.3f;
    static constexpr float LIFE_SECONDS = 1.0f;

    std::shared_ptr<const engine::AudioClip> audioToPlay;
    engine::Ref<AttackComponent> attacker;
    engine::Ref<engine::Collider> areaCollider;

    void init(AttackComponent& fighter);
    void disableCollider();
    void destroySelf();
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<CounterAttackAOE>& s) { s.field("audioToPlay", &CounterAttackAOE::audioToPlay); }
};

} // namespace game
