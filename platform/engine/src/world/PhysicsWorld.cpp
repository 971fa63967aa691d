/*
 * Keeps colliders and bodies in reusable slots and advances them one step at a time, then reports
 * which colliders began, kept or stopped touching. A step integrates velocities, pushes
 * overlapping bodies apart, and compares the touching pairs it finds with those of the step before
 * to build the event list. Ids pair a slot index with a generation, and lookups go through that
 * check before a slot is used. A collider's shape and its cached box must change together, since
 * queries, the solver and the pair search all reject by box before testing shapes. Ray, overlap
 * and character calls work on the shapes as they stand when called.
 */
#include "engine/world/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The smaller index goes in the high half, so (3, 7) and (7, 3) both give 3 << 32 | 7 and a pair
// has one key whichever side found it.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

void translateBounds(Bounds& b, glm::vec3 d) {
    b.min += d;
    b.max += d;
}

// Zeroes the world axes named in the constraint bits. Both velocities and position corrections
// pass through it, so a frozen axis gains neither speed nor displacement.
glm::vec3 freezeLinear(glm::vec3 v, int c) {
    if (c & FREEZE_POSITION_X) v.x = 0.0f;
    if (c & FREEZE_POSITION_Y) v.y = 0.0f;
    if (c & FREEZE_POSITION_Z) v.z = 0.0f;
    return v;
}

glm::vec3 freezeAngular(glm::vec3 w, int c) {
    if (c & FREEZE_ROTATION_X) w.x = 0.0f;
    if (c & FREEZE_ROTATION_Y) w.y = 0.0f;
    if (c & FREEZE_ROTATION_Z) w.z = 0.0f;
    return w;
}

// Colliders and bodies live in slots reused through a free list; a slot's generation moves on each time it
// is taken, so an id of its earlier occupant stays dead.
template <class Slot>
std::uint32_t takeSlot(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList) {
    std::uint32_t index;
    if (!freeList.empty()) {
        // The slot freed last is reused first. Growing the vector instead can move its storage, so
        // references to slots held from before this call must not be used after it.
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].generation += 1;
    slots[index].used = true;
    return index;
}

// An id is live only if its slot exists, is in use and still has the generation the id was made
// with. If slot 4 is freed and taken again, its generation goes from 1 to 2, and the old id {4, 1}
// fails here although the slot is in use.
template <class Slot, class Id>
bool liveIn(const std::vector<Slot>& slots, Id id) {
    return id.valid() && id.index < slots.size() && slots[id.index].used && slots[id.index].generation == id.generation;
}

// Off the collider list of its body, when that body is still there.
template <class Slot>
void leaveBody(std::vector<Slot>& bodies, BodyId body, ColliderId id) {
    if (!liveIn(bodies, body)) return;
    auto& list = bodies[body.index].colliders;
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

} // namespace

// The box is computed once here and cached. The new collider has no body until setBody is called,
// so it counts as static unless its config marks it as a controller.
ColliderId PhysicsWorld::addCollider(const WorldShape& shape, const ColliderConfig& config) {
    const std::uint32_t index = takeSlot(colliders_, freeColliders_);
    ColliderSlot& s = colliders_[index];
    s.shape = shape;
    s.box = shape.bounds();
    s.config = config;
    s.body = {};
    // sweep_ holds the index of each used collider slot exactly once. The pair search walks it
    // instead of the slots, and removeCollider relies on finding the index there.
    sweep_.push_back(index);
    ++liveColliders_;
    return {index, s.generation};
}

// A dead id is ignored, so removing twice is harmless and cannot free the slot twice. The id comes
// off its body's list because translateBody follows that list without checking that the colliders
// are alive.
void PhysicsWorld::removeCollider(ColliderId id) {
    if (!alive(id)) return;
    ColliderSlot& s = colliders_[id.index];
    leaveBody(bodies_, s.body, id);
    s.used = false;
    s.config.user = nullptr;
    freeColliders_.push_back(id.index);
    sweep_.erase(std::find(sweep_.begin(), sweep_.end(), id.index));
    --liveColliders_;
}

bool PhysicsWorld::alive(ColliderId id) const { return liveIn(colliders_, id); }

// The reference points into the slot vector, so it must not be kept across addCollider, which may
// move the slots. Liveness is only asserted, so callers must hold a live id.
ColliderConfig& PhysicsWorld::config(ColliderId id) {
    assert(alive(id));
    return colliders_[id.index].config;
}

