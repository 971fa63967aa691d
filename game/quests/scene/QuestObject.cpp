/*
 * Turns one flagged event on a quest target into a single report to its quest. init adds the arrow
 * and marker and hooks the fighter's death and the player's goingToScene event. Death, destruction
 * and touch then lead into complete, where done lets the first through and stops the rest.
 * complete clears the arrow and marker, shows the success texts and tells the quest. The
 * scene-leaving hook has to fire before the object is destroyed, because it switches off the flag
 * that onDestroy reads.
 */
#include "quests/scene/QuestObject.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/Quest.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>
#include <engine/world/Physics.h>

namespace game {

void QuestObject::init() {
    Talker::init();
    const std::string& name = gameObject().name();
    engine::Log::info("Quest Object: " + name + " awake.");
    if (showArrow) {
        engine::GameObject* arrow = ZELUtil::instantiate(ARROW_TEMPLATE);
        // The arrow hangs above the first child, or above the object itself when it has no
        // children. With the default offset of 6, an anchor at height 2 puts the holder at height
        // 8.
        engine::Transform& anchor = transform().children().empty() ? transform() : *transform().children().front();
        engine::GameObject& holder = engine().createObject(ARROW_HOLDER);
        holder.transform().setPosition(anchor.position() + glm::vec3(0.0f, arrowVOffset, 0.0f));
        holder.transform().setParent(&anchor, true);
        if (arrow) arrow->transform().setParent(&holder.transform(), false);
        arrowHolder = engine::Ref<engine::GameObject>(&holder);
    }
    // A marker that is already alive is kept, so running init again adds no second one.
    if (!noQuestMarker && !questMarker.get()) {
        if (ZELUtil* util = ZELUtil::getInstance())
            questMarker = engine::Ref<engine::GameObject>(util->addExclamationMark(transform()));
    }
    if (completeByDeath) {
        if (AttackComponent* fighterOfObject = getComponent<AttackComponent>()) {
            engine::Ref<QuestObject> self(this);
            engine::Ref<AttackComponent> body(fighterOfObject);
            // A frame later: the fighter's own death handling is in place by then and runs first.
            if (ZELUtil* util = ZELUtil::getInstance())
                util->invokeLater([self, body] {
                    QuestObject* o = self.get();
                    AttackComponent* f = body.get();
                    if (!o || !f) return;
                    engine::Log::info("Quest Object: " + o->gameObject().name() + " completeByDeath.");
                    // The earlier callback is moved into the new one before onDead is overwritten,
                    // so the chain is kept: the old handling runs first and completion follows.
                    f->onDead = [self, before = std::move(f->onDead)] {
                        if (before) before();
                        if (QuestObject* q = self.get()) q->complete();
                    };
                });
        } else {
            engine::Log::error(name +
                               " doesn't have an attack component to do completeByDeath, maybe use complete by "
                               "destroy instead");
        }
    }
    if (PlayerAttackComponent* p = player.get()) {
        // Drops an earlier hook first; otherwise a repeated init would overwrite its number and it
        // could no longer be removed.
        unhookLeaveScene();
        engine::Ref<QuestObject> self(this);
        leaveSceneHook = p->goingToScene.add([self] { if (QuestObject* o = self.get()) o->onLeaveScene(); },
                                            engine::Ref<engine::Object>(this));
    }
}

void QuestObject::unhookLeaveScene() {
    // Zero stands for no hook, which makes repeated calls harmless.
    if (leaveSceneHook == 0) return;
    if (PlayerAttackComponent* p = player.get()) p->goingToScene.remove(leaveSceneHook);
    leaveSceneHook = 0;
}

void QuestObject::complete() {
    if (done) return;
    unhookLeaveScene();
    engine::Log::info(gameObject().name() + " complete Quest Object");
    // Set before anything is destroyed or reported, so a call that comes back here during those
    // steps returns at once.
    done = true;
    if (engine::GameObject* holder = arrowHolder.get()) engine().destroy(holder);
    if (engine::GameObject* mark = questMarker.get()) engine().destroy(mark);
    Quest* q = quest.get();
    if (!successTexts.empty()) {
        if (ZELUtil* util = ZELUtil::getInstance()) {
            auto handle = util->showMessage(successTexts, nullptr, false, true, std::nullopt);
            if (q) handle.setTitle(q->gameObject().name());
        }
    }
    // Without a quest the object still becomes done and shows its texts, but nothing is reported.
    if (q) q->onQuestObjectDone(willNotEndQuest);
}

void QuestObject::onLeaveScene() {
    completeByDestory = false;
    unhookLeaveScene();
}

void QuestObject::onDestroy() {
    // Only a quest's own copy counts: the templates under the quest go with their scene.
    if (completeByDestory && quest.get()) complete();
    unhookLeaveScene();
}

void QuestObject::touchedBy(const engine::GameObject& other) {
    // Needs a living quest, so touching a template under the quest does nothing.
    if (!done && completeByTouch && quest.get() && other.tag() == "Player") complete();
}

void QuestObject::onTriggerEnter(engine::Collider& other) { touchedBy(other.gameObject()); }

void QuestObject::onCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject) touchedBy(*collision.gameObject);
}

} // namespace game
