/*
 * Turns touches into a two-axis output, either by dragging a knob image or by measuring how far a
 * finger has moved from where it landed on a pad. setup() derives the geometry from the screen
 * width; update() then finds the finger that owns the stick, moves the knob or the pad value, and
 * applies the dead zone last. Ownership is activeFingerId, -1 for none, and recentre() gives it
 * up. The sticks share one static list, rebuilt after joysticksListed is cleared, so that a stick
 * taking a finger can release another one holding it.
 */
#include "player/MyJoystick.h"

#include "combat/AttackComponent.h"

#include <engine/Engine.h>
#include <engine/world/Input.h>
#include <engine/world/Quality.h>
#include <ui/Graphics.h>
#include <ui/Json.h>

#include <algorithm>
#include <cmath>

namespace game {

void MyJoystick::setup() {
    // The sticks of a new scene or HUD are listed afresh, not left out behind the earlier ones.
    joysticksListed = false;
    image = engine::Ref<ui::ScreenImage>(getComponent<ui::ScreenImage>());
    ui::ScreenImage* img = image.get();
    if (!img) return;
    const float w = static_cast<float>(engine::Screen::width()) * 0.1f;
    // The image keeps its aspect ratio.
    const float h = img->pixelInset.width > 0 ? img->pixelInset.height * w / img->pixelInset.width : w;
    img->pixelInset = {0, 0, w, h};
    // On a screen 1000 pixels wide, an image of 200 by 100 becomes 100 by 50 and rests at (125,
    // 50).
    restRect = {1.25f * w, h, w, h};
    const glm::vec3 p = transform().position();
    transform().setPosition({0.0f, 0.0f, p.z});
    if (!touchPad) {
        knobHalfSize = {w / 2, h / 2};
        restCentre = {restRect.x + w / 2, restRect.y + h / 2};
        // The bounds limit the image's lower left corner, not its centre, to half a knob either
        // way from rest. In the 1000 pixel example x runs from 75 to 175, which is -1 to 1 in the
        // output.
        knobBounds.min = {restRect.x - w / 2, restRect.y - h / 2};
        knobBounds.max = {restRect.x + w / 2, restRect.y + h / 2};
    } else if (!img->texture.empty()) {
        touchZone = restRect;
    }
}

// Tap count and tap window are left alone, so a double tap survives the lift between its two
// touches.
void MyJoystick::recentre() {
    if (ui::ScreenImage* img = image.get()) {
        img->pixelInset = restRect;
        if (touchPad) img->color.a = 0.075f;
    }
    activeFingerId = -1;
    position = {0.0f, 0.0f};
    fingerStartPosition = {0.0f, 0.0f};
}

void MyJoystick::show() {
    gameObject().setActive(true);
    joysticksListed = false;
}

void MyJoystick::hide() {
    gameObject().setActive(false);
    joysticksListed = false;
}

float MyJoystick::applyDeadZone(float a, float d, bool normalize) {
    // A zone of the whole range leaves nothing to scale into.
    if (d >= 1.0f || std::fabs(a) < d) return 0.0f;
    // Unscaled, the output jumps at the edge of the zone; scaled, it starts from 0 there: 0.6 with
    // a zone of 0.2 gives (0.6 - 0.2) / 0.8 = 0.5.
    if (!normalize) return a;
    return std::copysign((std::fabs(a) - d) / (1.0f - d), a);
}

void MyJoystick::update() {
    if (AttackComponent* fighter = attackComponent.get()) fighter->touchedCountroller = false;
    if (!joysticksListed) {
        allJoysticks.clear();
        for (MyJoystick* j : engine().findObjectsOfType<MyJoystick>()) allJoysticks.emplace_back(j);
        joysticksListed = true;
    }
    if (tapTimeLeft > 0) tapTimeLeft -= engine().deltaTime();
    else tapCount = 0;

    ui::ScreenImage* img = image.get();
    const int count = engine::Input::touchCount();
    if (count == 0) {
        recentre();
    } else {
        for (int i = 0; i < count; ++i) {
            const engine::Touch touch = engine::Input::getTouch(i);
            // Lower left corner that puts the image's centre under the finger.
            const glm::vec2 offsetPoint = touch.position - knobHalfSize;
            const bool hit = touchPad ? touchZone.contains(touch.position) : img && img->hitTest(touch.position);
            if (hit) {
                if (AttackComponent* fighter = attackComponent.get()) fighter->touchedCountroller = true;
                // A second finger landing on the stick takes it over from the first.
                if (activeFingerId == -1 || activeFingerId != touch.fingerId) {
                    if (touchPad) {
                        if (img) img->color.a = 0.15f;
                        fingerStartPosition = touch.position;
                    }
                    activeFingerId = touch.fingerId;
                    // The window runs from the first tap; later taps inside it do not extend it.
                    if (tapTimeLeft > 0) {
                        ++tapCount;
                    } else {
                        tapCount = 1;
                        tapTimeLeft = TAP_TIME_WINDOW;
                    }
                    // One finger drives one joystick.
                    for (const engine::Ref<MyJoystick>& other : allJoysticks)
                        if (MyJoystick* j = other.get(); j && j != this && j->activeFingerId == touch.fingerId) j->recentre();
                }
            }
            if (touch.fingerId == activeFingerId) {
                tapCount = std::max(tapCount, touch.tapCount);
                if (touchPad) {
                    position.x = touchZone.width > 0
                                     ? std::clamp((touch.position.x - fingerStartPosition.x) / (touchZone.width / 2), -1.0f, 1.0f)
                                     : 0.0f;
                    position.y = touchZone.height > 0
                                     ? std::clamp((touch.position.y - fingerStartPosition.y) / (touchZone.height / 2), -1.0f, 1.0f)
                                     : 0.0f;
                } else if (img) {
                    img->pixelInset.x = std::clamp(offsetPoint.x, knobBounds.min.x, knobBounds.max.x);
                    img->pixelInset.y = std::clamp(offsetPoint.y, knobBounds.min.y, knobBounds.max.y);
                }
                // Released after the move was applied, so the frame that lifts the finger already
                // ends with a zero output.
                if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) recentre();
            }
        }
    }
    if (activeFingerId == -1) {
        position = {0.0f, 0.0f};
    } else if (!touchPad && img && knobHalfSize.x > 0 && knobHalfSize.y > 0) {
        // The output is read back from the clamped image: with a half size of 50 and a rest centre
        // of 175, a corner at 150 gives (150 + 50 - 175) / 50 = 0.5.
        position.x = (img->pixelInset.x + knobHalfSize.x - restCentre.x) / knobHalfSize.x;
        position.y = (img->pixelInset.y + knobHalfSize.y - restCentre.y) / knobHalfSize.y;
    }
    position.x = applyDeadZone(position.x, deadZone.x, normalize);
    position.y = applyDeadZone(position.y, deadZone.y, normalize);
}

} // namespace game
