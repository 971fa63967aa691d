/*
 * Ties collider, body, wheel, joint and terrain components to the physics world held by their
 * engine's WorldSystems. Enabling a collider or body registers it and gives it an id; disabling
 * withdraws it and clears the id. In between, transforms go into the world through syncToWorld()
 * and syncFromTransform(), and simulated poses come back through writeToTransform(). Colliders
 * cache the body and carrier above them, and raising bodyEpoch makes them look again. The static
 * queries act on the current engine's world and sync transforms first when autoSyncTransforms is
 * on.
 */
#include "engine/world/Physics.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

namespace {

// The length of each matrix column is the scale along that axis. It is never negative, so mirrored
// objects still get positive sizes.
glm::vec3 scaleOf(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

WorldShape capsuleShape(const Transform& t, glm::vec3 center, float radius, float height, int direction) {
    glm::mat4 m = t.localToWorldMatrix();
    glm::vec3 s = scaleOf(m);
    int dir = std::clamp(direction, 0, 2);
    // The two axes across the capsule set its radius, and the larger scale wins so that it stays
    // round. For direction 1 these are axes 2 and 0.
    float r = radius * std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
    // Distance from the centre to the middle of each cap. Height 2 and radius 0.5 give 0.5; height
    // 0.8 with the same radius would give -0.1, so it becomes 0 and the capsule is a sphere.
    float half = std::max(0.0f, height * s[dir] * 0.5f - r);
    glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
    glm::vec3 axis = glm::vec3(m[dir]);
    float len = glm::length(axis);
    // An axis scaled to 0 cannot be normalized, so up stands in for it.
    axis = len > 0.0f ? axis / len : glm::vec3(0, 1, 0);
    return WorldShape::capsule(c - axis * half, c + axis * half, r);
}

// The result can be null when the engine has no world, so callers test it before use.
WorldSystems* worldOf(const Component& c) { return WorldSystems::find(&c.engine()); }

// Queries pass true so that they see objects moved since the last sync. Getters of settings pass
// false, as a setting does not depend on poses.
WorldSystems* currentWorld(bool sync) {
    Engine* e = Engine::currentOrNull();
    WorldSystems* w = e ? WorldSystems::find(e) : nullptr;
    if (w && sync && w->autoSyncTransforms) w->syncTransforms();
    return w;
}

RaycastHit toHit(const WorldSystems& w, const QueryHit& q) {
    RaycastHit h;
    h.point = q.point;
    h.normal = q.normal;
    h.distance = q.distance;
    // The user pointer is the Collider itself, stored by onEnable() when it registered, so it can
    // be cast straight back.
    h.collider = static_cast<Collider*>(w.physics.config(q.collider).user);
    h.rigidbody = h.collider ? h.collider->attachedRigidbody() : nullptr;
    return h;
}

} // namespace

// ---- Collider

Collider::~Collider() { unregister(); }

// The order matters: the collider needs an id before syncToWorld(), which returns early for one
// that is not alive. The last call then fills in the layer, group and body that the bare config
// lacks.
void Collider::onEnable() {
    WorldSystems& w = WorldSystems::of(engine());
    refreshBody();
    if (!id_.valid()) {
        ColliderConfig cfg;
        cfg.user = this;
        id_ = w.physics.addCollider(worldShape(), cfg);
        // Marks the shape as not yet taken, so the sync below sets it and records the inputs it
        // was built from.
        shapeValid_ = false;
    }
    w.colliders.add(this);
    link();
    syncToWorld();
}

void Collider::onDisable() { unregister(); }

void Collider::onDestroy() { unregister(); }

// Reached from disabling, destruction and the destructor, so it can run more than once for one
// collider. unlink() returns at once the second time, and the id has been cleared by then.
void Collider::unregister() {
    // A collider never attached to an object (a probe of a template's kinds) has no engine to leave.
    if (Object::id().isNull()) {
        WorldSystems::release(this);
        return;
    }
    unlink();
    if (WorldSystems* w = WorldSystems::find(&engine())) {
        w->physics.removeCollider(id_);
        w->colliders.remove(this);
    } else {
        WorldSystems::release(this);
    }
    id_ = {};
}

// On its transform's list of colliders, with the chain of parents watched, so their changes reach the world.
void Collider::link() {
    // Linking twice would make the collider its own successor in the list and walks over it would
    // not end.
    if (linked_) return;
    Transform& t = transform();
    nextOnObject_ = t.colliders_;
    t.colliders_ = this;
    linked_ = true;
    // The transform was not watched until now, so its pose counts as changed.
    poseDirty_ = true;
    t.watchUp();
}

void Collider::unlink() {
    if (!linked_) return;
    // Walking over the links rather than the nodes removes the first entry and a later one in the
    // same way.
    for (Collider** p = &transform().colliders_; *p; p = &(*p)->nextOnObject_)
        if (*p == this) {
            *p = nextOnObject_;
            break;
        }
    nextOnObject_ = nullptr;
    linked_ = false;
}

// Tells whether the cached body and carrier must be looked up again. The cheap tests come first: a
// changed bodyEpoch settles it, and an unchanged structure clock ends the test before parent and
// root are fetched.
bool Collider::bodyStale(const WorldSystems* w) const {
    if (!bodyKnown_ || (w && w->bodyEpoch != bodyEpochSeen_)) return true;
    const std::uint64_t structure = Transform::structureClock();
    if (structure == structureSeen_) return false;
    if (transform().parent() != parentSeen_ || &transform().root() != rootSeen_) return true;
    structureSeen_ = structure; // other transforms moved in the tree; this one hangs where it did
    return false;
}

void Collider::refreshBody() const {
    WorldSystems* w = worldOf(*this);
    // These notes record the state in which the lookup below was made; bodyStale() compares
    // against them, so they must be renewed together with body_.
    parentSeen_ = transform().parent();
    rootSeen_ = &transform().root();
    bodyEpochSeen_ = w ? w->bodyEpoch : 0;
    structureSeen_ = Transform::structureClock();
    bodyKnown_ = true;
    body_ = getComponentInParent<Rigidbody>();
    // A disabled body counts as none, so its colliders are not attached to it.
    if (body_ && !body_->isActiveAndEnabled()) body_ = nullptr;
    const CharacterController* mover = getComponentInParent<CharacterController>(true);
    // A character controller found here wins. Otherwise the loop below takes the nearest object
    // marked by carryParts(), starting with this one. The carrier decides the collision group in
    // syncToWorld().
    carrier_ = mover ? &mover->gameObject() : nullptr;
    for (const Transform* t = &transform(); t && !carrier_; t = t->parent())
        if (t->carriesParts_) carrier_ = &t->gameObject();
}

void Collider::carryParts(GameObject& object) {
    Transform& t = object.transform();
    // Marking twice must not raise the epoch again, as that sends every collider of the world to
    // repeat its lookup.
    if (t.carriesParts_) return;
    t.carriesParts_ = true;
    // The colliders at and below it look for their carrier again.
    if (WorldSystems* w = WorldSystems::find(&object.engine())) ++w->bodyEpoch;
}

// Lets a caller skip colliders with nothing to send. A field that worldShape() depends on belongs
// in shapeInputs(), or a change to it goes unnoticed here and in syncToWorld().
bool Collider::syncDue(const WorldSystems& w) const {
    // Bodies move their shapes inside the world; a sync after a step must take the transform again.
    return poseDirty_ || !shapeValid_ || !bodyKnown_ || w.bodyEpoch != bodyEpochSeen_ || isTrigger != triggerSeen_ ||
           (body_ != nullptr && !body_->isKinematic()) || shapeInputs() != inputsSeen_;
}

void Collider::syncToWorld() {
    if (WorldSystems* w = worldOf(*this)) syncToWorld(*w);
}

void Collider::syncToWorld(WorldSystems& world) {
    WorldSystems* w = &world;
    if (!w->physics.alive(id_)) return;
    w->takeNotes();
    // The body must be up to date first, since it decides below whether the shape has to be taken
    // again.
    if (bodyStale(w)) refreshBody();
    ShapeInputs inputs = shapeInputs();
    bool moved = body_ != nullptr && !body_->isKinematic();
    // Building and setting a shape is skipped when neither the pose nor the inputs have changed;
    // the config below is written each time.
    if (!shapeValid_ || moved || inputs != inputsSeen_ || poseDirty_) {
        w->physics.setShape(id_, worldShape());
        poseDirty_ = false;
        inputsSeen_ = inputs;
        shapeValid_ = true;
    }
    ColliderConfig& cfg = w->physics.config(id_);
    cfg.trigger = isTrigger;
    triggerSeen_ = isTrigger;
    cfg.layer = gameObject().layer();
    cfg.controller = isController();
    cfg.enabled = true;
    // Colliders under one carrier share its group, and one without a carrier uses its own object.
    // Index 7 gives group 8, and index 0 gives group 1.
    cfg.group = (carrier_ ? *carrier_ : gameObject()).id().index + 1;
    // Without a body the empty id is passed, which also detaches the collider from a body it had
    // before.
    BodyId body = body_ ? body_->physicsId() : BodyId{};
    if (w->physics.bodyOf(id_) != body) w->physics.setBody(id_, body);
}

// A registered collider answers with the world's box, which dates from the last sync or step.
// Otherwise the box is built from the present transform, as closestPoint() does in either case.
Bounds Collider::bounds() const {
    if (WorldSystems* w = worldOf(*this); w && w->physics.alive(id_)) return w->physics.bounds(id_);
    return worldShape().bounds();
}

glm::vec3 Collider::closestPoint(glm::vec3 point) const { return worldShape().closestPoint(point); }

Rigidbody* Collider::attachedRigidbody() const {
    // Looks again only when the cache is stale, so asking often is cheap.
    if (bodyStale(worldOf(*this))) refreshBody();
    return body_;
}

WorldShape SphereCollider::worldShape() const {
    glm::mat4 m = transform().localToWorldMatrix();
    glm::vec3 s = scaleOf(m);
    // The largest scale is used so that the shape stays a sphere: radius 0.5 under a scale of (1,
    // 3, 2) becomes 1.5.
    return WorldShape::sphere(glm::vec3(m * glm::vec4(center, 1.0f)), radius * std::max({s.x, s.y, s.z}));
}

void SphereCollider::describe(Schema<SphereCollider>& s) {
    s.field("isTrigger", &SphereCollider::isTrigger).field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

WorldShape BoxCollider::worldShape() const {
    glm::mat4 m = transform().localToWorldMatrix();
    // The box keeps its own axes: rotation is passed separately and the half sizes carry only the
    // scale.
    return WorldShape::box(glm::vec3(m * glm::vec4(center, 1.0f)), transform().rotation(), size * 0.5f * scaleOf(m));
}

void BoxCollider::describe(Schema<BoxCollider>& s) {
    s.field("isTrigger", &BoxCollider::isTrigger).field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

WorldShape CapsuleCollider::worldShape() const { return capsuleShape(transform(), center, radius, height, direction); }

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    s.field("isTrigger", &CapsuleCollider::isTrigger)
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// Without a Terrain on the same object the top lies at the object's own height.
float TerrainCollider::terrainHeight() const {
    auto* t = getComponent<Terrain>();
    return t ? t->surfaceHeight : 0.0f;
}

// A flat slab 1 m thick whose top is at the surface height. It stretches from the object's
// position towards +x and +z and takes no rotation or scale. At the origin with size 100 by 100
// and height 2, the centre is (50, 1.5, 50) and the top is at 2.
WorldShape TerrainCollider::worldShape() const {
    glm::vec3 p = transform().position();
    float top = p.y + terrainHeight();
    glm::vec3 half{size.x * 0.5f, 0.5f, size.z * 0.5f};
    return WorldShape::box({p.x + half.x, top - 0.5f, p.z + half.z}, glm::quat(1, 0, 0, 0), half);
}

void TerrainCollider::describe(Schema<TerrainCollider>& s) { s.field("size", &TerrainCollider::size); }

// ---- CharacterController

WorldShape CharacterController::worldShape() const { return capsuleShape(transform(), center, radius, height, 1); }

// Colliders under a controller join its group: they look for their carrier again.
void CharacterController::onEnable() {
    Collider::onEnable();
    ++WorldSystems::of(engine()).bodyEpoch;
}

void CharacterController::onDisable() {
    Collider::onDisable();
    // Raised after the controller has left, so the colliders below it look for another carrier.
    if (WorldSystems* w = worldOf(*this)) ++w->bodyEpoch;
}

// Moves by as much of delta as the world allows, and records grounding, velocity and touched sides
// from the result.
CollisionFlags CharacterController::move(glm::vec3 delta) {
    float dt = engine().deltaTime();
    WorldSystems* w = worldOf(*this);
    glm::vec3 displacement = delta;
    int flags = COLLIDED_NONE;
    if (w && w->physics.alive(id_)) {
        // The sweep needs the controller's present pose. With automatic sync off only its own
        // shape is sent, and the other colliders stay where the last sync left them.
        if (w->autoSyncTransforms) w->syncTransforms();
        else syncToWorld();
        CharacterMoveResult r = w->physics.moveCharacter(id_, delta);
        displacement = r.displacement;
        grounded_ = r.grounded;
        if (r.sides) flags |= COLLIDED_SIDES;
        if (r.above) flags |= COLLIDED_ABOVE;
        if (r.grounded) flags |= COLLIDED_BELOW;
    } else {
        // Without a live collider there is nothing to collide with: the whole delta is applied and
        // the controller counts as airborne.
        grounded_ = false;
    }
    transform().setPosition(transform().position() + displacement);
    // Comes from the distance really covered, not the one asked for, so walking against a wall
    // that lets nothing through reads as 0.
    velocity_ = dt > 0.0f ? displacement / dt : glm::vec3(0.0f);
    flags_ = static_cast<CollisionFlags>(flags);
    return flags_;
}

bool CharacterController::simpleMove(glm::vec3 speed) {
    float dt = engine().deltaTime();
    glm::vec3 g = Physics::gravity();
    // grounded_ is still the result of the last move. In the air the fall speed builds up: from
    // rest with gravity -9.81 and a step of 0.1 s it is -0.981 m/s, a drop of 0.0981 m.
    fallSpeed_ = grounded_ ? 0.0f : fallSpeed_ + g.y * dt;
    // The y part of speed is ignored, as falling alone sets the vertical motion.
    move(glm::vec3(speed.x, 0.0f, speed.z) * dt + glm::vec3(0.0f, fallSpeed_ * dt, 0.0f));
    return grounded_;
}

void CharacterController::describe(Schema<CharacterController>& s) {
    s.field("center", &CharacterController::center)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset);
}

// ---- Rigidbody

Rigidbody::~Rigidbody() {
    // A body never attached to an object (a probe of a template's kinds) has no engine to leave.
    if (id().isNull()) {
        WorldSystems::release(this);
        return;
    }
    if (WorldSystems* w = WorldSystems::find(&engine())) {
        w->physics.removeBody(id_);
        w->bodies.remove(this);
    } else {
        WorldSystems::release(this);
    }
}

// The body's state inside the world, or null while it is not registered. The methods here fetch it
// anew for each use and do not keep the pointer.
BodyState* Rigidbody::live() const {
    WorldSystems* w = worldOf(*this);
    return w && w->physics.alive(id_) ? &w->physics.body(id_) : nullptr;
}

// The members are the lasting copy of the settings. Setters write them first and then push, so a
// change made while the body is disabled waits for onEnable().
void Rigidbody::pushSettings() {
    if (BodyState* s = live()) {
        s->isKinematic = isKinematic_;
        s->useGravity = useGravity_;
        s->mass = mass_;
        s->drag = drag_;
        s->angularDrag = angularDrag_;
        s->constraints = constraints_;
        s->centerOfMass = centerOfMass_;
    }
}

void Rigidbody::awake() {}

void Rigidbody::onEnable() {
    WorldSystems& w = WorldSystems::of(engine());
    // A new body takes its pose from the transform and its velocities from what onDisable() saved,
    // so motion goes on after a break.
    if (!w.physics.alive(id_)) {
        BodyState s;
        s.position = transform().position();
        s.rotation = transform().rotation();
        s.velocity = velocity_;
        s.angularVelocity = angularVelocity_;
        id_ = w.physics.addBody(s);
    }
    // Must follow addBody(), since without a live state nothing would be pushed.
    pushSettings();
    w.bodies.add(this);
    // Colliders at and below this object now find the body and attach to it at their next sync.
    ++w.bodyEpoch;
}

void Rigidbody::onDisable() {
    // The velocities live in the world while the body is enabled, so they are saved before
    // removeBody() takes the state away.
    if (BodyState* s = live()) {
        velocity_ = s->velocity;
        angularVelocity_ = s->angularVelocity;
    }
    if (WorldSystems* w = worldOf(*this)) {
        w->physics.removeBody(id_);
        w->bodies.remove(this);
        ++w->bodyEpoch;
    }
    id_ = {};
}

// May follow an earlier onDisable(); by then there is no live state, so the saved velocities stay
// as they are.
void Rigidbody::onDestroy() { onDisable(); }

void Rigidbody::syncFromTransform() {
    if (BodyState* s = live()) {
        s->position = transform().position();
        s->rotation = transform().rotation();
    }
}

void Rigidbody::writeToTransform() {
    BodyState* s = live();
    // A kinematic body is led by its transform, so its pose is not written back.
    if (!s || s->isKinematic) return;
    transform().setPosition(s->position);
    transform().setRotation(s->rotation);
}

// While registered the simulated value counts; the member holds the last one set or saved.
glm::vec3 Rigidbody::velocity() const {
    BodyState* s = live();
    return s ? s->velocity : velocity_;
}
// Written to both places, so a velocity set while disabled is used when the body is added to the
// world.
void Rigidbody::setVelocity(glm::vec3 v) {
    if (BodyState* s = live()) s->velocity = v;
    velocity_ = v;
}
glm::vec3 Rigidbody::angularVelocity() const {
    BodyState* s = live();
    return s ? s->angularVelocity : angularVelocity_;
}
void Rigidbody::setAngularVelocity(glm::vec3 w) {
    if (BodyState* s = live()) s->angularVelocity = w;
    angularVelocity_ = w;
}
void Rigidbody::setKinematic(bool on) {
    isKinematic_ = on;
    pushSettings();
}
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    pushSettings();
}
void Rigidbody::setMass(float m) {
    // Mass must stay above 0 because impulses are divided by it; 0, negative values and NaN become
    // 1e-4.
    mass_ = m > 0.0f ? m : 1e-4f;
    pushSettings();
}
void Rigidbody::setDrag(float d) {
    // A negative drag would add speed instead of taking it away, so it is held at 0.
    drag_ = std::max(0.0f, d);
    pushSettings();
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    pushSettings();
}
void Rigidbody::setConstraints(int mask) {
    constraints_ = mask;
    pushSettings();
}
void Rigidbody::setCenterOfMass(glm::vec3 c) {
    centerOfMass_ = c;
    pushSettings();
}

// Can differ from the transform between a step and writeToTransform().
glm::vec3 Rigidbody::position() const {
    BodyState* s = live();
    return s ? s->position : transform().position();
}

// The offset is turned with the object but not scaled, and the pose is that of the transform.
glm::vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass_; }

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
    if (WorldSystems* w = worldOf(*this)) w->physics.addForce(id_, force, mode);
}

