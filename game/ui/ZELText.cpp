/*
 * Prepares the text shown by the game's canvas texts and builds their strike-through display.
 * setText converts colour codes, translates, and with strikeText hands over to
 * TextStriker::Generate, which hides the source and starts buildStrikes. After a short wait that
 * routine fills an instance of the striker template with one text per segment and places it under
 * the source. The source's strikeBuild number ties a waiting routine to the text it was started
 * for, and originalGraphicAlpha remembers the opacity to restore.
 */
#include "ui/ZELText.h"

#include "core/ZELUtil.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <ui/Canvas.h>

#include <exception>

namespace game {
namespace {

constexpr std::string_view STRIKE_MARK = ":::";

// Gives one piece more than there are separators, empty ones included: "a:::b;:::c" becomes "a",
// "b;" and "c", and a text that begins with the mark yields an empty first piece.
std::vector<std::string> splitKeepingEmpty(const std::string& text, std::string_view sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + sep.size();
    }
}

// Anchors and pivot of the striker from the source's alignment.
std::optional<ui::Vec2> alignmentPoint(ui::TextAnchor a) {
    switch (a) {
        case ui::TextAnchor::UpperLeft: return ui::Vec2{0, 1};
        case ui::TextAnchor::UpperCenter: return ui::Vec2{0.5f, 1};
        case ui::TextAnchor::UpperRight: return ui::Vec2{1, 1};
        case ui::TextAnchor::MiddleLeft: return ui::Vec2{0, 0.5f};
        case ui::TextAnchor::MiddleCenter: return ui::Vec2{0.5f, 0.5f};
        case ui::TextAnchor::MiddleRight: return ui::Vec2{1, 0.5f};
        case ui::TextAnchor::LowerLeft: return ui::Vec2{0, 0};
        case ui::TextAnchor::LowerCenter: return ui::Vec2{0.5f, 0};
        case ui::TextAnchor::LowerRight: return ui::Vec2{1, 0};
    }
    // For a value outside the nine anchors the caller leaves the anchors and pivot of the template
    // as they are.
    return std::nullopt;
}

// Both parameters are taken by value because the coroutine outlives the call that starts it; a
// reference to a caller's variable would dangle after the wait.
engine::Routine buildStrikes(engine::Ref<ZELText> source, int build) {
    co_await engine::seconds(TextStriker::BUILD_DELAY_SECONDS);
    // The text may have gone with its screen during the wait, or been given a newer text.
    if (!source || source->strikeBuild != build) co_return;
    engine::Engine& eng = source->engine();
    engine::GameObject* strikerObject = eng.instantiate(TextStriker::TEMPLATE_PATH);
    if (!strikerObject) co_return;
    TextStriker* striker = strikerObject->getComponent<TextStriker>();
    if (!striker) {
        eng.destroy(strikerObject);
        co_return;
    }
    striker->bestFitFontSize = source->bestFitFontSize();

    const std::string text = source->getText();
    // Checked again because setLiteralText, or a write straight to the engine text, changes the
    // text without raising strikeBuild.
    if (text.find(STRIKE_MARK) == std::string::npos) {
        eng.destroy(strikerObject);
        co_return;
    }
    {
        for (const std::string& segment : splitKeepingEmpty(text, STRIKE_MARK)) {
            // A semicolon marks a segment as struck and must be its last character, since that is
            // the one removed below. "Was :::50;::: now 40" gives "Was " plain, "50" struck and "
            // now 40" plain.
            const bool struck = segment.find(';') != std::string::npos;
            ZELText* model = struck ? striker->strikedText.get() : striker->normalText.get();
            if (!model) continue;
            engine::GameObject* copy = eng.instantiate(model->gameObject(), &strikerObject->transform());
            ZELText* piece = copy ? copy->getComponent<ZELText>() : nullptr;
            if (!piece) continue;
            copy->setActive(true);
            if (struck) {
                piece->setText(segment.substr(0, segment.size() - 1));
                if (engine::Transform* line = copy->transform().firstChild()) {
                    if (auto* rect = line->gameObject().getComponent<ui::RectTransform>()) {
                        // A tenth of the font size is taken off above and below the line: size 30
                        // gives offsets of 3 and -3. The horizontal offsets keep their template
                        // values.
                        const float inset = float(source->fontSize) / 10.0f;
                        rect->setOffsetMin({rect->offsetMin().x, inset});
                        rect->setOffsetMax({rect->offsetMax().x, -inset});
                    }
                }
            } else {
                piece->setText(segment);
            }
            piece->fontSize = striker->bestFitFontSize;
            piece->fontStyle = source->fontStyle;
            // Only the colour channels are copied; the source's alpha is 0 by now, and copying it
            // would make the segments invisible.
            piece->color = ui::Color{source->color.r, source->color.g, source->color.b, 1};
            piece->font = source->font;
        }
    }

    strikerObject->transform().setParent(&source->transform(), false);
    if (auto* rect = strikerObject->getComponent<ui::RectTransform>()) {
        if (auto p = alignmentPoint(source->alignment)) {
            // Equal anchors and pivot with a zero position lay the matching points on each other:
            // for UpperRight, the striker's top right corner meets that of the source.
            rect->setAnchorMin(*p);
            rect->setAnchorMax(*p);
            rect->setPivot(*p);
        }
        rect->setAnchoredPosition({0, 0});
    }
    // Generate has already hidden the source, but a colour written during the wait could have made
    // it visible behind the segments.
    source->color.a = 0;
}

} // namespace

void ZELText::setText(const std::string& value) {
    // An ordinary text ends the literal state, so screen translation includes this object again.
    literal = false;
    try {
        // Conversion comes first, so the key looked up contains the colour tags and not the codes.
        // If either step throws, the raw value is shown.
        ui::Text::setText(MessageUI::translate(RichTextTools::toRichText(value)));
    } catch (const std::exception&) {
        ui::Text::setText(value);
    }
    if (!strikeText) return;
    // A new text replaces the segments of the earlier one; a text without marks is shown itself again.
    ++strikeBuild;
    // The raised counter stops a build that is still waiting; this loop removes the result of one
    // that has finished.
    for (engine::Transform* child : transform().children())
        if (child->gameObject().getComponent<TextStriker>()) engine().destroy(&child->gameObject());
    if (text().find(STRIKE_MARK) == std::string::npos && originalGraphicAlpha > 0) color.a = originalGraphicAlpha;
    TextStriker::Generate(*this);
}

void ZELText::setLiteralText(const std::string& value) {
    literal = true;
    ui::Text::setText(RichTextTools::toRichText(value));
}

void ZELText::start() {
    if (!literal) setText(getText());
}

void TextStriker::Generate(ZELText& text) {
    const std::string shown = text.getText();
    if (shown.empty() || shown.find(STRIKE_MARK) == std::string::npos) return;
    // Stored only while still 0, because on later calls the alpha may already be the 0 set on the
    // next line.
    if (text.originalGraphicAlpha == 0) text.originalGraphicAlpha = text.color.a;
    text.color.a = 0;
    if (ZELUtil* util = ZELUtil::getInstance()) util->startRoutine(buildStrikes(engine::Ref<ZELText>(&text), text.strikeBuild));
}

} // namespace game
