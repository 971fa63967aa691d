/*
 * Flips switches on the local player, applies changes down object trees and does small geometry
 * and unit conversions. The player switches look the player up at each call and do nothing when it
 * or the needed component is absent, so screens may call them at any time. The left joystick alone
 * is kept between calls. While NerdRageManager::isUsing is set, the controls and the menu buttons
 * can be turned off but not on.
 */
#include "core/ZELUtil.h"
#include "player/PlayerObject.h"

#include "combat/NerdRageManager.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>
#include <engine/world/Quality.h>
#include <ui/Toolkit.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

// The switches screens flip on the local player, object-tree switches and small geometry helpers.

namespace game {

engine::Ref<engine::GameObject> ZELUtil::cachedLeftJoystick;

namespace {
MyCameraRelativeControl* playerControl() {
    engine::GameObject* player = engine::Engine::current().find("Player");
    return player ? player->getComponentInChildren<MyCameraRelativeControl>(true) : nullptr;
}
} // namespace

engine::GameObject* ZELUtil::leftJoystick() {
    // Found again once the cached one is gone; an inactive stick cannot be found by name, so it stays cached.
    if (!cachedLeftJoystick) cachedLeftJoystick = engine::Engine::current().find("LeftJoystick");
    return cachedLeftJoystick.get();
}

void ZELUtil::setPlayerControlsEnabled(bool on) {
    // Tested first because the joystick is found without the player and would otherwise be
    // switched even when there is none.
    if (!engine::Engine::current().find("Player")) return;
    if (on && NerdRageManager::isUsing) return;
    if (MyCameraRelativeControl* control = playerControl()) control->setControlsEnabled(on);
    if (engine::GameObject* stick = leftJoystick()) stick->setActive(on);
}

void ZELUtil::showPlayerMenuButtons(bool on) {
    if (on && NerdRageManager::isUsing) return;
    if (MyCameraRelativeControl* control = playerControl()) control->showMenuButtons(on);
}

// Unlike the menu buttons, these are not held back by NerdRageManager::isUsing.
void ZELUtil::showPlayerAttackButtons(bool on) {
    if (MyCameraRelativeControl* control = playerControl()) control->showAttackButtons(on);
}

void ZELUtil::setPlayerWalkControlEnabled(bool on) {
    if (MyCameraRelativeControl* control = playerControl()) control->setWalkControlEnabled(on);
}

void ZELUtil::refreshPlayerItemSlots() {
    if (MyCameraRelativeControl* control = playerControl()) control->refreshItemSlots();
}

void ZELUtil::setRotateSensorActive(bool on) {
    PlayerAttackComponent* player = getPlayer(true);
    if (engine::GameObject* sensor = player ? player->rotateSensor.get() : nullptr) sensor->setActive(on);
}

void ZELUtil::stopPlayerRunning() {
    if (auto* fighter = playerIn(engine::Engine::current().find("Player"))) fighter->isRun = false;
}

// ---- objects

void ZELUtil::setActive(engine::GameObject* object, bool on) {
    if (object) object->setActive(on);
}

void ZELUtil::setActive(engine::Transform* transform, bool on) {
    if (transform) transform->gameObject().setActive(on);
}

namespace {
// The skip applies only to the first child of the starting object and leaves out that child's
// whole subtree, since the deeper calls pass false. The starting object itself still changes
// layer.
void putOnLayer(engine::Transform& t, int layer, bool skipFirstChild) {
    bool first = true;
    for (engine::Transform* child : t.children()) {
        if (!(first && skipFirstChild)) putOnLayer(*child, layer, false);
        first = false;
    }
    t.gameObject().setLayer(layer);
}

// A negative result means the name is unknown. The callers then leave the whole tree on its
// present layers.
int layerNamed(std::string_view name) {
    const int layer = engine::Engine::current().layers().nameToLayer(name);
    if (layer < 0) engine::Log::warningf("no layer named {}", name);
    return layer;
}

// Reaches every component of each object in the tree, whatever its type. Earlier states are not
// remembered, so switching a tree off and on again also enables components that were disabled
// before.
void enableTree(engine::Transform& t, bool on) {
    for (const auto& c : t.gameObject().components()) c->setEnabled(on);
    for (engine::Transform* child : t.children()) enableTree(*child, on);
}
} // namespace

void ZELUtil::setLayerRecursively(engine::Transform& transform, std::string_view layerName) {
    const int layer = layerNamed(layerName);
    if (layer >= 0) putOnLayer(transform, layer, false);
}

void ZELUtil::setLayerRecursivelySkippingFirstChild(engine::Transform& transform, std::string_view layerName) {
    const int layer = layerNamed(layerName);
    if (layer >= 0) putOnLayer(transform, layer, true);
}

void ZELUtil::setBehavioursEnabledRecursively(engine::Transform& transform, bool on) { enableTree(transform, on); }

void ZELUtil::setLabelText(std::string_view objectName, std::string_view text) {
    engine::GameObject* object = engine::Engine::current().find(objectName);
    ui::UILabel* label = object ? object->getComponentInChildren<ui::UILabel>(true) : nullptr;
    if (label) label->setText(std::string(text));
}

void ZELUtil::resetTimeScale() { engine::Engine::current().setTimeScale(1); }

void ZELUtil::unloadUnusedAssets() { engine::Engine::current().unloadUnusedAssets(); }

// ---- geometry

bool ZELUtil::isWithinDistance(const glm::vec3& a, const glm::vec3& b, float distance) {
    // Comparing squares spares a square root. Points exactly the given distance apart count as
    // outside.
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < distance * distance;
}

// An object that is null or has no rigid body counts as standing still.
bool ZELUtil::isMoving(const engine::GameObject* object) {
    const auto* body = object ? object->getComponent<engine::Rigidbody>() : nullptr;
    if (!body) return false;
    const glm::vec3 v = body->velocity();
    // This adds up the speeds along the axes instead of taking the vector's length: 0.4 on each
    // axis sums to 1.2 and counts as moving, though the length is only about 0.69.
    return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z) > 1.0f;
}