const ColliderConfig& PhysicsWorld::config(ColliderId id) const {
    assert(alive(id));
    return colliders_[id.index].config;
}

void PhysicsWorld::setShape(ColliderId id, const WorldShape& shape) {
    assert(alive(id));
    colliders_[id.index].shape = shape;
    // Without this refresh the broad phase and the queries would go on rejecting by the old
    // shape's bounds.
    colliders_[id.index].box = shape.bounds();
}

const WorldShape& PhysicsWorld::shape(ColliderId id) const {
    assert(alive(id));
    return colliders_[id.index].shape;
}

Bounds PhysicsWorld::bounds(ColliderId id) const {
    assert(alive(id));
    return colliders_[id.index].box;
}

// Keeps both sides of the link in step: the collider leaves its former body's list before it joins
// the new one. A dead body id detaches the collider, which then acts as static.
void PhysicsWorld::setBody(ColliderId id, BodyId body) {
    assert(alive(id));
    ColliderSlot& s = colliders_[id.index];
    // Setting the same body again stops here, so a collider is not listed twice and moved twice by
    // translateBody.
    if (s.body == body) return;
    leaveBody(bodies_, s.body, id);
    s.body = alive(body) ? body : BodyId{};
    if (alive(body)) bodies_[body.index].colliders.push_back(id);
}

// Gives an empty id both for a dead collider and for one without a live body, so callers need not
// check the collider first.
BodyId PhysicsWorld::bodyOf(ColliderId id) const {
    if (!alive(id) || !alive(colliders_[id.index].body)) return {};
    return colliders_[id.index].body;
}

BodyId PhysicsWorld::addBody(const BodyState& state) {
    const std::uint32_t index = takeSlot(bodies_, freeBodies_);
    BodySlot& b = bodies_[index];
    b.state = state;
    // A reused slot must not start with the collider list of its earlier occupant.
    b.colliders.clear();
    return {index, b.generation};
}

// The colliders outlive their body: they are detached, stay where they are and remain in queries
// and pair search. The slot's generation moves on only when it is taken again; until then the used
// flag keeps the old id dead.
void PhysicsWorld::removeBody(BodyId id) {
    if (!alive(id)) return;
    BodySlot& b = bodies_[id.index];
    for (ColliderId c : b.colliders)
        if (alive(c)) colliders_[c.index].body = {};
    b.colliders.clear();
    b.used = false;
    freeBodies_.push_back(id.index);
}

bool PhysicsWorld::alive(BodyId id) const { return liveIn(bodies_, id); }

BodyState& PhysicsWorld::body(BodyId id) {
    assert(alive(id));
    return bodies_[id.index].state;
}

const BodyState& PhysicsWorld::body(BodyId id) const {
    assert(alive(id));
    return bodies_[id.index].state;
}

// Force and Acceleration build up in pendingForce until the next integrate, while Impulse and
// VelocityChange alter the velocity at once. With mass 2, an Acceleration of 5 is stored as a
// force of 10, which integrate divides by 2 again; an Impulse of 10 adds 5 to the velocity
// immediately. A dead id or a kinematic body takes nothing.
void PhysicsWorld::addForce(BodyId id, glm::vec3 force, ForceMode mode) {
    if (!alive(id)) return;
    BodyState& s = bodies_[id.index].state;
    if (s.isKinematic) return;
    // A mass of zero or less counts as 1, which keeps the divisions finite. integrate uses the
    // same rule, so the Acceleration product cancels out there.
    float mass = s.mass > 0.0f ? s.mass : 1.0f;
    switch (mode) {
    case ForceMode::Force: s.pendingForce += force; break;
    case ForceMode::Acceleration: s.pendingForce += force * mass; break;
    // Immediate changes are frozen here, since code may read the velocity before the next step.
    // Pending forces need no freeze because integrate applies the constraints to the resulting
    // velocity.
    case ForceMode::Impulse: s.velocity += freezeLinear(force / mass, s.constraints); break;
    case ForceMode::VelocityChange: s.velocity += freezeLinear(force, s.constraints); break;
    }
}

