/*
 * Turns a sender and a text into one coloured line, splits it at its line breaks and adds the
 * pieces to a capped history, which the log screen then shows. The pieces also float over the game
 * unless the log is open at its end. The log functions differ in colour, duration and the literal
 * flag, and all go through displayHudText. Literal words have their markup neutralised and are not
 * translated, while the others pass through MessageUI's translation.
 */
#include "core/ZELUtil.h"

#include "core/TextUnits.h"
#include "social/MessageLogUI.h"
#include "ui/HudFloatingText.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <l10n/Localization.h>

#include <numeric>

namespace game {
namespace {

constexpr float GAME_SECONDS = 5, SERVER_SECONDS = 7, SPEECH_SECONDS = 5, CHAT_SECONDS = 3, PLAYER_SECONDS = 7;

// Fullwidth look-alikes: a reader sees a bracket, neither the toolkit nor the canvas sees markup.
constexpr std::string_view FULLWIDTH_LEFT_SQUARE = "\xEF\xBC\xBB";   // U+FF3B
constexpr std::string_view FULLWIDTH_LESS_THAN = "\xEF\xBC\x9C";     // U+FF1C

} // namespace

// Going byte by byte works for UTF-8 because the bytes of '[' and '<' never occur inside a longer
// sequence. Only the opening signs are replaced, since a tag cannot start without one. Each
// replacement grows from one byte to three, so the result can be longer than the input.
std::string ZELUtil::neutralizeMarkup(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[') out += FULLWIDTH_LEFT_SQUARE;
        else if (c == '<') out += FULLWIDTH_LESS_THAN;
        // One line per message, so that every line of the log carries its real sender.
        else if (!keepLineBreaks && (c == '\n' || c == '\r')) out += ' ';
        else out += c;
    }
    return out;
}

// A code point from U+10000 up takes a surrogate pair, so the letter a followed by one emoji
// counts 1 + 2 = 3. The history cap is measured in these units, not in UTF-8 bytes.
std::size_t ZELUtil::utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (char32_t c : toCodePoints(utf8)) n += c >= 0x10000 ? 2 : 1;
    return n;
}

void ZELUtil::logGameMessage(std::string_view text, std::optional<std::string_view> argument) {
    displayHudText("[GAME]", "[00FF00]", text, argument, false, GAME_SECONDS);
}

void ZELUtil::logServerMessage(std::string_view text, std::optional<std::string_view> argument) {
    displayHudText("[SERVER]", "[FF6633]", text, argument, false, SERVER_SECONDS);
}

void ZELUtil::logCharacterSpeech(std::string_view speaker, std::string_view text,
                                 std::optional<std::string_view> argument) {
    displayHudText(speaker, "[FFFF99]", text, argument, false, SPEECH_SECONDS);
}

// Looks and lasts like logCharacterSpeech but is literal, so neither the speaker nor the text is
// looked up as a key.
void ZELUtil::logSpeech(std::string_view speaker, std::string_view text, std::optional<std::string_view> argument) {
    displayHudText(speaker, "[FFFF99]", text, argument, true, SPEECH_SECONDS);
}

void ZELUtil::logChat(std::string_view sender, std::string_view text, std::optional<std::string_view> argument) {
    displayHudText(sender, "[00B8F5]", text, argument, true, CHAT_SECONDS);
}

void ZELUtil::logPlayerMessage(std::string_view sender, std::string_view text,
                               std::optional<std::string_view> argument, bool isPublic) {
    displayHudText(sender, isPublic ? " [FFCC33]" : "[99CCFF][Private][-] [FFCC33]", text, argument, true,
                   PLAYER_SECONDS);
}

void ZELUtil::displayHudText(std::string_view sender, std::string_view colourTag, std::string_view text,
                             std::optional<std::string_view> argument, bool literal, float seconds) {
    engine::GameObject* logObject = engine().find(MessageLogUI::OBJECT_NAME);
    MessageLogUI* logScreen = logObject ? logObject->getComponent<MessageLogUI>() : nullptr;
    // A reader watching the end of the log sees new lines there, not a second time over the game.
    const bool floating = !logScreen || !logScreen->isAtBottom();

    std::string shownText, shownSender;
    if (literal) {
        // Another player's words are never looked up as keys; the argument only fills the placeholder.
        shownText = neutralizeMarkup(text);
        // The argument is neutralised on its own because it goes in after the text has been
        // treated. A missing argument removes the placeholder.
        shownText = l10n::replaceAll(std::move(shownText), MessageUI::PLACEHOLDER,
                                     argument ? neutralizeMarkup(*argument) : std::string());
        shownSender = neutralizeMarkup(sender);
    } else {
        shownText = MessageUI::translateWithArg(text, argument);
        shownSender = MessageUI::translate(sender);
    }

    // These tags are added after neutralising, so in a literal line they are the only markup left.
    std::string line(colourTag);
    line += shownSender;
    line += ":[-] ";
    line += shownText;
    line += "[-]";

    for (std::string& piece : splitHudLines(line, 0.8f, literal)) {
        // Must come before the move below, which gives the string away to the history.
        if (floating) showHudText(piece, ui::Color::white(), seconds);
        hudTextHistory.push_back(std::move(piece));
        std::size_t total = std::accumulate(hudTextHistory.begin(), hudTextHistory.end(), std::size_t(0),
                                            [](std::size_t sum, const std::string& l) { return sum + utf16Length(l); });
        // The oldest pieces go first until the rest fits. A single piece longer than the cap
        // removes itself too and leaves the history empty.
        while (total > HUD_HISTORY_CAP && !hudTextHistory.empty()) {
            total -= utf16Length(hudTextHistory.front());
            hudTextHistory.erase(hudTextHistory.begin());
        }
    }
    if (logScreen) logScreen->showLog(hudTextHistory, false);
}

std::vector<std::string> ZELUtil::splitHudLines(std::string_view text, float /*widthFraction*/, bool literal) {
    if (!hudTempLabel) {
        engine::GameObject* found = engine().find(HUD_TEMP_LABEL);
        ZELText* label = found ? found->getComponent<ZELText>() : nullptr;
        if (!label) {
            // Kept under the service so that it lives across scene loads with the history.
            engine::GameObject& object = engine().createObject(HUD_TEMP_LABEL, &transform());
            label = &object.addComponent<ZELText>();
        }
        hudTempLabel = label;
    }
    ZELText& label = *hudTempLabel;
    label.setEnabled(true);
    // The qualified call bypasses ZELText's own setText, so a literal text gets just the
    // conversion made here.
    if (literal) label.ui::Text::setText(RichTextTools::toRichText(text));
    else label.setText(std::string(text));
    // Copied out before the label is emptied, because the label is shared by all calls and is left
    // blank and disabled between them.
    const std::string converted = label.getText();
    label.ui::Text::setText({});
    label.setEnabled(false);

    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty pieces are kept: two line breaks in a row yield an empty piece between their
    // neighbours, and an empty text yields one empty piece.
    for (;;) {
        const std::size_t at = converted.find('\n', start);
        pieces.push_back(converted.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

void ZELUtil::showHudText(const std::string& text, const ui::Color& colour, float seconds) {
    if (HudFloatingText* hud = findOrCreate<HudFloatingText>()) hud->add(text, colour, seconds);
}

} // namespace game
