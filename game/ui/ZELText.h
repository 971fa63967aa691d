#pragma once

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Graphics.h>
#include <ui/Json.h>

#include <string>

namespace game {

// The game's canvas text. Its setter converts the toolkit's colour codes to colour tags, translates the
// result as a localisation key and, with `strikeText`, builds struck and plain segments from ":::" marks.
// Writing the engine text directly bypasses all of that.
class ZELText : public ui::Text {
public:
    bool strikeText = false;
    float originalGraphicAlpha = 0;
    // Set by setLiteralText: the text is never looked up as a key again, also when its screen translates.
    bool literal = false;

    virtual std::string getText() const { return text(); }
    virtual void setText(const std::string& value);
    // Shows the value with its colour codes read but never translated (texts that players wrote; the caller
    // neutralises their own markup).
    void setLiteralText(const std::string& value);

    void start() override;
    // Counts strike-through builds, so that only the latest one lays out its segments.
    int strikeBuild = 0;
    static void describe(engine::Schema<ZELText>& s) {
        textFields(s);
        s.field("strikeText", &ZELText::strikeText);
    }
};

// Lays the segments of a struck text side by side (template "Marrowby/TextStriker").
class TextStriker : public engine::Component {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/TextStriker";
    static constexpr double BUILD_DELAY_SECONDS = 0.2;

    engine::Ref<ZELText> normalText;
    engine::Ref<ZELText> strikedText;
    int bestFitFontSize = 0;

    static void Generate(ZELText& text);
    static void describe(engine::Schema<TextStriker>& s) {
        s.field("normalText", &TextStriker::normalText).field("strikedText", &TextStriker::strikedText);
    }
};

} // namespace game