void PhysicsWorld::addTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    if (!alive(id)) return;
    BodyState& s = bodies_[id.index].state;
    if (s.isKinematic) return;
    // Unit inertia per unit mass: the stand-in has no inertia tensors.
    float mass = s.mass > 0.0f ? s.mass : 1.0f;
    switch (mode) {
    case ForceMode::Force: s.pendingTorque += torque; break;
    case ForceMode::Acceleration: s.pendingTorque += torque * mass; break;
    case ForceMode::Impulse: s.angularVelocity += freezeAngular(torque / mass, s.constraints); break;
    case ForceMode::VelocityChange: s.angularVelocity += freezeAngular(torque, s.constraints); break;
    }
}

// Linear velocity plus the spin about the centre of mass, which is first brought from body space
// to world space. For a spin of (0, 2, 0) and a point one unit along x from that centre, the cross
// product adds (0, 0, -2).
glm::vec3 PhysicsWorld::pointVelocity(BodyId id, glm::vec3 worldPoint) const {
    if (!alive(id)) return glm::vec3(0.0f);
    const BodyState& s = bodies_[id.index].state;
    glm::vec3 com = s.position + s.rotation * s.centerOfMass;
    return s.velocity + glm::cross(s.angularVelocity, worldPoint - com);
}

// Writes both rows so that the table stays symmetric; layersCollide reads only the row of its
// first layer and would otherwise depend on argument order. Layers outside 0 to 31 are ignored, as
// they have no row.
void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (ignore) {
        ignoredLayers_[a] |= layerBit(b);
        ignoredLayers_[b] |= layerBit(a);
    } else {
        ignoredLayers_[a] &= ~layerBit(b);
        ignoredLayers_[b] &= ~layerBit(a);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return a < 0 || a >= 32 || !(ignoredLayers_[a] & layerBit(b));
}

// Collide overrides the world's setting and UseGlobal defers to queriesHitTriggers; with other
// values triggers are left out.
bool PhysicsWorld::hitsTriggers(QueryTriggers t) const {
    return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && queriesHitTriggers);
}

// A controller counts as moving even without a body, and so does a collider on a kinematic body.
// Solid pairs in which neither side moves are skipped by findPairs.
bool PhysicsWorld::moving(const ColliderSlot& s) const { return s.config.controller || alive(s.body); }

glm::vec3 PhysicsWorld::velocityOf(const ColliderSlot& s) const {
    return alive(s.body) ? bodies_[s.body.index].state.velocity : glm::vec3(0.0f);
}

// Moves the body together with its colliders' shapes and cached boxes. Shifting the box by the
// same offset keeps it matching the shape without computing the bounds again.
void PhysicsWorld::translateBody(BodySlot& b, glm::vec3 d) {
    b.state.position += d;
    for (ColliderId c : b.colliders) {
        colliders_[c.index].shape.translate(d);
        translateBounds(colliders_[c.index].box, d);
    }
}

void PhysicsWorld::integrate(float dt) {
    for (BodySlot& b : bodies_) {
        if (!b.used) continue;
        BodyState& s = b.state;
        if (s.isKinematic) {
            // Forces queued before the body became kinematic are dropped, so they do not take
            // effect when it turns dynamic again.
            s.pendingForce = s.pendingTorque = glm::vec3(0.0f);
            continue;
        }
        float mass = s.mass > 0.0f ? s.mass : 1.0f;
        glm::vec3 acc = s.pendingForce / mass + (s.useGravity ? gravity : glm::vec3(0.0f));
        // Velocity is updated before position, so this step's force already affects this step's
        // movement. With mass 2, force 10, dt 0.1 and neither gravity nor drag, velocity gains 0.5
        // and the body moves 0.05 further.
        s.velocity += acc * dt;
        // The clamp stops strong drag from reversing the motion: drag 2 at dt 0.1 keeps a factor
        // of 0.8, while drag 20 would give -1 and is held at 0.
        s.velocity *= std::clamp(1.0f - s.drag * dt, 0.0f, 1.0f);
        s.velocity = freezeLinear(s.velocity, s.constraints);
        s.angularVelocity += s.pendingTorque / mass * dt;
        s.angularVelocity *= std::clamp(1.0f - s.angularDrag * dt, 0.0f, 1.0f);
        s.angularVelocity = freezeAngular(s.angularVelocity, s.constraints);
        // Pending force and torque last for one step; a lasting push has to be added again before
        // each step.
        s.pendingForce = s.pendingTorque = glm::vec3(0.0f);
        translateBody(b, s.velocity * dt);
        float angle = glm::length(s.angularVelocity) * dt;
        // A body that is not spinning has no axis, and normalizing a zero vector would put NaN
        // into the rotation. Normalizing the product keeps rounding errors from building up over
        // many steps.
        if (angle > 0.0f) s.rotation = glm::normalize(glm::angleAxis(angle, glm::normalize(s.angularVelocity)) * s.rotation);
    }
}

