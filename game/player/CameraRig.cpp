/*
 * Places and turns the cameras each frame and turns finger drags into rotation. The pivot copies
 * its target's position and eases its heading, while the camera beneath it slides along its own
 * view axis and shifts when a linecast from the pivot hits something. A drag sets the shared
 * PlayerAttackComponent::isDraggingCamera, and while that is set the pivot does not turn itself.
 * The free camera and the side-scrolling control work apart from the rig.
 */
#include "player/CameraRig.h"

#include "combat/AttackComponent.h"
#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "inventory/InitStatsPumpUI.h"
#include "player/MyCameraRelativeControl.h"
#include "player/MyJoystick.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <engine/world/Input.h>
#include <engine/world/Physics.h>
#include <ui/EventSystem.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

engine::GameObject* named(engine::Engine& e, const std::string& name) { return name.empty() ? nullptr : e.find(name); }

} // namespace

// ---- follow

void MyFollowTransform::start() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    if (!p) return;
    // The player's own pivot: the player keeps it to hand it to vehicles.
    if (p->cameraPivot.get() == &gameObject()) {
        // Only the pivot the player itself holds gets an owner; another keeps its own faceForward,
        // since update copies that flag from the owner alone.
        p->followCamera = this;
        owner = p;
    }
    if (!targetTransform) targetTransform = &p->movingTransform().gameObject();
}

void MyFollowTransform::update() {
    if (const PlayerAttackComponent* p = owner.get()) faceForward = p->cameraFacesForward;
    engine::GameObject* target = targetTransform.get();
    if (!target) return;
    engine::Transform& own = transform();
    engine::Transform& followed = target->transform();
    // The position is copied before the checks below, so the pivot keeps up with its target even
    // while a drag or stopAutoZoom holds its heading.
    own.setPosition(followed.position());
    if (PlayerAttackComponent::isDraggingCamera || !faceForward || PlayerAttackComponent::stopAutoZoom) return;
    glm::vec3 forward = followed.forward();
    forward.y = 0.0f;
    // A target facing straight up or down has no heading left once y is dropped, so the pivot
    // keeps its own.
    if (glm::dot(forward, forward) < 1e-8f) return;
    const glm::quat look = glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0));
    // Covers a share of the remaining angle: with rotateTime 1 and a 0.02 s frame it is 2%, so the
    // turn slows as it nears the target's heading.
    glm::quat turned = glm::slerp(own.rotation(), look, engine().deltaTime() * rotateTime);
    // Only the turn about the vertical: the pivot never rolls or pitches with the target.
    turned.x = 0.0f;
    turned.z = 0.0f;
    // With x and z gone the rest can be close to zero length, which cannot be normalized into a
    // rotation.
    if (turned.w * turned.w + turned.y * turned.y < 1e-12f) return;
    own.setRotation(glm::normalize(turned));
}

// ---- zoom

void ZoomCamera::start() {
    engine::Transform& own = transform();
    if (engine::Transform* parent = own.parent()) anchor = &parent->gameObject();
    // Must be read before update first moves the camera, as the zoom offset is measured from here;
    // hence update calls start itself if it has not run yet.
    restLocalPosition = own.localPosition();
    zoom = std::clamp(zoom, zoomMin, zoomMax);
    appliedZoom = zoom;
    started = true;
    if (PlayerAttackComponent* p = ZELUtil::getPlayer(true); p && anchor && p->cameraPivot == anchor) p->zoomCamera = &gameObject();
}

