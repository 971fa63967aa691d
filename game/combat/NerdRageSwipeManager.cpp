/*
 * Scores finished drags against the arrow NerdRageManager currently shows. onDragEnd() hands both
 * end points to judgeSwipe(), which turns them into an angle, then a direction, and compares it
 * with the shared current prompt. The points are kept by the NerdRageManager instance; the only
 * state here is the time of the last effect.
 */
#include "combat/NerdRageSwipeManager.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace game {

void NerdRageSwipeManager::awake() {
    // The panel is kept for later duels, across scene changes.
    engine::Transform* root = &transform();
    while (root->parent()) root = root->parent();
    engine().dontDestroyOnLoad(root->gameObject());
}

// Measures from release back to press, so a swipe up from (0,0) to (0,10) gives the vector
// (0,-10): acos yields 90, the sign turns it to -90, and the result is 270, which
// getDirectionFromAngle() reads as Up.
float NerdRageSwipeManager::getSwipeAngle(ui::Vec2 release, ui::Vec2 press) {
    const glm::vec2 v(press.x - release.x, press.y - release.y);
    const float length = glm::length(v);
    float angle = 0;
    // A drag without length skips the division and keeps angle 0. The clamp matters because
    // rounding can push the quotient just past 1, where acos returns NaN.
    if (length > 0) angle = glm::degrees(std::acos(std::clamp(v.x / length, -1.0f, 1.0f)));
    if (press.y < release.y) angle = -angle;
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    return angle;
}

SwipeDirection NerdRageSwipeManager::getDirectionFromAngle(float a) {
    if (a >= 292.5f && a < 337.5f) return SwipeDirection::Up_Left;
    if (a >= 247.5f && a < 292.5f) return SwipeDirection::Up;
    if (a >= 202.5f && a < 247.5f) return SwipeDirection::Up_Right;
    if (a >= 167.5f && a < 202.5f) return SwipeDirection::Right;
    if (a >= 112.5f && a < 167.5f) return SwipeDirection::Down_Right;
    if (a >= 67.5f && a < 112.5f) return SwipeDirection::Down;
    if (a >= 22.5f && a < 67.5f) return SwipeDirection::Down_Left;
    // Left straddles the wrap-around, so 350 and 10 both end up here rather than in a range test
    // of their own.
    return SwipeDirection::Left;
}

// A refused call leaves the time alone: after an effect at 12.0, a call at 12.5 fails and one at
// 13.0 succeeds, however many came between.
bool NerdRageSwipeManager::canPlayEffect() {
    const float now = engine::Engine::current().time();
    if (lastEffectTime != 0 && now < lastEffectTime + 1.0f) return false;
    lastEffectTime = now;
    return true;
}

void NerdRageSwipeManager::onDragEnd(const ui::PointerEvent& e) { judgeSwipe(e.pressPosition, e.position); }

void NerdRageSwipeManager::judgeSwipe(ui::Vec2 press, ui::Vec2 release) {
    const SwipeDirection d = getDirectionFromAngle(getSwipeAngle(release, press));
    const SwipeDirection current = NerdRageManager::getCurrentDirection();
    NerdRageManager* m = NerdRageManager::instance.get();
    if (current == SwipeDirection::None || !m) return;
    if (d != current) {
        // A wrong swipe costs one point, but the score does not go below 0.
        if (m->getPoints() > 0) m->setPoints(m->getPoints() - 1);
        return;
    }
    // The prompt stays in place after a match, so further matching swipes within the same gap
    // score too. The point is added before the throttle, which limits only the pose and the
    // broadcast.
    m->setPoints(m->getPoints() + 1);
    if (!canPlayEffect()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) return;
    player->playRagePose();
    if (NetworkCore* hub = player->getNetworkCore()) hub->announceRageParticle(player->nickName);
}

} // namespace game