void PhysicsWorld::resolveBodies() {
    // Pushing a body out of one collider can push it into another, so a second pass works on the
    // positions left by the first.
    for (int iteration = 0; iteration < 2; ++iteration) {
        for (std::uint32_t bi = 0; bi < bodies_.size(); ++bi) {
            BodySlot& b = bodies_[bi];
            if (!b.used || b.state.isKinematic) continue;
            for (std::size_t ci = 0; ci < b.colliders.size(); ++ci) {
                ColliderSlot& mine = colliders_[b.colliders[ci].index];
                if (!solid(mine)) continue;
                for (std::uint32_t oi = 0; oi < colliders_.size(); ++oi) {
                    ColliderSlot& other = colliders_[oi];
                    // Comparing bodies leaves out the collider itself and its siblings, which
                    // would otherwise push their own body around.
                    if (!solid(other) || other.body == mine.body || !collide(mine, other)) continue;
                    if (mine.config.group != 0 && mine.config.group == other.config.group) continue;
                    if (!mine.box.intersects(other.box)) continue;
                    auto c = shapeContact(mine.shape, other.shape, 0.0f);
                    if (!c || c->depth <= 0.0f) continue;
                    // Static colliders and kinematic bodies give a null ob: they act as immovable,
                    // and the dynamic body takes the whole correction.
                    BodySlot* ob = alive(other.body) && !bodies_[other.body.index].state.isKinematic
                                       ? &bodies_[other.body.index]
                                       : nullptr;
                    float share = 1.0f;
                    if (ob) {
                        float im = 1.0f / std::max(b.state.mass, 1e-4f), io = 1.0f / std::max(ob->state.mass, 1e-4f);
                        // Each side moves in proportion to its inverse mass, so the lighter one
                        // moves more. For masses 1 and 3 the share is 1 / (1 + 1/3) = 0.75,
                        // leaving 0.25 for the heavier body. The floor on the mass prevents a
                        // division by zero.
                        share = im / (im + io);
                    }
                    glm::vec3 n = c->normal;
                    translateBody(b, freezeLinear(n * c->depth * share, b.state.constraints));
                    if (ob) translateBody(*ob, freezeLinear(-n * c->depth * (1.0f - share), ob->state.constraints));
                    glm::vec3 rel = b.state.velocity - (ob ? ob->state.velocity : glm::vec3(0.0f));
                    float into = glm::dot(rel, n);
                    // The normal points from the other collider towards this one, so a negative
                    // value means they are closing in; bodies already separating keep their
                    // velocity. Only the closing part is removed, so nothing bounces. With masses
                    // 1 and 3 and a value of -4, this body gains 3 along the normal and the other
                    // loses 1, which brings the closing speed to zero.
                    if (into < 0.0f) {
                        b.state.velocity -= freezeLinear(n * into * share, b.state.constraints);
                        if (ob) ob->state.velocity += freezeLinear(n * into * (1.0f - share), ob->state.constraints);
                    }
                }
            }
        }
    }
}

// Checks generations as well as the enabled flags, so a pair whose slot has passed to a new
// collider does not count as alive.
bool PhysicsWorld::pairAlive(const Pair& p) const {
    return alive(p.a) && alive(p.b) && colliders_[p.a.index].config.enabled && colliders_[p.b.index].config.enabled;
}

