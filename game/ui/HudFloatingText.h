#pragma once

#include "ui/ZELText.h"

#include <engine/Component.h>
#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/AnimationCurve.h>
#include <ui/Canvas.h>
#include <ui/Color.h>
#include <ui/Graphics.h>

#include <memory>
#include <string>
#include <vector>

namespace game {

// The floating lines of the heads-up display (object and template "HudFloatingText"): each text or number
// pops up, stays, then rises and fades. Labels are pooled; numbers of one sign within a second add up.
// Timing is real time, so the lines keep moving while the game is paused.
class HudFloatingText : public engine::Component {
public:
    enum class EffectType { outline = 0, shadow = 1 };
    struct Entry {
        float startTime = 0;
        float stay = 0;
        float offset = 0;
        float value = 0;
        engine::Ref<ZELText> label;
        ui::Color color;
        float moveStart() const { return startTime + stay; }
        std::string text() const { return label ? label->getText() : std::string(); }
    };

    EffectType effectType = EffectType::outline;
    engine::Ref<ui::RectTransform> textHolder;
    std::string font = "Arial";
    std::shared_ptr<ui::Material> textMaterial;
    std::vector<Entry> activeEntries;
    std::vector<Entry> freeEntries;
    ui::AnimationCurve offsetCurve = ui::AnimationCurve::smooth({{0.0f, 0.0f}, {3.0f, 40.0f}});
    ui::AnimationCurve alphaCurve = ui::AnimationCurve::smooth({{1.0f, 1.0f}, {3.0f, 0.0f}});
    int labelCounter = 0;

    // A text as given; nothing while the component is disabled.
    void add(const std::string& text, const ui::Color& color, float stay);
    // A signed number ("+5", "-3"); 0 shows nothing.
    void add(float value, const ui::Color& color, float stay);
    std::vector<ui::Text*> getTexts() const;
    void update() override;
    void onDisable() override;
    static void describe(engine::Schema<HudFloatingText>& s) {
        s.field("textHolder", &HudFloatingText::textHolder).field("font", &HudFloatingText::font);
    }

    static std::string numberText(float value);

private:
    Entry& obtainEntry(float now);
    void show(const std::string& text, const ui::Color& color, float stay, float value);
    ui::RectTransform* holder();
    float now() const;
};

} // namespace game