void Rigidbody::addRelativeForce(glm::vec3 force, ForceMode mode) { addForce(transform().rotation() * force, mode); }

void Rigidbody::addTorque(glm::vec3 torque, ForceMode mode) {
    if (WorldSystems* w = worldOf(*this)) w->physics.addTorque(id_, torque, mode);
}

void Rigidbody::addRelativeTorque(glm::vec3 torque, ForceMode mode) { addTorque(transform().rotation() * torque, mode); }

void Rigidbody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    addForce(force, mode);
    // The torque is the lever arm crossed with the force. A force of 10 along y, 2 m from the
    // centre along x, gives 20 about z; at the centre of mass itself it gives none.
    addTorque(glm::cross(worldPoint - worldCenterOfMass(), force), mode);
}

glm::vec3 Rigidbody::getPointVelocity(glm::vec3 worldPoint) const {
    WorldSystems* w = worldOf(*this);
    return w && w->physics.alive(id_) ? w->physics.pointVelocity(id_, worldPoint) : velocity_;
}

// Sets transform and world state together, or the next writeToTransform() would put the old
// position back. The body is placed at once, without a sweep for things in between.
void Rigidbody::movePosition(glm::vec3 p) {
    transform().setPosition(p);
    if (BodyState* s = live()) s->position = p;
}