namespace {

// The broad phase: a uniform grid over x and z. Each collider goes into the cells its bounds (grown by the
// contact skin) cover; colliders that cover many cells (floors, terrain) are tested against every other one.
constexpr float CELL_SIZE = 2.0f;
// Covering 8 by 8 cells still goes into the grid, while 9 by 8 makes 72 and is handled as wide.
// This bounds how many entries one collider can add.
constexpr std::int64_t MAX_CELLS = 64;

struct CellEntry {
    std::uint64_t key;
    std::uint32_t slot;
    std::int32_t x0, z0; // the collider's first cell, so a pair sharing several cells is tested in one
};

// Scratch kept across steps, so a step allocates nothing once the world has grown.
thread_local std::vector<CellEntry> cellEntries;
thread_local std::vector<CellEntry> cellSorted;
thread_local std::vector<std::uint32_t> cellStarts; // counting sort: where each cell's entries begin
thread_local std::vector<std::uint32_t> wideColliders;
// Reads NOT_WIDE throughout between steps. findPairs sets entries only for the wide colliders and
// resets just those, which avoids clearing the whole vector each step.
thread_local std::vector<std::uint32_t> wideRank; // per slot: its place among the wide ones, or NOT_WIDE
// The step's pairs in key order: keys with their places sorted, then the pairs gathered, so the sort moves
// small entries rather than whole pairs.
struct PairOrder {
    std::uint64_t key;
    std::uint32_t at;
};
thread_local std::vector<PairOrder> pairOrder;
constexpr std::uint32_t NOT_WIDE = 0xFFFFFFFFu;

// Rounds down rather than towards zero, so -0.5 falls in cell -1 and not in cell 0 with +0.5. The
// clamp keeps the cast in range and also lets the cell spans be multiplied in 64 bits without
// overflow.
std::int32_t cellOf(float v) {
    return static_cast<std::int32_t>(std::clamp(std::floor(v / CELL_SIZE), -1.0e9f, 1.0e9f));
}

// The casts to unsigned stop a negative z from spreading its sign bits over the x half: (-1, 2)
// becomes 0xFFFFFFFF00000002.
std::uint64_t cellKey(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

} // namespace

// Works in four stages: gather candidates through the grid and the wide list, run each through the
// pair rule, sort the survivors by key, and merge them with the previous step's pairs to produce
// events. Each step replaces events_, so events have to be read before the next one.
void PhysicsWorld::findPairs() {
    current_.clear();
    // The pair rule: enabled, not one group or body, layers that collide, a trigger or something that moves, x ranges that meet,
    // and bounds that touch (solids: within the contact skin), then the shapes' own test.
    auto consider = [this](std::uint32_t ia, std::uint32_t ib) {
        const ColliderSlot& a = colliders_[ia];
        const ColliderSlot& b = colliders_[ib];
        if (a.config.group != 0 && a.config.group == b.config.group) return;
        if (alive(a.body) && a.body == b.body) return;
        if (!collide(a, b)) return;
        if (a.box.min.x > b.box.max.x || b.box.min.x > a.box.max.x) return;
        bool trigger = a.config.trigger || b.config.trigger;
        if (!trigger && !moving(a) && !moving(b)) return;
        if (!a.box.intersects(b.box)) {
            // A trigger needs boxes that really meet, while solids may be a skin apart so that
            // resting contacts are still reported.
            if (trigger) return;
            Bounds grown = a.box;
            grown.expand(contactSkin * 2.0f);
            if (!grown.intersects(b.box)) return;
        }
        // The lower slot goes first whichever way the pair was met, so the contact normal and the
        // a and b of an event keep their sides from step to step.
        if (ia > ib) std::swap(ia, ib);
        const ColliderSlot& lo = colliders_[ia];
        const ColliderSlot& hi = colliders_[ib];
        auto c = shapeContact(lo.shape, hi.shape, trigger ? 0.0f : contactSkin);
        if (!c) return;
        current_.push_back({pairKey(ia, ib), {ia, lo.generation}, {ib, hi.generation}, trigger, *c});
    };

    auto& entries = cellEntries;
    auto& wide = wideColliders;
    entries.clear();
    wide.clear();
    std::int32_t minX = std::numeric_limits<std::int32_t>::max(), maxX = std::numeric_limits<std::int32_t>::min();
    std::int32_t minZ = minX, maxZ = maxX;
    for (std::uint32_t slot : sweep_) {
        const ColliderSlot& s = colliders_[slot];
        if (!s.config.enabled) continue;
        const Bounds& box = s.box;
        bool finite = std::isfinite(box.min.x) && std::isfinite(box.max.x) && std::isfinite(box.min.z) &&
                      std::isfinite(box.max.z);
        std::int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
        if (finite) {
            x0 = cellOf(box.min.x - contactSkin);
            x1 = cellOf(box.max.x + contactSkin);
            z0 = cellOf(box.min.z - contactSkin);
            z1 = cellOf(box.max.z + contactSkin);
        }
        // Bounds that are not finite cannot be placed in cells, so such a collider joins the wide
        // ones and is tested against all enabled colliders instead of being lost.
        if (!finite || x1 < x0 || z1 < z0 ||
            (std::int64_t(x1) - x0 + 1) * (std::int64_t(z1) - z0 + 1) > MAX_CELLS) {
            wide.push_back(slot);
            continue;
        }
        minX = std::min(minX, x0), maxX = std::max(maxX, x1), minZ = std::min(minZ, z0), maxZ = std::max(maxZ, z1);
        for (std::int32_t x = x0; x <= x1; ++x)
            for (std::int32_t z = z0; z <= z1; ++z) entries.push_back({cellKey(x, z), slot, x0, z0});
    }
    // Entries grouped by cell. The order inside a cell does not matter: each pair is considered once, in the
    // first cell both cover, and the pairs are put in key order below. Over a compact area a counting sort
    // does it in two passes; colliders spread far apart fall back to a comparison sort.
    const std::int64_t spanX = std::int64_t(maxX) - minX + 1, spanZ = std::int64_t(maxZ) - minZ + 1;
    // The emptiness test must come first: without entries the minimum and maximum still hold their
    // starting limits and the product of the spans would overflow. The limit keeps the table,
    // which is cleared each step, in proportion to the work: 100 entries allow 4096 cells, 2000
    // entries allow 8000.
    if (!entries.empty() && spanX * spanZ <= std::max<std::int64_t>(4096, std::int64_t(entries.size()) * 4)) {
        const std::size_t cells = std::size_t(spanX * spanZ);
        auto cellIndex = [&](const CellEntry& e) {
            const std::int32_t x = static_cast<std::int32_t>(e.key >> 32);
            const std::int32_t z = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.key));
            return std::size_t(std::int64_t(x - minX) * spanZ + (z - minZ));
        };
        auto& starts = cellStarts;
        starts.assign(cells + 1, 0);
        // Counting one place ahead lets the running sum leave each cell's start in its own place.
        // Counts of 2, 0 and 3 become starts 0, 2, 2 and 5. The scatter below then advances each
        // start as it places entries.
        for (const CellEntry& e : entries) ++starts[cellIndex(e) + 1];
        for (std::size_t c = 0; c < cells; ++c) starts[c + 1] += starts[c];
        auto& sorted = cellSorted;
        sorted.resize(entries.size());
        for (const CellEntry& e : entries) sorted[starts[cellIndex(e)]++] = e;
        std::swap(entries, sorted);
    } else {
        std::sort(entries.begin(), entries.end(), [](const CellEntry& l, const CellEntry& r) {
            return l.key < r.key || (l.key == r.key && l.slot < r.slot);
        });
    }
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first + 1;
        while (last < entries.size() && entries[last].key == entries[first].key) ++last;
        const std::int32_t cx = static_cast<std::int32_t>(entries[first].key >> 32);
        const std::int32_t cz = static_cast<std::int32_t>(static_cast<std::uint32_t>(entries[first].key));
        for (std::size_t i = first; i < last; ++i)
            for (std::size_t j = i + 1; j < last; ++j) {
                const CellEntry& a = entries[i];
                const CellEntry& b = entries[j];
                // The first cell two colliders share is the larger of their first cells on each
                // axis. If one begins at x cell 1 and the other at 3, and both reach 4, they meet
                // in cells 3 and 4 but are considered only in 3.
                if (std::max(a.x0, b.x0) != cx || std::max(a.z0, b.z0) != cz) continue; // met in an earlier cell
                consider(a.slot, b.slot);
            }
        first = last;
    }
    if (!wide.empty()) {
        auto& rank = wideRank;
        if (rank.size() < colliders_.size()) rank.resize(colliders_.size(), NOT_WIDE);
        for (std::size_t w = 0; w < wide.size(); ++w) rank[wide[w]] = std::uint32_t(w);
        for (std::size_t w = 0; w < wide.size(); ++w) {
            for (std::uint32_t slot : sweep_) {
                if (slot == wide[w] || !colliders_[slot].config.enabled) continue;
                // With wide colliders at ranks 0 and 1, the pair is considered from rank 0 and
                // skipped from rank 1. Colliders in the grid have no rank and are not skipped.
                if (rank[slot] != NOT_WIDE && rank[slot] < w) continue; // two wide ones meet once
                consider(wide[w], slot);
            }
        }
        for (std::uint32_t slot : wide) rank[slot] = NOT_WIDE;
    }
    {
        auto& order = pairOrder;
        order.clear();
        for (std::uint32_t i = 0; i < current_.size(); ++i) order.push_back({current_[i].key, i});
        // A pair is found once a step, so keys are unique and any sort gives the one order.
        std::sort(order.begin(), order.end(), [](const PairOrder& l, const PairOrder& r) { return l.key < r.key; });
        static thread_local std::vector<Pair> sorted;
        sorted.clear();
        for (const PairOrder& o : order) sorted.push_back(current_[o.at]);
        // Swapping hands the old buffer to the scratch vector, so both keep their capacity for
        // later steps.
        std::swap(current_, sorted);
    }

    events_.clear();
    auto emit = [this](ContactKind kind, const Pair& p) {
        ContactEvent e{kind, p.a, p.b, p.contact, glm::vec3(0.0f)};
        if (alive(p.a) && alive(p.b)) e.relativeVelocity = velocityOf(colliders_[p.a.index]) - velocityOf(colliders_[p.b.index]);
        events_.push_back(e);
    };
    auto exitOf = [&](const Pair& p) {
        // A collider that went away or was switched off leaves silently.
        if (pairAlive(p)) emit(p.trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit, p);
    };
    auto enterOf = [&](const Pair& p) { emit(p.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, p); };
    std::size_t i = 0, j = 0;
    // Walks both lists in step, which works only because each is sorted by key. With previous keys
    // 5 and 9 and current keys 9 and 12, key 5 exits, 9 stays and 12 enters.
    while (i < previous_.size() || j < current_.size()) {
        if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
            exitOf(previous_[i++]);
        } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
            enterOf(current_[j++]);
        } else {
            const Pair& was = previous_[i++];
            const Pair& now = current_[j++];
            // Equal keys prove only that the slots match. A reused slot differs in generation: the
            // old pair is then dropped silently and the new one enters. If the trigger flag has
            // changed, the pair exits as its old kind and enters as the new one.
            if (was.a == now.a && was.b == now.b && was.trigger == now.trigger) {
                emit(now.trigger ? ContactKind::TriggerStay : ContactKind::CollisionStay, now);
            } else {
                exitOf(was);
                enterOf(now);
            }
        }
    }
    // This step's sorted pairs become the baseline for the next; what is left in current_ is
    // cleared when findPairs starts again.
    std::swap(previous_, current_);
}