void ZoomCamera::update() {
    if (!started) start();
    engine::Transform& own = transform();
    engine::Transform* parent = own.parent();
    zoom = std::clamp(zoom, zoomMin, zoomMax);
    const glm::vec3 axis = own.localRotation() * glm::vec3(0, 0, 1);   // the view axis in the parent's directions
    const glm::vec3 wanted = parent ? parent->transformPoint(restLocalPosition + axis * zoom) : restLocalPosition + axis * zoom;
    const glm::vec3 rest = parent ? parent->transformPoint(restLocalPosition) : restLocalPosition;
    const engine::GameObject* from = anchor.get();
    const glm::vec3 origin = from ? from->transform().position() : rest;
    // On a hit the camera aims one unit past the hit point along its view, measured from the rest
    // place: a hit on the axis 3 units ahead of rest gives 4.
    if (auto hit = engine::Physics::linecast(origin, wanted, ZOOM_MASK))
        wantedZoom = glm::distance(hit->point + own.forward(), rest);
    else
        wantedZoom = zoom;
    wantedZoom = std::clamp(wantedZoom, zoomMin, zoomMax);
    // A larger zoom lies further forward, so by default the camera jumps forward at once and eases
    // only on the way back; smoothZoomIn eases both ways.
    if (!smoothZoomIn && wantedZoom > appliedZoom) {
        appliedZoom = wantedZoom;
    } else {
        glm::vec3 v(zoomSmoothingVelocity, 0, 0);
        appliedZoom = MyCameraRelativeControl::smoothDamp(glm::vec3(appliedZoom, 0, 0), glm::vec3(wantedZoom, 0, 0), v,
                                                          seekTime, engine().deltaTime())
                          .x;
        zoomSmoothingVelocity = v.x;
    }
    own.setLocalPosition(restLocalPosition + axis * appliedZoom);
}

// ---- spin

void MySpinWithMouse::start() {
    if (!target) target = named(engine(), targetName);
    if (!verticalTarget) verticalTarget = named(engine(), verticalTargetName);
}

void MySpinWithMouse::onDrag(const ui::PointerEvent& e) { spin(e.delta.x, e.delta.y); }

void MySpinWithMouse::spin(float dx, float dy) {
    if (NerdRageManager::isUsing || InitStatsPumpUI::isOn) return;
    PlayerAttackComponent::isDraggingCamera = true;
    ui::EventSystem::current().markCurrentTouchNoClick();
    float d = horizontal ? dx : dy;
    if (reverse) d = -d;
    float v = 0.0f;
    if (enableVerticalScroll) v = reverseVerticalScroll ? -dy : dy;
    if (isCrosshairActive) {
        d *= 0.5f;
        v *= 0.5f;
    }
    engine::GameObject* spun = target.get();
    engine::Transform& yawed = spun ? spun->transform() : transform();
    // Multiplying on the left turns about the parent's vertical, whatever the present tilt. A 10
    // pixel drag at speed 1 turns by -5 degrees, or -2.5 with the crosshair on.
    yawed.setLocalRotation(glm::angleAxis(glm::radians(d * -0.5f * speed), glm::vec3(0, 1, 0)) * yawed.localRotation());
    if (!enableVerticalScroll) return;
    engine::GameObject* tilted = verticalTarget.get();
    if (spun && !tilted) return;   // nothing to tilt
    engine::Transform& tilt = spun ? tilted->transform() : transform();
    // Tilt ignores speed: 10 pixels make 10 degrees. The limits compare the quaternion's x, for a
    // pure tilt the sine of half the angle, so -0.7 and 0.5 mean about -89 and 60 degrees. A step
    // that would pass them is dropped whole, not shortened.
    const glm::quat q = glm::angleAxis(glm::radians(v), glm::vec3(1, 0, 0)) * tilt.localRotation();
    // The tilt limits hold only for a rig with a target; a bare sensor tilts freely.
    if (spun && !(q.x > verticalMin && q.x < verticalMax)) return;
    tilt.setLocalRotation(q);
}

void MySpinWithMouse::onPress(const ui::PointerEvent&, bool) {
    if (disableWhenNotInNavViewAndClicked && !ZELUtil::isNoScreenOpen()) gameObject().setActive(false);
}