void Rigidbody::moveRotation(glm::quat r) {
    transform().setRotation(r);
    if (BodyState* s = live()) s->rotation = r;
}

void Rigidbody::describe(Schema<Rigidbody>& s) {
    s.field("isKinematic", &Rigidbody::isKinematic_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("mass", &Rigidbody::mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("constraints", &Rigidbody::constraints_)
        .field("centerOfMass", &Rigidbody::centerOfMass_);
}

// ---- WheelCollider

Rigidbody* WheelCollider::attachedRigidbody() const { return getComponentInParent<Rigidbody>(); }

// Looks down from the wheel's centre as far as the suspension and the radius reach. All hits are
// needed because the vehicle's own colliders may lie in the way; the first one that belongs to
// something else is taken, so the order from raycastAll() matters.
std::optional<WheelCollider::WheelHit> WheelCollider::getGroundHit() const {
    glm::vec3 origin = glm::vec3(transform().localToWorldMatrix() * glm::vec4(center, 1.0f));
    glm::vec3 down = -transform().up();
    Rigidbody* mine = attachedRigidbody();
    for (const RaycastHit& h : Physics::raycastAll(origin, down, suspensionDistance + radius, -1, QueryTriggers::Ignore)) {
        if (mine && h.rigidbody == mine) continue;
        WheelHit hit;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.collider = h.collider;
        // The weight of the wheel alone, not its share of the vehicle: 20 kg under gravity of
        // -9.81 gives 196.2.
        hit.force = mass * -Physics::gravity().y;
        return hit;
    }
    return std::nullopt;
}

void WheelCollider::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    glm::vec3 origin = glm::vec3(transform().localToWorldMatrix() * glm::vec4(center, 1.0f));
    glm::vec3 up = transform().up();
    float travel = suspensionDistance;
    // Travel is how far the wheel hangs below its mount. With radius 0.4 and ground 0.5 below, it
    // is 0.1; with no ground the wheel hangs at the full suspension distance.
    if (auto hit = getGroundHit()) travel = std::clamp(glm::dot(origin - hit->point, up) - radius, 0.0f, suspensionDistance);
    position = origin - up * travel;
    // Read from right to left: the wheel rolls about its axle first and is steered after, so the
    // axle turns with the steering.
    rotation = transform().rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0)) *
               glm::angleAxis(glm::radians(spin_), glm::vec3(1, 0, 0));
}

