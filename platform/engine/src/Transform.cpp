/*
 * Holds an object's place in the parent/child tree and converts between its local pose and world
 * values. World values are worked out on request by walking parent_ up to the root, and the world
 * setters undo the parent's part before storing a local value. An object without a parent is
 * listed in its scene's roots_, if it has a scene, so setParent has to keep parent_, both kinds of
 * list and scene_ in step.
 */
#include "engine/Transform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

glm::vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { assign(localRotation_, math::euler(d)); }

void Transform::note() {
    if (noteHandler_ && noteHandler_(*this)) notedAt_ = noteEpoch_.load(std::memory_order_relaxed);
}

// Stopping at the first watched transform is enough because its ancestors are watched already;
// parentChanged keeps that true when a link changes.
void Transform::watchUp() {
    for (Transform* t = this; t && !t->watched_; t = t->parent_) t->watched_ = true;
}

// A watched transform keeps its new parents watched too.
void Transform::parentChanged() {
    structureClock_.fetch_add(1, std::memory_order_relaxed);
    if (watched_ && parent_) parent_->watchUp();
}

// Recurses to the root, so the cost grows with depth. The parent's matrix stands on the left,
// which means a point passes through this transform's own scale, rotation and position first.
glm::mat4 Transform::localToWorldMatrix() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position as the last.
    glm::mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.0f);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

glm::vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

glm::quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis without regard to rotation. Under a turned parent with uneven scale the
// real shape is skewed, so the result is then an approximation.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::setPosition(const glm::vec3& p) {
    assign(localPosition_, parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const glm::quat& r) {
    assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r));
}

glm::vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(math::euler(d)); }

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    setPosition(p);
    setRotation(r);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::removeChild(Transform* child) { std::erase(children_, child); }


void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // isChildOf counts the transform itself, so this refuses self-parenting as well as loops, on
    // which the walks up parent_ would not end.
    if (parent && parent->isChildOf(*this)) {
        Log::error("Cannot make an object a child of itself or of its own descendant");
        return;
    }
    // The world pose has to be taken while parent_ is still the old parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    GameObject& go = *owner_;
    if (parent_) {
        parent_->removeChild(this);
    } else if (go.scene_) {
        std::erase(go.scene_->roots_, &go);
    }
    parent_ = parent;
    parentChanged();
    touch();
    Scene* scene = parent ? parent->owner_->scene_ : go.scene_;
    if (parent) {
        parent->children_.push_back(this);
    } else if (scene) {
        scene->roots_.push_back(&go);
    }
    // Descendants carry their own scene_, so the change goes through the whole subtree.
    if (scene != go.scene_) go.forEachInTree([scene](GameObject& o) { o.scene_ = scene; });
    // parent_ is already the new one here, so the setters solve against it. Without keepWorldPose
    // the local values stay and the object shifts into the new parent's space.
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        glm::vec3 scale;
        // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. A zero
        // axis cannot be divided out, so the world value is stored as it is.
        for (int i = 0; i < 3; ++i) scale[i] = ps[i] != 0.0f ? ws[i] / ps[i] : ws[i];
        assign(localScale_, scale);
    }
    go.refreshActive(parent ? parent->owner_->activeInHierarchy_ : true);
}

void Transform::attachAtOrigin(Transform& parent) {
    setParent(&parent, false);
    assign(localPosition_, glm::vec3(0.0f));
    assign(localRotation_, glm::quat(1, 0, 0, 0));
    assign(localScale_, glm::vec3(1.0f));
}

Transform* Transform::child(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[index] : nullptr;
}

// Goes down one level per part and takes the first match without going back: with two children
// "A", the path "A/B" searches the first alone. Empty parts are skipped, so "/A//B" equals "A/B",
// and an empty path gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        // "Name#N": the Nth child of that name, for siblings that share one (copies of a row template).
        if (auto hash = part.rfind('#'); !next && hash != std::string_view::npos && hash + 1 < part.size()) {
            // "Row#2" is tried as a literal name first, then means the second child called "Row".
            // A non-digit resets nth to 0, which matches nothing; the 1000 limit stops long digit
            // runs before they overflow.
            int nth = 0;
            for (char ch : part.substr(hash + 1)) {
                if (ch < '0' || ch > '9' || nth > 1000) {
                    nth = 0;
                    break;
                }
                nth = nth * 10 + (ch - '0');
            }
            for (Transform* c : t->children_)
                if (nth > 0 && c->owner_->name() == part.substr(0, hash) && --nth == 0) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        t = next;
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return int(it - parent_->children_.begin());
    }
    if (Scene* s = owner_->scene_) {
        auto it = std::find(s->roots_.begin(), s->roots_.end(), owner_);
        return int(it - s->roots_.begin());
    }
    return 0;
}

namespace {
// The index is clamped after the erase and is the final position: moving A to 2 in A, B, C leaves
// B, C and then gives B, C, A. An unlisted item changes nothing.
template <class V, class T>
void moveTo(V& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, item);
}
} // namespace

void Transform::setSiblingIndex(int index) {
    if (parent_) moveTo(parent_->children_, this, index);
    else if (Scene* s = owner_->scene_) moveTo(s->roots_, owner_, index);
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

void Transform::detachChildren() {
    // setParent erases from children_, so the loop needs a copy.
    auto copy = children_;
    for (Transform* c : copy) c->setParent(nullptr, true);
}

void Transform::translate(const glm::vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

// Self multiplies on the right and turns about the object's own axes; otherwise the turn goes on
// the left and uses world axes.
void Transform::rotate(const glm::vec3& eulerDegrees, Space space) {
    glm::quat q = math::euler(eulerDegrees);
    if (space == Space::Self) assign(localRotation_, glm::normalize(localRotation_ * q));
    else setRotation(q * rotation());
}

void Transform::rotate(const glm::vec3& axis, float degrees, Space space) {
    glm::quat q = math::angleAxis(degrees, axis);
    if (space == Space::Self) assign(localRotation_, glm::normalize(localRotation_ * q));
    else setRotation(q * rotation());
}

// The offset from point and the rotation get the same turn, so the object keeps the same side
// towards the point. Half a turn about Y around the origin takes (1, 0, 0) to (-1, 0, 0).
void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat q = math::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 d = target - position();
    // Nearer than about 1e-6 units there is no usable direction, so the rotation is left alone.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(math::lookRotation(d, worldUp));
}

// w = 1 brings in the translation; the vector versions pass 0, so they rotate and scale without
// moving.
glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::transformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

glm::vec3 Transform::inverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(v, 0.0f));
}

} // namespace engine