engine::GameObject* MySpinWithMouse::setCrosshairActive(bool on) {
    if (!crosshairLooked) {
        // The search is made once per sensor, found or not; without a crosshair object the aiming
        // mode still switches and the result is null.
        crosshairLooked = true;
        crosshair = engine().find(CROSSHAIR_NAME);
        if (engine::GameObject* c = crosshair.get()) c->setActive(false);
    }
    if (engine::GameObject* c = crosshair.get()) c->setActive(on);
    isCrosshairActive = on;
    return crosshair.get();
}

void MySpinWithMouse::toggleFreeView() {
    enableVerticalScroll = !enableVerticalScroll;
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(std::string("Free View: ") + (enableVerticalScroll ? "ON" : "OFF"));
}

// ---- free camera

void CameraMovement::update() {
    engine::Transform& own = transform();
    const float dt = engine().deltaTime();
    own.setPosition(own.position() + own.forward() * engine::Input::getAxis("Vertical") * movementSpeed * dt);
    // Starts from the position the line above has set, so the axes add up: full input on both
    // gives about 21 units a second at speed 15.
    own.setPosition(own.position() + own.right() * engine::Input::getAxis("Horizontal") * movementSpeed * dt);
}

// ---- side-scrolling

void MySidescrollControl::start() {
    characterController = getComponent<engine::CharacterController>();
    if (engine::GameObject* spawn = engine().find("PlayerSpawn")) transform().setPosition(spawn->transform().position());
}

void MySidescrollControl::update() {
    const MyJoystick* pad = moveTouchPad.get();
    const float x = pad ? pad->position.x : 0.0f;
    AttackComponent* fighter = attackComponent.get();
    glm::vec3 movement(0.0f);
    if (x > 0) {
        if (fighter) fighter->walk(glm::vec3(0.0f));
        movement = transform().right() * forwardSpeed * x;
    } else if (x < 0) {
        if (fighter) fighter->walk(glm::vec3(0.0f));
        movement = transform().right() * backwardSpeed * x;
    } else if (fighter) {
        fighter->stopWalking();
    }
    engine::CharacterController* body = characterController.get();
    const float dt = engine().deltaTime();
    if (body && body->isGrounded()) {
        const MyJoystick* jump = jumpTouchPad.get();
        if (!jump || !jump->isTouched()) canJump = true;
        else if (canJump) canJump = false;
    } else {
        // Fall speed builds up over the frames spent off the ground, while movement along world x
        // is cut: by default 4 units a second become 1.
        velocity.y += engine::Physics::gravity().y * dt;
        movement.x *= inAirMultiplier;
    }
    if (!body) return;
    body->move((movement + velocity + engine::Physics::gravity()) * dt);
    // Landing clears the fall speed, so the next fall starts from zero.
    if (body->isGrounded()) velocity = glm::vec3(0.0f);
}

void MySidescrollControl::describe(engine::Schema<MySidescrollControl>& s) {
    s.field("moveTouchPad", &MySidescrollControl::moveTouchPad)
        .field("jumpTouchPad", &MySidescrollControl::jumpTouchPad)
        .field("forwardSpeed", &MySidescrollControl::forwardSpeed)
        .field("backwardSpeed", &MySidescrollControl::backwardSpeed)
        .field("jumpSpeed", &MySidescrollControl::jumpSpeed)
        .field("inAirMultiplier", &MySidescrollControl::inAirMultiplier)
        .field("attackComponent", &MySidescrollControl::attackComponent);
}

void registerCameraTypes() {
    engine::ComponentTypes::add<MyFollowTransform>("MyFollowTransform");
    engine::ComponentTypes::add<ZoomCamera>("ZoomCamera");
    engine::ComponentTypes::add<MySpinWithMouse>("MySpinWithMouse");
    engine::ComponentTypes::add<CameraMovement>("CameraMovement");
    engine::ComponentTypes::add<MySidescrollControl>("MySidescrollControl");
}

} // namespace game