namespace {
constexpr float ROLLING_LOSS = 1.0f;  // metres per second, each second
} // namespace

void WheelCollider::fixedUpdate() {
    float dt = engine().fixedDeltaTime();
    Rigidbody* rb = attachedRigidbody();
    // The rolling direction includes the steering angle, so speed is measured along the wheel and
    // not along the vehicle.
    glm::vec3 fwd = transform().rotation() * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
    float speed = rb ? glm::dot(rb->velocity(), fwd) : 0.0f;
    float r = std::max(radius, 1e-3f);
    // A braked wheel shows as locked. Otherwise speed over circumference gives turns per second:
    // 10 m/s at radius 0.5 is about 3.18, or 191 per minute.
    rpm_ = brakeTorque > 0.0f ? 0.0f : speed / (2.0f * 3.14159265f * r) * 60.0f;
    // One turn per minute is 6 degrees per second. The wrap at 360 keeps the angle small over a
    // long drive.
    spin_ = std::fmod(spin_ + rpm_ * 6.0f * dt, 360.0f);
    if (!rb || rb->isKinematic() || dt <= 0.0f || !isGrounded()) return;
    // A grounded wheel drives its body: the motor pushes along the wheel, the brake holds back up to the speed
    // it has, and the tyre's grip takes its share of the sideways slide (a quarter: four wheels hold a car).
    const std::size_t wheels = std::max<std::size_t>(rb->getComponentsInChildren<WheelCollider>().size(), 1);
    // Each wheel runs this on its own, so each takes an equal part of the effects that act on the
    // whole body.
    const float share = 1.0f / float(wheels);
    const float body = std::max(rb->mass(), 1e-3f);
    // Torque over radius is force, and over mass times the step it is a change of speed: 200 at
    // radius 0.5 on 1000 kg in 0.02 s adds 0.008 m/s.
    glm::vec3 change = fwd * (motorTorque / r / body * dt);
    // A rolling tyre loses some speed of its own (about 1 m/s each second for the body).
    const float held = std::min(brakeTorque / r / body * dt + ROLLING_LOSS * dt * share, std::abs(speed) * share);
    change -= fwd * (speed > 0.0f ? held : -held);
    const glm::vec3 side = glm::normalize(glm::cross(transform().up(), fwd));
    change -= side * (glm::dot(rb->velocity(), side) * share);
    // Mass and step are already worked in above, so the change is applied as a velocity and not as
    // a force.
    rb->addForce(change, ForceMode::VelocityChange);
    // A steered wheel ahead of the centre turns the body at the rate its angle gives over the axles' distance.
    const glm::vec3 ahead = glm::inverse(rb->transform().rotation()) * (transform().position() - rb->worldCenterOfMass());
    // Only wheels clearly ahead of the centre of mass steer the body. The limit also keeps the
    // division below away from 0.
    if (ahead.z > 0.05f) {
        // The distance between the axles is taken as twice the distance ahead. At 10 m/s, 10
        // degrees and 1.25 m ahead the rate is 10 * 0.176 / 2.5, about 0.7 radians per second.
        const float rate = speed * std::tan(glm::radians(steerAngle)) / (2.0f * ahead.z);
        const glm::vec3 up = rb->transform().up();
        const float now = glm::dot(rb->angularVelocity(), up);
        // The factor 2 is there because half the wheels of a car are in front: two of four, at a
        // quarter each, together make up the whole difference.
        rb->addTorque(up * ((rate - now) * share * 2.0f), ForceMode::VelocityChange);
    }
}