void ZELUtil::alignYawWith(const engine::Transform& t, engine::GameObject& o) {
    o.transform().lookAt(t.position() + t.forward());
    glm::quat q = o.transform().rotation();
    // With x and z at zero only a turn about the vertical axis remains, so any pitch or roll from
    // lookAt is dropped.
    q.x = 0;
    q.z = 0;
    o.transform().setRotation(q);
}

glm::vec3 ZELUtil::getItemMeshSize(const engine::Mesh& mesh, const engine::Transform& transform) {
    // Multiplied axis by axis with the local scale, so scaling by parent objects is not included.
    return mesh.bounds.size() * transform.localScale();
}

int ZELUtil::toUiUnits(int manualHeight, int screenWidth, int screenHeight, double fraction) {
    if (screenHeight <= 0) return 0;
    // Converts a share of the screen's width into units of a UI that is manualHeight units tall.
    // With manualHeight 540 on a 1920 by 1080 screen, a fraction of 0.5 gives 540 / 1080 * 960 =
    // 480. Any remainder is cut off, not rounded.
    return static_cast<int>(static_cast<double>(manualHeight) / screenHeight * (screenWidth * fraction));
}

int ZELUtil::toUiUnits(const ui::UIRoot& root, double fraction) {
    return toUiUnits(root.manualHeight, engine::Screen::width(), engine::Screen::height(), fraction);
}

// Uses the height of the UIRoot found for this object, and the default height when there is none.
int ZELUtil::toUiUnits(const engine::Transform& transform, double fraction) {
    if (const ui::UIRoot* root = ui::UIRoot::of(transform.gameObject())) return toUiUnits(*root, fraction);
    return toUiUnits(fraction);
}

int ZELUtil::toUiUnits(double fraction) {
    return toUiUnits(ui::UIRoot::DEFAULT_MANUAL_HEIGHT, engine::Screen::width(), engine::Screen::height(), fraction);
}

} // namespace game