// The order matters: overlaps are resolved after movement, and pairs are taken last so that
// contacts describe the positions the step ends with.
void PhysicsWorld::step(float dt) {
    integrate(dt);
    resolveBodies();
    findPairs();
}

// Returns the nearest hit, testing a shape only when its box could still beat the best one so far.
// At equal distances the lower slot wins, because a later hit must be strictly nearer.
std::optional<QueryHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance, std::uint32_t mask,
                                              QueryTriggers triggers) const {
    std::optional<QueryHit> best;
    bool withTriggers = hitsTriggers(triggers);
    for (std::uint32_t i = 0; i < colliders_.size(); ++i) {
        const ColliderSlot& s = colliders_[i];
        if (!s.used || !s.config.enabled || !(layerBit(s.config.layer) & mask)) continue;
        if (s.config.trigger && !withTriggers) continue;
        auto boxT = s.box.intersectRay(ray);
        if (!boxT || *boxT > maxDistance || (best && *boxT > best->distance)) continue;
        auto h = raycastShape(s.shape, ray, maxDistance);
        if (h && (!best || h->distance < best->distance))
            best = QueryHit{{i, s.generation}, h->point, h->normal, h->distance};
    }
    return best;
}

std::vector<QueryHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance, std::uint32_t mask,
                                               QueryTriggers triggers) const {
    std::vector<QueryHit> hits;
    bool withTriggers = hitsTriggers(triggers);
    for (std::uint32_t i = 0; i < colliders_.size(); ++i) {
        const ColliderSlot& s = colliders_[i];
        if (!s.used || !s.config.enabled || !(layerBit(s.config.layer) & mask)) continue;
        if (s.config.trigger && !withTriggers) continue;
        auto boxT = s.box.intersectRay(ray);
        if (!boxT || *boxT > maxDistance) continue;
        if (auto h = raycastShape(s.shape, ray, maxDistance))
            hits.push_back({{i, s.generation}, h->point, h->normal, h->distance});
    }
    // The stable sort leaves hits at equal distance in slot order, so the same world gives the
    // same list.
    std::stable_sort(hits.begin(), hits.end(), [](const QueryHit& l, const QueryHit& r) { return l.distance < r.distance; });
    return hits;
}

