/*
 * Lets the player write an offline message and edit the own about text. In Composer, setRecipient
 * fixes the addressee and the quoted letter, update redraws the preview from the input field, and
 * onSendClicked checks the texts, blocks input and sends what buildBody puts together. Input
 * returns with the server's answer, and the screen closes once the message shown then is
 * dismissed. InfoInputBox loads the player's bio in start, and saving writes it back and closes
 * the profile underneath too.
 */
#include "social/Composer.h"

#include "core/TextUnits.h"
#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Controls.h>

namespace game {

namespace {

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // Blank text ends here, so the second search is sure to find a character. For two spaces, "hi"
    // and a space, first is 2 and last is 3, giving substr(2, 2).
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return std::string(text.substr(first, last - first + 1));
}
bool hasText(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos; }

// The first `units` UTF-16 units of the text, never half a character.
std::string cutToUnits(std::string_view text, std::size_t units) {
    std::u32string kept;
    std::size_t n = 0;
    for (char32_t c : toCodePoints(text)) {
        // Code points from 0x10000 up take a surrogate pair in UTF-16. With a limit of 2, "a"
        // followed by an emoji keeps just "a", since 1 + 2 exceeds the limit; with a limit of 3
        // both stay.
        const std::size_t w = c >= 0x10000 ? 2 : 1;
        if (n + w > units) break;
        n += w;
        kept.push_back(c);
    }
    return fromCodePoints(kept);
}

void setPlayerText(const engine::Ref<ZELText>& label, const std::string& text) {
    // Written as literal text with its markup neutralized, because names and letters come from
    // players and must not be read as translation keys or formatting.
    if (ZELText* t = label.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(text, true));
}

void blockingMessage(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

} // namespace

// ---- Composer

void Composer::awake() {
    AbstractUI::awake();
    player = engine::Ref<PlayerAttackComponent>(ZELUtil::getPlayer(true));
    bind();
}

void Composer::bind() {
    // Reached from awake, start and setRecipient, whichever comes first; later calls do nothing,
    // so the widgets are looked up a single time.
    if (bound) return;
    bound = true;
    engine::GameObject& root = gameObject();
    subjectInput = findNamedUnder<ui::InputField>(root, "SubjectInput");
    bodyInput = findNamedUnder<ui::InputField>(root, "BodyInput");
    previewLabel = findNamedUnder<ZELText>(root, "PreviewLabel");
    previewValue = findNamedUnder<ZELText>(root, "PreviewValue");
    ui::Button* send = findNamedUnder<ui::Button>(root, "SendButton");
    sendButton = engine::Ref<engine::GameObject>(send ? &send->gameObject() : nullptr);
}

void Composer::start() { bind(); }

void Composer::setSendLabel(const std::string& text) {
    engine::GameObject* button = sendButton.get();
    if (ZELText* label = button ? button->getComponentInChildren<ZELText>(true) : nullptr) label->setText(text);
}

void Composer::setRecipient(std::string to, std::optional<std::string> subject, std::optional<std::string> quoted,
                            bool newMessage) {
    // A caller may set the recipient before awake has run, and the subject field must be known by
    // then.
    bind();
    toId = std::move(to);
    quotedBody = std::move(quoted);
    isNewMessage = newMessage;
    // Without a subject, both the field and the send button's label stay as they are.
    if (subject) {
        if (ui::InputField* field = subjectInput.get()) field->setText(*subject);
        setSendLabel("Reply");
    }
}

std::string Composer::trail() const {
    // For toId "Ann" and the quote "Hi", this gives the separator, "Ann wrote:", an empty line and
    // "Hi". A missing quote counts as empty text.
    return std::string(TRAIL_SEPARATOR) + toId + " wrote:\n\n" + quotedBody.value_or("");
}

void Composer::update() {
    // The preview is rebuilt on each update from the raw input; trimming and the length cap are
    // applied in buildBody, not here.
    const std::string typed = bodyInput ? bodyInput->text() : std::string();
    if (hasText(typed)) {
        setPlayerText(previewLabel, "Message Preview");
        setPlayerText(previewValue, isNewMessage ? typed : typed + trail());
    } else if (isNewMessage) {
        setPlayerText(previewLabel, "New Message To: " + toId);
    } else {
        setPlayerText(previewLabel, toId + " wrote:");
        setPlayerText(previewValue, quotedBody.value_or(""));
    }
}

std::string Composer::buildBody() const {
    std::string body = trim(bodyInput ? bodyInput->text() : std::string());
    // Whether the quote is sent depends on quotedBody having visible text, not on isNewMessage,
    // which steers the preview.
    if (quotedBody && hasText(*quotedBody)) body += trail();
    if (ZELUtil::utf16Length(body) > MAX_BODY_UNITS) {
        engine::Log::info("mail trail too long, trimming...");
        // The trail stands at the end, so the cut eats the quoted letter before the player's own
        // words. With 10000 typed units and a trail of 6000, the last 1000 units of the trail are
        // dropped.
        body = cutToUnits(body, MAX_BODY_UNITS);
    }
    return body;
}

void Composer::onSendClicked() {
    // The inputable test also stops a second click from sending the message again while the first
    // is under way.
    if (!NetworkCore::isNetworkMode || !isInputable()) return;
    const std::string subject = trim(subjectInput ? subjectInput->text() : std::string());
    if (ZELUtil::utf16Length(subject) < MIN_TEXT_UNITS) return blockingMessage("subjectRequired");
    // The typed text is measured without the trail, so a quoted letter cannot stand in for an
    // empty reply.
    if (ZELUtil::utf16Length(trim(bodyInput ? bodyInput->text() : std::string())) < MIN_TEXT_UNITS)
        return blockingMessage("bodyRequired");
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!hub) return;
    setInputable(false);
    setSendLabel("Wait...");
    hub->sendOfflineMessage(toId, subject, buildBody(), isClanMsg,
                            [self = engine::Ref<Composer>(this)](bool, const gs::Object*) {
                                Composer* screen = self.get();
                                // The player may have left the screen before the answer came; then
                                // there is nothing to unblock or close.
                                if (!screen || screen->destroyed) return;
                                screen->setInputable(true);
                                ZELUtil* util = ZELUtil::getInstance();
                                if (!util) return;
                                // The screen closes from the message's callback, by which time it
                                // may be gone, so the handle is tested once more.
                                util->showMessage("messageSent", [self] {
                                    if (Composer* s = self.get()) s->closeAndReOpenPreviousUI();
                                }, true, true);
                            });
}

