/*
 * Runs the forum writing screen from opening to sending. awake() finds the widgets, and init()
 * must come after it, because it puts the subject straight into topicInput. update() mirrors the
 * body into the preview label, and onSaveClicked() checks the texts, applies the posting limit and
 * hands the post to the hub. The limit's counters are static, so closing and reopening the screen
 * does not reset them.
 */
#include "social/ForumComposerUI.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Log.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

namespace game {

namespace {

// Cuts blanks at both ends and keeps those inside: " hi " has first 1 and last 2, so substr(1, 2)
// gives "hi". A text of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

} // namespace

void ForumComposerUI::awake() {
    AbstractUI::awake();
    engine::GameObject& root = gameObject();
    topicInput = findNamedUnder<ui::UIInput>(root, "ForumTopicInput");
    bodyInput = findNamedUnder<ui::UIInput>(root, "ForumBodyInput");
    previewLabel = findNamedUnder<ui::UILabel>(root, "AboutPreview");
}

void ForumComposerUI::init(std::string forumCategory, std::int64_t creationDate, std::optional<std::string> subject,
                           bool newTopic) {
    category = std::move(forumCategory);
    topicCreationDate = creationDate;
    isNewTopic = newTopic;
    if (ui::UIInput* topic = topicInput.get()) {
        topic->setValue(subject.value_or(""));
        // A reply keeps the topic's subject.
        if (!isNewTopic) topic->interactable = false;
    }
}

void ForumComposerUI::update() {
    ui::UIInput* body = bodyInput.get();
    ui::UILabel* preview = previewLabel.get();
    if (!body || !preview) return;
    const std::string text = trimmed(body->value());
    // While the body is blank, the label keeps the text it has.
    if (!text.empty()) preview->setText(text);
}

void ForumComposerUI::onSaveClicked() {
    if (!isInputable()) return;
    const std::string topic = trimmed(topicInput ? topicInput->value() : std::string());
    // Measured after trimming, so " ab " counts as 2 and is refused.
    if (topic.size() < MIN_LENGTH) return tell("topicTooShort");
    const std::string body = trimmed(bodyInput ? bodyInput->value() : std::string());
    if (body.size() < MIN_LENGTH) return tell("messageTooShort");
    if (ZELUtil::containsBadWords(topic) || ZELUtil::containsBadWords(body)) return tell("noSwearing");
    if (postingBlocked) return closeAndReOpenPreviousUI();
    ++postCount;
    // Only texts that passed the checks are counted. Counts 1 and 2 go on to the hub, 3 closes the
    // screen without sending, and 4 sets the block, which the timer below does not lift.
    if (postCount >= 4) {
        postingBlocked = true;
        return closeAndReOpenPreviousUI();
    }
    if (postCount == 3) return closeAndReOpenPreviousUI();
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) {
        engine::Log::warning("forum post without a connection");
        return closeAndReOpenPreviousUI();
    }
    hub->postToForum(category, topicCreationDate, topic, body);
    closeAndReOpenPreviousUI();
    tell("forumPosted");
    // The first post of a window starts the timer; a second finds resetScheduled set and does not
    // prolong it. The callback touches statics alone, so it can run after this screen is gone.
    if (resetScheduled) return;
    resetScheduled = true;
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater([] {
            resetScheduled = false;
            postCount = 0;
        }, POST_WINDOW_SECONDS);
    }
}

void ForumComposerUI::onCloseClicked() { closeAndReOpenPreviousUI(); }

bool ForumComposerUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSaveClicked") onSaveClicked();
    else if (message == "onCloseClicked") onCloseClicked();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