void WheelCollider::describe(Schema<WheelCollider>& s) {
    s.field("center", &WheelCollider::center)
        .field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("mass", &WheelCollider::mass);
}

// ---- Rigidbody2D

void Rigidbody2D::fixedUpdate() {
    if (isKinematic) return;
    float dt = engine().fixedDeltaTime();
    // The velocity changes before the position uses it, so gravity already counts in this step. It
    // is the y part of the same gravity that the 3D world uses.
    velocity.y += Physics::gravity().y * gravityScale * dt;
    transform().setPosition(transform().position() + glm::vec3(velocity * dt, 0.0f));
    if (angularVelocity != 0.0f)
        transform().setRotation(glm::angleAxis(glm::radians(angularVelocity * dt), glm::vec3(0, 0, 1)) * transform().rotation());
}

void Rigidbody2D::describe(Schema<Rigidbody2D>& s) {
    s.field("isKinematic", &Rigidbody2D::isKinematic).field("gravityScale", &Rigidbody2D::gravityScale);
}

Joint::~Joint() { WorldSystems::release(this); }

void Joint::onEnable() {
    WorldSystems::of(engine()).joints.add(this);
    // A negative length means not measured yet. constrain() takes the distance it first finds, so
    // enabling the joint again measures it afresh.
    length_ = -1.0f;
}