std::optional<QueryHit> PhysicsWorld::linecast(glm::vec3 from, glm::vec3 to, std::uint32_t mask,
                                               QueryTriggers triggers) const {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    // Points that coincide give no direction, and dividing by the length would produce NaN.
    // Otherwise the direction has unit length, so hit distances are measured from the start point:
    // from (0, 0, 0) to (3, 0, 4) the limit is 5.
    if (len <= 0.0f) return std::nullopt;
    return raycast(Ray{from, d / len}, len, mask, triggers);
}

// The box test rejects cheaply before the shape test decides. Results come in slot order, not by
// distance, and are empty when nothing overlaps.
std::vector<ColliderId> PhysicsWorld::overlapSphere(glm::vec3 center, float radius, std::uint32_t mask,
                                                    QueryTriggers triggers) const {
    std::vector<ColliderId> found;
    bool withTriggers = hitsTriggers(triggers);
    WorldShape probe = WorldShape::sphere(center, radius);
    Bounds box = probe.bounds();
    for (std::uint32_t i = 0; i < colliders_.size(); ++i) {
        const ColliderSlot& s = colliders_[i];
        if (!s.used || !s.config.enabled || !(layerBit(s.config.layer) & mask)) continue;
        if (s.config.trigger && !withTriggers) continue;
        if (!s.box.intersects(box)) continue;
        if (shapeContact(probe, s.shape, 0.0f)) found.push_back({i, s.generation});
    }
    return found;
}

