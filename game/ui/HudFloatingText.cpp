/*
 * Shows short-lived lines that pop up, wait, then rise and fade, stacked so that they don't
 * overlap. An entry is taken from freeEntries or built anew, filled by show, animated by update
 * while it is in activeEntries, and returned to freeEntries with its label switched off once its
 * curves have run out. activeEntries is kept sorted by the time a line starts to move, and update
 * relies on that order when it stacks the lines from the last entry upwards. A number may instead
 * be added to a line that is already showing.
 */
#include "ui/HudFloatingText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <ui/Layout.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Nearest integer, halves to even.
long roundEven(float v) { return std::lrint(double(v)); }

} // namespace

float HudFloatingText::now() const { return engine().realtimeSinceStartup(); }

// Halves go to the even neighbour in the default rounding mode: 2.5 gives "+2" and 3.5 gives "+4".
// The sign is chosen from the unrounded value, so 0.4 gives "+0" while -0.4 gives "0".
std::string HudFloatingText::numberText(float value) {
    const long rounded = roundEven(value);
    return value < 0 ? std::to_string(rounded) : "+" + std::to_string(rounded);
}

ui::RectTransform* HudFloatingText::holder() {
    if (ui::RectTransform* h = textHolder.get()) return h;
    return getComponent<ui::RectTransform>();
}

void HudFloatingText::add(const std::string& text, const ui::Color& color, float stay) {
    if (!isActiveAndEnabled()) return;
    show(text, color, stay, 0);
}

void HudFloatingText::show(const std::string& text, const ui::Color& color, float stay, float value) {
    Entry& entry = obtainEntry(now());
    entry.stay = stay;
    entry.color = color;
    // Zero marks a plain text, which the number overload passes over when it looks for a line to
    // add to.
    entry.value = value;
    if (ZELText* label = entry.label.get()) {
        label->color = color;
        label->setText(text);
    }
    // Runs after stay is set, since the sort key is startTime + stay, and after the last use of
    // entry, since sorting moves the elements under that reference. A line added at 10 with stay 3
    // (key 13) sorts behind one added at 11 with stay 1 (key 12); equal keys keep their order of
    // arrival.
    std::stable_sort(activeEntries.begin(), activeEntries.end(),
                     [](const Entry& a, const Entry& b) { return a.moveStart() < b.moveStart(); });
}

void HudFloatingText::add(float value, const ui::Color& color, float stay) {
    if (!isActiveAndEnabled() || value == 0) return;
    const float t = now();
    for (auto it = activeEntries.rbegin(); it != activeEntries.rend(); ++it) {
        // A merge leaves startTime, stay and color as they were, so the second is counted from the
        // line's first number. With +5 at 10.0, a +3 at 10.6 turns it into "+8", while a +2 at
        // 11.2 opens a new line.
        if (it->startTime + 1.0f < t || it->value == 0 || (it->value < 0) != (value < 0)) continue;
        it->value += value;
        if (ZELText* label = it->label.get()) label->setText(numberText(it->value));
        return;
    }
    show(numberText(value), color, stay, value);
}