void Joint::onDisable() {
    if (WorldSystems* w = worldOf(*this)) w->joints.remove(this);
}

// Acts like a rope: the bodies may come closer than the measured length but not drift further
// apart. Only this object's body is corrected; the connected one is just read.
void Joint::constrain() {
    Rigidbody* own = getComponent<Rigidbody>();
    const Rigidbody* other = connectedBody.get();
    if (!own || !other || own == other) return;
    const glm::vec3 anchor = other->transform().position();
    const glm::vec3 at = own->transform().position();
    const float distance = glm::distance(at, anchor);
    if (length_ < 0.0f) length_ = distance;
    // The last test guards the division by distance that follows.
    if (own->isKinematic() || distance <= length_ || distance < 1e-6f) return;
    const glm::vec3 out = (at - anchor) / distance;
    own->transform().setPosition(anchor + out * length_);
    const glm::vec3 v = own->velocity();
    const float away = glm::dot(v, out);
    // Only the part of the velocity that leads away is removed, so the body can still swing: with
    // out along x, (3, 4, 0) becomes (0, 4, 0).
    if (away > 0.0f) own->setVelocity(v - away * out);
}

void Joint::describe(Schema<Joint>& s) {
    s.field("connectedBody", &Joint::connectedBody)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision);
}

