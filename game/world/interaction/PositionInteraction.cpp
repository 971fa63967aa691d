#include "world/interaction/PositionInteraction.h"

#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/interaction/Interactor.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>
#include <engine/world/Physics.h>

namespace game {

namespace {

void setColliderEnabled(engine::GameObject& object, bool on) {
    if (auto* collider = object.getComponent<engine::Collider>()) collider->setEnabled(on);
}

} // namespace

void PositionInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    auto* object = getComponent<InteractiveObject>();
    if (!object) return;
    // In the own home only the owner moves furniture: another player's carry there is a visitor's, whose
    // menu never offered it, and the owner's next save would write where that player left the piece.
    PlayerAttackComponent* local = ZELUtil::getPlayer();
    if (!local || &local->gameObject() != &interactor.gameObject()) {
        auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
        if (home && home->canChangeHome()) {
            engine::Log::warning("furniture carried by another player in the own home refused");
            return;
        }
    }
    interactor.enterInteractionMode(action, *this, *object);
    engine::Transform& carried = object->transform();
    carriedTransform = &carried;
    carried.setParent(&interactor.transform(), true);
    isCarried = true;
    setColliderEnabled(gameObject(), false);
    engine::Ref<engine::GameObject> carrier(&interactor.gameObject());
    startRoutine(followInteractor(carried.rotation(), carrier, ++carries));
    startRoutine(watchCarrier(carrier, carries));
}

engine::Routine PositionInteraction::watchCarrier(engine::Ref<engine::GameObject> carrier, int carry) {
    while (isCarried && carry == carries) {
        co_await engine::endOfFrame();
        if (!isCarried || carry != carries) co_return;
        engine::GameObject* who = carrier.get();
        if (who && !who->isDestroying()) continue;
        // The release skips a holder on its way out, so the piece is set down here first.
        setDown();
        if (auto* holder = who ? who->getComponent<Interactor>() : nullptr) holder->exitInteractionMode();
        co_return;
    }
}

void PositionInteraction::setDown() {
    isCarried = false;
    engine::Transform& piece = carriedTransform ? *carriedTransform : transform();
    piece.setParent(nullptr, true);
    setColliderEnabled(gameObject(), true);
}

engine::Routine PositionInteraction::followInteractor(glm::quat rotation, engine::Ref<engine::GameObject> carrier,
                                                      int carry) {
    engine::Transform* piece = carriedTransform;
    engine::GameObject* who = carrier.get();
    if (!piece || !who) co_return;
    // Fixed in world axes: turning the carrier does not swing the piece around it.
    const glm::vec3 offset = piece->position() - who->transform().position();
    while (isCarried && carry == carries) {
        who = carrier.get();
        if (!who) co_return;
        piece->setRotation(rotation);
        piece->setPosition(who->transform().position() + offset);
        co_await engine::seconds(FOLLOW_SECONDS);
    }
}

void PositionInteraction::resumeInteractor(Interactor& interactor) {
    Interaction::resumeInteractor(interactor);
    setDown();
    // A piece released because it is going away (a layout reload, the scene's end) is no change of the
    // layout: writing it then would record a piece that is about to vanish.
    if (gameObject().isDestroying()) return;
    PlayerAttackComponent* local = ZELUtil::getPlayer();
    if (!local || &local->gameObject() != &interactor.gameObject()) return;
    if (auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME))
        home->saveLayout(true);
}

} // namespace game