HudFloatingText::Entry& HudFloatingText::obtainEntry(float t) {
    if (!freeEntries.empty()) {
        Entry entry = std::move(freeEntries.back());
        freeEntries.pop_back();
        entry.startTime = t;
        entry.offset = 0;
        if (ZELText* label = entry.label.get()) label->gameObject().setActive(true);
        activeEntries.push_back(std::move(entry));
        return activeEntries.back();
    }
    ui::RectTransform* parent = holder();
    engine::GameObject& object = engine().createObject(std::to_string(labelCounter), parent ? &parent->transform() : &transform());
    if (const int layer = engine().layers().nameToLayer("UI"); layer >= 0) object.setLayer(layer);
    auto& rect = object.addComponent<ui::RectTransform>();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({0, 0});
    rect.setPivot({0, 0});
    rect.setSizeDelta(ui::Vec2(parent ? parent->rect().width : 0.0f, 52.0f));
    auto& label = object.addComponent<ZELText>();
    label.font = font;
    label.fontSize = 50;
    // Each label gets its own material because update writes the fading alpha into it; a shared
    // one would fade all lines together.
    label.material = textMaterial ? textMaterial->copy() : std::make_shared<ui::Material>();
    label.raycastTarget = false;
    ui::Shadow& effect = effectType == EffectType::outline ? object.addComponent<ui::Outline>()
                                                            : object.addComponent<ui::Shadow>();
    effect.effectColor = ui::Color::black();
    effect.effectDistance = {2, -2};
    object.addComponent<ui::ContentSizeFitter>().verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    object.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    Entry entry;
    entry.startTime = t;
    entry.label = engine::Ref<ZELText>(&label);
    activeEntries.push_back(std::move(entry));
    ++labelCounter;
    return activeEntries.back();
}

void HudFloatingText::update() {
    const float t = now();
    const float end = std::max(offsetCurve.lastTime(), alphaCurve.lastTime());
    // Entries whose label is gone must be dropped first, as the loops below use the label
    // unchecked.
    std::erase_if(activeEntries, [](const Entry& e) { return !e.label; });
    // Walks backwards so that erasing entry k shifts only entries already handled.
    for (std::size_t k = activeEntries.size(); k-- > 0;) {
        Entry& e = activeEntries[k];
        ZELText* label = e.label.get();
        // Negative while the line still waits. With the default curves end is 3, so a line started
        // at 10 with stay 2 is retired once the time passes 15.
        const float since = t - e.moveStart();
        e.offset = offsetCurve.evaluate(since);
        if (label->material) label->material->color = {e.color.r, e.color.g, e.color.b, alphaCurve.evaluate(since)};
        // Grows to full size in a quarter of a second: 0.1 s after the start the scale is 0.4.
        const float s = std::clamp((t - e.startTime) * 4.0f, 0.0f, 1.0f);
        label->transform().setLocalScale({s, s, 1});
        if (since > end) {
            label->gameObject().setActive(false);
            freeEntries.push_back(std::move(e));
            activeEntries.erase(activeEntries.begin() + std::ptrdiff_t(k));
        } else {
            // Brings back labels that onDisable switched off.
            label->setEnabled(true);
        }
    }
    float y = 0;
    for (auto it = activeEntries.rbegin(); it != activeEntries.rend(); ++it) {
        ZELText* label = it->label.get();
        // A line sits at its own offset or on top of the lines below it, whichever is higher.
        // Above a line of height 52 at y 0, one with offset 10 is placed at 52; alone it would be
        // at 10.
        y = std::max(y, it->offset);
        if (ui::RectTransform* rect = label->rectTransform()) {
            rect->setAnchoredPosition({0, y});
            y += float(roundEven(rect->rect().height));
        }
    }
}

// Hides the labels but keeps entries and their times, so after enabling, update places each line
// where the clock has it by then and retires those that ran out.
void HudFloatingText::onDisable() {
    std::erase_if(activeEntries, [](const Entry& e) { return !e.label; });
    for (Entry& e : activeEntries) e.label->setEnabled(false);
}

// Reads the holder's direct children in child order, not entry order; pooled labels are inactive
// and so left out.
std::vector<ui::Text*> HudFloatingText::getTexts() const {
    std::vector<ui::Text*> texts;
    const ui::RectTransform* h = textHolder.get();
    const engine::Transform& root = h ? h->transform() : transform();
    for (int i = 0; i < root.childCount(); ++i) {
        engine::GameObject& child = root.child(i)->gameObject();
        if (!child.activeInHierarchy()) continue;
        if (auto* text = child.getComponent<ui::Text>()) texts.push_back(text);
    }
    return texts;
}

} // namespace game