// ---- hits and queries

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// The direction may have any length, as it is normalized so that distances come out in world
// units. One of length 0 gives no hit, as does a missing world.
std::optional<RaycastHit> Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    WorldSystems* w = currentWorld(true);
    float len = glm::length(direction);
    if (!w || len <= 0.0f) return std::nullopt;
    auto q = w->physics.raycast(Ray{origin, direction / len}, maxDistance, static_cast<std::uint32_t>(layerMask), triggers);
    if (!q) return std::nullopt;
    return toHit(*w, *q);
}

std::vector<RaycastHit> Physics::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    WorldSystems* w = currentWorld(true);
    float len = glm::length(direction);
    if (!w || len <= 0.0f) return out;
    for (const QueryHit& q :
         w->physics.raycastAll(Ray{origin, direction / len}, maxDistance, static_cast<std::uint32_t>(layerMask), triggers))
        out.push_back(toHit(*w, q));
    return out;
}

std::optional<RaycastHit> Physics::linecast(glm::vec3 from, glm::vec3 to, int layerMask, QueryTriggers triggers) {
    WorldSystems* w = currentWorld(true);
    if (!w) return std::nullopt;
    auto q = w->physics.linecast(from, to, static_cast<std::uint32_t>(layerMask), triggers);
    if (!q) return std::nullopt;
    return toHit(*w, *q);
}

std::vector<Collider*> Physics::overlapSphere(glm::vec3 center, float radius, int layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    WorldSystems* w = currentWorld(true);
    if (!w) return out;
    for (ColliderId id : w->physics.overlapSphere(center, radius, static_cast<std::uint32_t>(layerMask), triggers))
        out.push_back(static_cast<Collider*>(w->physics.config(id).user));
    return out;
}

namespace {
// Settings apply to every engine's world; kept here so a world made later starts with them.
struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    bool autoSync = true;
};
// The values that getters fall back on while the current engine has no world, or there is no
// current engine.
PhysicsSettings& settings() {
    static PhysicsSettings s;
    return s;
}
// Setters reach the current engine's world; with no current engine they change nothing.
WorldSystems* settingsTarget() {
    Engine* e = Engine::currentOrNull();
    return e ? &WorldSystems::of(*e) : nullptr;
}
} // namespace

// Reads the current engine's world, so two engines can have different gravity.
glm::vec3 Physics::gravity() {
    WorldSystems* w = currentWorld(false);
    return w ? w->physics.gravity : settings().gravity;
}
void Physics::setGravity(glm::vec3 g) {
    if (WorldSystems* w = settingsTarget()) w->physics.gravity = g;
}
bool Physics::queriesHitTriggers() {
    WorldSystems* w = currentWorld(false);
    return w ? w->physics.queriesHitTriggers : settings().queriesHitTriggers;
}
void Physics::setQueriesHitTriggers(bool on) {
    if (WorldSystems* w = settingsTarget()) w->physics.queriesHitTriggers = on;
}
void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (WorldSystems* w = settingsTarget()) w->physics.ignoreLayerCollision(a, b, ignore);
}
// Without a world no pair of layers is ignored.
bool Physics::getIgnoreLayerCollision(int a, int b) {
    WorldSystems* w = currentWorld(false);
    return w && !w->physics.layersCollide(a, b);
}
void Physics::syncTransforms() {
    if (WorldSystems* w = currentWorld(false)) w->syncTransforms();
}
bool Physics::autoSyncTransforms() {
    WorldSystems* w = currentWorld(false);
    return w ? w->autoSyncTransforms : settings().autoSync;
}
void Physics::setAutoSyncTransforms(bool on) {
    if (WorldSystems* w = settingsTarget()) w->autoSyncTransforms = on;
}

// ---- Terrain

glm::vec3 Terrain::getPosition() const { return transform().position(); }

// Must hold before cellAt() is called, since that reads heights[0] to count the columns.
bool Terrain::hasSamples() const { return !heights.empty() && !heights[0].empty(); }