void Composer::onCancelClicked() { closeAndReOpenPreviousUI(); }

bool Composer::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSendClicked") onSendClicked();
    else if (message == "onCancelClicked") onCancelClicked();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- InfoInputBox

void InfoInputBox::start() {
    input = getComponentInChildren<ui::InputField>(true);
    const PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    if (ui::InputField* field = input.get(); field && p) field->setText(p->bio);
}

void InfoInputBox::onSaveClicked() {
    if (!isInputable()) return;
    const std::string text = trim(input ? input->text() : std::string());
    // An empty text counts as leaving without a change: the stored bio is kept and just this box
    // closes.
    if (text.empty()) return closeAndReOpenPreviousUI();
    if (ZELUtil::containsBadWords(text)) return blockingMessage("noSwearing");
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    if (!p) return;
    p->bio = text;
    p->save(std::nullopt, nullptr);
    // Saving leaves the profile as well: it comes back for a moment only to close with this box on it.
    AbstractUI* profile = previousUI.get();
    // With no living screen underneath, closing this box is all that is left to do; the profile
    // pointer is used only after this test.
    if (!exists(previousUI)) return closeAndReOpenPreviousUI();
    // The profile is made active and inputable before it is asked to close itself.
    ZELUtil::setActive(&profile->gameObject(), true);
    profile->setInputable(true);
    profile->closeAndReOpenPreviousUI();
}

bool InfoInputBox::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSaveClicked") onSaveClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