// Applies the whole move first, then pushes the collider out of the solids it overlaps. The others
// are not moved, and the flags gather from each push. Moving by (1, -0.1, 0) onto a flat floor it
// was just touching is corrected by 0.1 upwards, so the displacement is (1, 0, 0) and grounded is
// set.
CharacterMoveResult PhysicsWorld::moveCharacter(ColliderId capsule, glm::vec3 delta) {
    CharacterMoveResult result;
    if (!alive(capsule)) return result;
    ColliderSlot& me = colliders_[capsule.index];
    glm::vec3 start = me.shape.center;
    me.shape.translate(delta);
    me.box = me.shape.bounds();
    auto classify = [&result](glm::vec3 n) {
        // With a unit normal, 0.7 corresponds to a slope of roughly 45 degrees: flatter surfaces
        // count as ground or ceiling, steeper ones as sides.
        if (n.y > 0.7f) result.grounded = true;
        else if (n.y < -0.7f) result.above = true;
        else result.sides = true;
    };
    // A push can create a new overlap, so passes repeat until one finds nothing to correct, at
    // most four times.
    for (int iteration = 0; iteration < 4; ++iteration) {
        bool pushed = false;
        for (std::uint32_t oi = 0; oi < colliders_.size(); ++oi) {
            if (oi == capsule.index) continue;
            const ColliderSlot& other = colliders_[oi];
            if (!solid(other) || !collide(me, other)) continue;
            if (me.config.group != 0 && me.config.group == other.config.group) continue;
            if (!me.box.intersects(other.box)) continue;
            auto c = shapeContact(me.shape, other.shape, 0.0f);
            // The small threshold ignores overlaps left by rounding, which would otherwise use up
            // passes on a collider that is merely touching.
            if (!c || c->depth <= 1e-5f) continue;
            me.shape.translate(c->normal * c->depth);
            me.box = me.shape.bounds();
            classify(c->normal);
            pushed = true;
        }
        if (!pushed) break;
    }
    // Resting on the ground without sinking into it still counts as grounded.
    if (!result.grounded && delta.y <= 0.0f) {
        Bounds probe = me.box;
        // Only the underside of the box is extended, which brings in floors just below; the
        // contact's normal then decides whether one of them supports the character.
        probe.min.y -= contactSkin * 2.0f;
        for (std::uint32_t oi = 0; oi < colliders_.size() && !result.grounded; ++oi) {
            if (oi == capsule.index) continue;
            const ColliderSlot& other = colliders_[oi];
            if (!solid(other) || !collide(me, other) || (me.config.group != 0 && me.config.group == other.config.group)) continue;
            if (!probe.intersects(other.box)) continue;
            auto c = shapeContact(me.shape, other.shape, contactSkin * 2.0f);
            if (c && c->normal.y > 0.7f) result.grounded = true;
        }
    }
    result.displacement = me.shape.center - start;
    return result;
}

} // namespace engine
