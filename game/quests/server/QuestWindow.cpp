/*
 * Finds or builds the window for a quest page, fills in its texts and passes button clicks on to
 * the actions its opener set. An opener calls findOrOpen() first, then the setters; start() looks
 * up the widgets and writes the stored values into them. The setters therefore keep each value in
 * a field as well as in the label, so they work before and after start(). Clicks come in through
 * onMessage() as named messages and reach an action while isInputable() holds.
 */
#include "quests/server/QuestWindow.h"

#include "core/ZELUtil.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"

#include <ui/Toolkit.h>

namespace game {

namespace {
ui::UILabel* labelUnder(engine::GameObject* object) {
    return object ? object->getComponentInChildren<ui::UILabel>(true) : nullptr;
}
} // namespace

QuestWindow* QuestWindow::findOrOpen() {
    if (engine::GameObject* open = engine::Engine::current().find(OBJECT_NAME)) {
        // A window on its way out is not reused: the next page gets a fresh one.
        auto* window = open->getComponent<QuestWindow>();
        if (window && !window->closed && !window->destroyed && !open->isDestroying()) {
            // Each opener sets what its page offers; nothing carries over from the previous page.
            window->onAccept = {};
            window->onDecline = {};
            window->setOnSpam({});
            window->setDeclineButtonText(DEFAULT_DECLINE_TEXT);
            return window;
        }
        // Gives up the name, so that the next find(OBJECT_NAME) meets the new window and not this
        // one while it goes away.
        open->setName("QuestWindow (closing)");
    }
    auto* window = ZELUtil::instantiate<QuestWindow>(TEMPLATE);
    if (window) window->gameObject().setName(OBJECT_NAME);
    return window;
}

void QuestWindow::setTitle(const std::string& value) {
    title = value;
    if (ui::UILabel* l = titleLabel.get()) l->setText(title);
}

void QuestWindow::setDeclineButtonText(const std::string& value) {
    declineButtonText = value;
    if (ui::UILabel* l = labelUnder(declineButton.get())) l->setText(declineButtonText);
}

void QuestWindow::setText(const std::string& value) {
    text = value;
    if (ui::UILabel* l = textLabel.get()) l->setText(text);
}

// Applies at once when delay is zero or less, or when there is no ZELUtil to schedule with. The
// callback holds a Ref, so a window gone before the delay ends is skipped. The lookup by name
// covers a call made before start() has filled declineButton.
void QuestWindow::toggleDeclineButton(bool on, float delay) {
    engine::Ref<QuestWindow> self(this);
    auto apply = [self, on] {
        QuestWindow* w = self.get();
        engine::GameObject* button = w ? w->declineButton.get() : nullptr;
        if (!button && w) button = w->engine().find(DECLINE_BUTTON);
        if (button) button->setActive(on);
    };
    ZELUtil* util = ZELUtil::getInstance();
    if (delay > 0 && util) util->invokeLater(apply, delay);
    else apply();
}

void QuestWindow::onAcceptClicked() {
    if (isInputable() && onAccept) onAccept();
}

void QuestWindow::onDeclineClicked() {
    if (isInputable() && onDecline) onDecline();
}

// An empty action hides the junk button, which is how findOrOpen() clears it for the next page.
void QuestWindow::setOnSpam(std::function<void()> action) {
    onSpam = std::move(action);
    if (engine::GameObject* button = junkButton.get()) button->setActive(static_cast<bool>(onSpam));
}

void QuestWindow::onSpamClicked() {
    if (isInputable() && onSpam) onSpam();
}

void QuestWindow::close() {
    if (isInputable()) closeAndReOpenPreviousUI();
}

void QuestWindow::start() {
    AbstractUI::start();
    PlatformServices::tickMinuteGate(true);
    engine::GameObject* declineObject = engine().find(DECLINE_BUTTON);
    titleLabel = labelUnder(engine().find(TITLE_LABEL));
    textLabel = labelUnder(engine().find(TEXT_LABEL));
    declineButton = declineObject;
    if (engine::Transform* t = transform().find(std::string("Camera/Anchor/Panel/") + JUNK_BUTTON)) junkButton = &t->gameObject();
    // The opener may have called setOnSpam() before the button was known here, so its visibility
    // is settled now.
    if (engine::GameObject* button = junkButton.get()) button->setActive(static_cast<bool>(onSpam));
    if (ui::UILabel* l = labelUnder(declineObject)) l->setText(declineButtonText);
    if (ui::UILabel* l = titleLabel.get()) l->setText(title);
    std::string shown = text;
    // Each "==>" in the text marks a paragraph break: "Hi==>Bye" is shown as "Hi", an empty line,
    // then "Bye". The work is done on a copy, so getText() still returns the marks.
    for (std::size_t at; (at = shown.find("==>")) != std::string::npos;) shown.replace(at, 3, "\n\n");
    if (ui::UILabel* l = textLabel.get()) l->setText(shown);
}

bool QuestWindow::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "acceptClicked") {
        onAcceptClicked();
        return true;
    }
    if (message == "declineClicked") {
        onDeclineClicked();
        return true;
    }
    if (message == "spamClicked") {
        onSpamClicked();
        return true;
    }
    return AbstractUI::onMessage(message, arg);
}

} // namespace game