// Rows may differ in length in hand-written data; each row is read within its own length.
Terrain::Cell Terrain::cellAt(float u, float v) const {
    // Clamps row and column to what is there, so a short row repeats its last value and an empty
    // row reads as 0.
    auto sample = [&](size_t col, size_t row) {
        const auto& r = heights[std::min(row, heights.size() - 1)];
        return r.empty() ? 0.0f : r[std::min(col, r.size() - 1)];
    };
    size_t cols = heights[0].size(), rows = heights.size();
    // Values outside 0 to 1 are held at the edge, and NaN or infinity counts as 0, since turning
    // it into an index would be undefined.
    float x = std::clamp(std::isfinite(u) ? u : 0.0f, 0.0f, 1.0f) * float(cols > 1 ? cols - 1 : 0);
    float z = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * float(rows > 1 ? rows - 1 : 0);
    // Stops at the last but one column so that the cell has a right-hand neighbour. With 5
    // columns, u = 0.3 gives x = 1.2, cell 1 and fraction 0.2; u = 1 gives x = 4, cell 3 and
    // fraction 1.
    size_t i = cols > 1 ? std::min(size_t(x), cols - 2) : 0;
    size_t j = rows > 1 ? std::min(size_t(z), rows - 2) : 0;
    return {sample(i, j), sample(i + 1, j), sample(i, j + 1), sample(i + 1, j + 1), x - float(i), z - float(j)};
}

float Terrain::getInterpolatedHeight(float u, float v) const {
    if (!hasSamples()) return surfaceHeight;
    Cell c = cellAt(u, v);
    // Blends along x on both edges of the cell, then between them along z. Near heights 0 and 2
    // and far heights 4 and 6 at fx 0.5 and fz 0.25 give 1 and 5, and so 2.
    float near = c.h00 + (c.h10 - c.h00) * c.fx;
    float far = c.h01 + (c.h11 - c.h01) * c.fx;
    return near + (far - near) * c.fz;
}

glm::vec3 Terrain::getInterpolatedNormal(float u, float v) const {
    if (!hasSamples()) return {0.0f, 1.0f, 0.0f};
    size_t cols = heights[0].size(), rows = heights.size();
    // Width of one cell in world units: 101 columns over 200 m make cells of 2 m. A single column
    // has no width and counts as level.
    float cellX = cols > 1 ? size.x / float(cols - 1) : 0.0f;
    float cellZ = rows > 1 ? size.z / float(rows - 1) : 0.0f;
    Cell c = cellAt(u, v);
    // Slopes of the bilinear surface inside the cell; a degenerate axis counts as level.
    float dx = cellX > 0.0f ? ((c.h10 - c.h00) + ((c.h11 - c.h01) - (c.h10 - c.h00)) * c.fz) / cellX : 0.0f;
    float dz = cellZ > 0.0f ? ((c.h01 - c.h00) + ((c.h11 - c.h10) - (c.h01 - c.h00)) * c.fx) / cellZ : 0.0f;
    // The normal of a height surface is (-slope in x, 1, -slope in z). The 1 keeps its length
    // above 0, so it can be normalized on any finite slope.
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

float Terrain::getSteepness(float u, float v) const {
    glm::vec3 n = getInterpolatedNormal(u, v);
    // Rounding can push y slightly over 1, where acos gives NaN, hence the clamp. A slope of 1
    // along one axis gives 45 degrees.
    return glm::degrees(std::acos(std::clamp(n.y, -1.0f, 1.0f)));
}

float Terrain::sampleHeight(glm::vec3 worldPosition) const {
    // A size of 0 would divide by 0 below, so the corner sample is used, or surfaceHeight when
    // there are no samples.
    if (!hasSamples() || size.x <= 0.0f || size.z <= 0.0f) return getInterpolatedHeight(0.0f, 0.0f);
    glm::vec3 p = transform().position();
    // The result is relative to the terrain, as its own y is not added. Points beyond the edge get
    // the height of the nearest edge.
    return getInterpolatedHeight((worldPosition.x - p.x) / size.x, (worldPosition.z - p.z) / size.z);
}

void Terrain::awake() {
    for (const auto& row : heights)
        if (row.size() != heights[0].size()) {
            // Uneven rows are reported but still usable; one warning for each terrain is enough,
            // so the loop ends here.
            Log::warningf("Terrain {}: height rows differ in length", name());
            break;
        }
}

// Null without a current engine or without a terrain in it.
Terrain* Terrain::activeTerrain() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findObjectOfType<Terrain>() : nullptr;
}

void Terrain::describe(Schema<Terrain>& s) {
    s.field("size", &Terrain::size).field("surfaceHeight", &Terrain::surfaceHeight).field("heights", &Terrain::heights);
}

} // namespace engine
